#pragma once

// Real pointer input on the X server the default GDK display talks to
// (XTest), kept apart so X11's macros stay out of the tests.

namespace framework::gtk::testing {

void move_pointer_to(int x, int y);
void press_primary_button();
void release_primary_button();

}  // namespace framework::gtk::testing
