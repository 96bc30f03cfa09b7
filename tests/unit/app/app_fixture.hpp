#pragma once

// The application's real context on the fake backend, with a setup hook of the
// test's choosing: the shell's handlers run as they do in the program, without
// a display.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/fake/fake_app.hpp"
#include "framework/local_content.hpp"

namespace app_test {

using SetupFn = std::function<framework::Result<void>(const framework::AppHandle&)>;

// Fails the test when the application does not start.
[[nodiscard]] std::unique_ptr<framework::fake::FakeApp> start_app(
    framework::InvokeHandler handler,
    SetupFn setup,
    framework::RunEventHandler on_run_event = {},
    std::vector<std::unique_ptr<framework::Plugin>> plugins = {});

// A window of the real context's kind: local content, label of the caller's choosing.
[[nodiscard]] framework::Result<void> build_page_window(const framework::AppHandle& app,
                                                        const std::string& label);

}  // namespace app_test
