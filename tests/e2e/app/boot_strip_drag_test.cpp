// The boot splash's strip moves the frameless main window: a real press and
// move of the pointer on the strip's product name, with no command for it.

#include <gtest/gtest.h>

#include "boot_strip.hpp"
#include "page_test_support.hpp"
#include "xtest_pointer.hpp"

namespace {

using namespace std::chrono_literals;
using boot_strip::main_origin;
using boot_strip::Point;
using boot_strip::pointer_step;
using page_test::on_main;

constexpr int MOVE_X = 120;
constexpr int MOVE_Y = 80;

TEST(BootStrip, PressAndMoveOnTheProductNameMovesTheWindow) {
    boot_strip::drive_splash([](const framework::AppHandle& handle, page_test::Reports& reports,
                                page_test::Failures& failures) {
        const auto from = boot_strip::product_name_on_screen(handle, reports);
        if (!failures.check(from.has_value(), "the boot splash did not show its strip"))
            return;
        // Taken before the press, as the reference the drag is measured against.
        const Point before = on_main<Point>(handle, main_origin);
        using framework::gtk::testing::move_pointer_to;
        pointer_step(
            handle, [&] { move_pointer_to(from->x, from->y); }, 200ms);
        pointer_step(handle, framework::gtk::testing::press_primary_button, 400ms);
        // The offsets are (30, 20), (60, 40), (90, 60) and (120, 80), so the window sees motion
        // while the button is held. Multiplying before dividing makes the last step land on the
        // full distance even if it were not divisible by four.
        for (int step = 1; step <= 4; ++step)
            pointer_step(
                handle,
                [&] { move_pointer_to(from->x + MOVE_X * step / 4, from->y + MOVE_Y * step / 4); },
                100ms);
        pointer_step(handle, framework::gtk::testing::release_primary_button, 400ms);
        const Point after = on_main<Point>(handle, main_origin);
        // Each axis may be off by up to 4 pixels: a move of (117, 83) passes and (125, 80) fails.
        // A window that stayed in place gives (0, 0) and fails as well.
        failures.check(std::abs(after.x - before.x - MOVE_X) <= 4 &&
                           std::abs(after.y - before.y - MOVE_Y) <= 4,
                       "the window moved by " + std::to_string(after.x - before.x) + "," +
                           std::to_string(after.y - before.y));
    });
}

}  // namespace
