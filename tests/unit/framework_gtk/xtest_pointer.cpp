/*
 * Sends pointer motion and primary button events through XTest, each function flushing so that the
 * server gets them without a later Xlib call.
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
    // Screen -1 means the screen the pointer is already on.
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

void double_press_primary_button() {
    // Each delay is how long the server waits before it takes the step.
    constexpr unsigned long HOLD_MS = 40;
    // The second press comes 40 + 80 = 120 ms after the first, and the whole sequence takes 160
    // ms.
    constexpr unsigned long BETWEEN_MS = 80;
    XTestFakeButtonEvent(display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(display(), 1, False, HOLD_MS);
    XTestFakeButtonEvent(display(), 1, True, BETWEEN_MS);
    XTestFakeButtonEvent(display(), 1, False, HOLD_MS);
    XFlush(display());
}

}  // namespace framework::gtk::testing
