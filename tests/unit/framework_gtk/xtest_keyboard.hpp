#pragma once

// Real key presses on the X server the default GDK display talks to (XTest),
// sent to whichever window has the keyboard focus.

namespace framework::gtk::testing {

// Presses and releases the key of `keysym` (a GDK or X key symbol, e.g. GDK_KEY_Escape).
void press_and_release_key(unsigned keysym);

}  // namespace framework::gtk::testing
