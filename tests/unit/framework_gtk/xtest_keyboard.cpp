/*
 * Sends one key press and release through XTest, then flushes, because Xlib would otherwise keep
 * both requests in its own buffer.
 */
#include "xtest_keyboard.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace framework::gtk::testing {

void press_and_release_key(unsigned keysym) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

}  // namespace framework::gtk::testing
