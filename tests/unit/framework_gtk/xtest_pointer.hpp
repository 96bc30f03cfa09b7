#pragma once

// Real pointer input on the X server the default GDK display talks to
// (XTest), kept apart so X11's macros stay out of the tests.

namespace framework::gtk::testing {

void move_pointer_to(int x, int y);
void press_primary_button();
void release_primary_button();

// Two quick presses of the primary button where the pointer is. The X server
// spaces them itself, so a test thread held up on a busy machine cannot stretch
// the pause between them into two single presses.
void double_press_primary_button();

}  // namespace framework::gtk::testing
