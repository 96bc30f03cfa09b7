/*
 * Sends pointer input through the XTest extension, so the X server treats it like input from a
 * device. Each function queues one event and flushes it, without waiting for the application to
 * handle it.
 */
#include "xtest_pointer.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace framework::gtk::testing {
namespace {

Display* display() {
    return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

}  // namespace

void move_pointer_to(int x, int y) {
    // Screen -1 means the one the pointer is on. The last argument is a delay, and CurrentTime is
    // zero, so the event is due at once.
    XTestFakeMotionEvent(display(), -1, x, y, CurrentTime);
    XFlush(display());
}

void press_primary_button() {
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    XFlush(display());
}

void release_primary_button() {
    XTestFakeButtonEvent(display(), 1, False, CurrentTime);
    XFlush(display());
}

}  // namespace framework::gtk::testing
