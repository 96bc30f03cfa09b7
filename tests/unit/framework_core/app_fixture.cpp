/*
 * Builds the small application that the framework tests run on the fake backend. The builder
 * installs a command handler, the echo plugin and a setup step that opens "main"; start() then
 * launches it with the permissions the test grants. The handler's commands each provoke one kind
 * of outcome: a plain answer, a state lookup, an answer from a worker, an unwritable answer or
 * none at all.
 */
#include "app_fixture.hpp"

#include <gtest/gtest.h>

#include "framework/extract.hpp"
#include "test_context.hpp"

namespace framework::testing {

WindowOptions main_window() {
    WindowOptions options;
    options.label = "main";
    options.title = "Main";
    options.init_scripts = {"window.__OWN__ = 1;"};
    return options;
}

void EchoPlugin::register_commands(PluginCommands& commands) {
    commands.add("say", [](CommandCall call) {
        // If "text" cannot be read, the command still succeeds and answers "?".
        call.responder.resolve(required_arg<std::string>(call, "text").value_or("?"));
    });
}

Result<void> EchoPlugin::setup(const AppHandle&) {
    set_up = true;
    return {};
}

std::vector<InitScript> EchoPlugin::init_scripts() const {
    return {{"window.__ECHO__ = 1;"}};
}

// Returning true means the command was taken, even if its answer comes later or not at all; false
// lets the framework report it as not found.
bool test_invoke_handler(CommandCall& call) {
    if (call.name == "ping") {
        call.responder.resolve("pong");
        return true;
    }
    if (call.name == "read_state") {
        auto state = managed_state<KeptState>(call);
        call.responder.respond(state ? Result<Json>(Json((*state)->value))
                                     : Result<Json>(fail(state.error())));
        return true;
    }
    if (call.name == "slow_task") {
        // The call moves into the task, so the responder lives until the worker answers. The
        // handler returns true before that, and nothing after the move may use call.
        call.app.runtime().spawn([call = std::move(call)]() mutable {
            auto window = calling_window(call);
            auto shown = window ? window->show() : Result<void>(fail(window.error()));
            call.responder.respond(shown ? Result<Json>(Json("shown"))
                                         : Result<Json>(fail(shown.error())));
        });
        return true;
    }
    if (call.name == "bad_utf8") {
        // The byte 0xFF never occurs in valid UTF-8, so the string fits in a Json value but cannot
        // be written out as text.
        call.responder.resolve(std::string("\xFF"));
        return true;
    }
    if (call.name == "dropped")
        return true;  // takes the call and lets its responder go unanswered
    return false;
}

AppBuilder builder_with_main_window(std::vector<std::string>* order) {
    AppBuilder builder;
    builder.invoke_handler(&test_invoke_handler);
    builder.plugin(std::make_unique<EchoPlugin>());
    // The lambda keeps the raw pointer, so the vector must still exist when setup runs; null turns
    // recording off.
    builder.setup([order](const AppHandle& app) -> Result<void> {
        if (order)
            order->push_back(app.main_thread().is_main_thread() ? "setup on main"
                                                                : "setup elsewhere");
        auto window = app.build_window(main_window());
        if (!window)
            return fail(window.error());
        return {};
    });
    return builder;
}

// Records a test failure and returns null if the launch fails, so callers assert the pointer
// before using it. The error text is read only when the check fails.
std::unique_ptr<fake::FakeApp> start(AppBuilder builder,
                                     std::vector<std::string> granted,
                                     RunEventHandler handler) {
    auto app = fake::FakeApp::start(std::move(builder), make_context(granted), std::move(handler));
    EXPECT_TRUE(app) << app.error();
    return app ? std::move(*app) : nullptr;
}

}  // namespace framework::testing
