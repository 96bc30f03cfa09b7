#pragma once

// The boot splash's drag strip as the display tests of the main window use it:
// where its product name is on screen, and real pointer steps taken there.

#include <chrono>
#include <functional>
#include <optional>

#include "framework/app.hpp"
#include "page_test_support.hpp"

namespace boot_strip {

struct Point {
    int x = 0;
    int y = 0;
};

// Builds the shell's app with its main window and no agent server, so that the page stays
// on its boot splash, and runs it while `drive` steps through it on a thread of its own.
using Drive =
    std::function<void(const framework::AppHandle&, page_test::Reports&, page_test::Failures&)>;
void drive_splash(const Drive& drive);

// Whether a window manager runs that maximizes windows. Main thread only.
bool window_manager_can_maximize();

// The screen origin of the main window, and whether it is maximized. Main thread only.
Point main_origin();
bool main_is_maximized();

// Waits for the boot splash and answers the screen position of the middle of the strip's
// product name; std::nullopt when the splash did not show.
std::optional<Point> product_name_on_screen(const framework::AppHandle& app,
                                            page_test::Reports& reports);

// Runs one pointer step on the main thread, then lets `pause` pass.
void pointer_step(const framework::AppHandle& app,
                  const std::function<void()>& step,
                  std::chrono::milliseconds pause);

// Two quick presses of the primary button where the pointer is, and time for them to land.
void double_press(const framework::AppHandle& app);

}  // namespace boot_strip
