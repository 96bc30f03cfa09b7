/*
 * Moves the handlers, plugins and setup hook into a builder and starts it on the fake backend with
 * the real context. A failed start is reported to gtest and returned as a null pointer, so callers
 * must check before use.
 */
#include "app_fixture.hpp"

#include <gtest/gtest.h>

#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"

namespace app_test {

std::unique_ptr<framework::fake::FakeApp> start_app(
    framework::InvokeHandler handler,
    SetupFn setup,
    framework::RunEventHandler on_run_event,
    std::vector<std::unique_ptr<framework::Plugin>> plugins) {
    framework::AppBuilder builder;
    for (auto& plugin : plugins)
        builder.plugin(std::move(plugin));
    builder.invoke_handler(std::move(handler));
    builder.setup([setup = std::move(setup)](const framework::AppHandle& app) {
        // Calling an empty std::function throws, so a missing hook counts as a successful setup.
        return setup ? setup(app) : framework::Result<void>{};
    });
    auto app = framework::fake::FakeApp::start(
        std::move(builder), context::build_app_context(context::embedded_asset_table()),
        std::move(on_run_event));
    if (!app) {
        // ADD_FAILURE does not leave the function; the fatal macros need a void return type, hence
        // the explicit null return.
        ADD_FAILURE() << "the application did not start: " << app.error();
        return nullptr;
    }
    return std::move(*app);
}

framework::Result<void> build_page_window(const framework::AppHandle& app,
                                          const std::string& label) {
    framework::WindowOptions options;
    options.label = label;
    auto window = app.build_window(std::move(options));
    // The window itself is dropped; a setup hook needs only success or the error.
    if (!window)
        return std::unexpected(window.error());
    return {};
}

}  // namespace app_test
