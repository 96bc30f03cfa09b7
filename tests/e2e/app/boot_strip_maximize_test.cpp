// A double press on the boot splash's strip maximizes the main window and the
// next one restores it. Maximizing is the window manager's work, so this test
// runs one (openbox) on its own X server.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <thread>

#include "boot_strip.hpp"
#include "page_test_support.hpp"
#include "util/process.hpp"
#include "xtest_pointer.hpp"

namespace {

using namespace std::chrono_literals;
using page_test::eventually;
using page_test::on_main;

// Started from the test's main thread, which outlives it (the child gets the
// parent-death signal of its spawning thread).
class WindowManager {
  public:
    WindowManager() {
        auto started = util::spawn({.program = "openbox",
                                    .args = {"--sm-disable"},
                                    .stdin_stream = util::Stdio::null(),
                                    .stdout_stream = util::Stdio::null(),
                                    .stderr_stream = util::Stdio::null()});
        if (started)
            m_child = std::move(*started);
        m_error = started ? "" : started.error();
    }
    ~WindowManager() {
        util::kill_child(m_child);
        util::reap_child(m_child);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Empty once it manages the screen's windows.
    std::string wait_until_managing() const {
        if (!m_error.empty())
            return "openbox did not start: " + m_error;
        const bool managing = eventually([] {
            g_main_context_iteration(nullptr, FALSE);
            return boot_strip::window_manager_can_maximize();
        });
        return managing ? "" : "openbox did not take the screen";
    }

  private:
    util::ChildProcess m_child;
    std::string m_error;
};

TEST(BootStrip, DoublePressOnTheProductNameTogglesMaximize) {
    gtk_init(nullptr, nullptr);
    WindowManager window_manager;
    const std::string not_managing = window_manager.wait_until_managing();
    ASSERT_EQ(not_managing, "");

    boot_strip::drive_splash([](const framework::AppHandle& handle, page_test::Reports& reports,
                                page_test::Failures& failures) {
        for (const bool maximized : {true, false}) {
            const auto name = boot_strip::product_name_on_screen(handle, reports);
            if (!failures.check(name.has_value(), "the boot splash did not show its strip"))
                return;
            boot_strip::pointer_step(
                handle, [&] { framework::gtk::testing::move_pointer_to(name->x, name->y); }, 200ms);
            boot_strip::double_press(handle);
            const bool toggled = eventually(
                [&] { return on_main<bool>(handle, boot_strip::main_is_maximized) == maximized; });
            if (!failures.check(toggled, maximized ? "the window was not maximized"
                                                   : "the window was not restored"))
                return;
            // Past the time in which a next press would count as a third.
            std::this_thread::sleep_for(1s);
        }
    });
}

}  // namespace
