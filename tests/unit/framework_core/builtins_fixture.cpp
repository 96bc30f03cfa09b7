/*
 * Builds the fake application and sends commands to it as the main window. The overload taking
 * grants wraps them in a test context and passes that to the other one. A failed start is recorded
 * as a test failure and gives a null pointer, so callers must check it before use.
 */
#include "builtins_fixture.hpp"

#include <gtest/gtest.h>

#include "test_context.hpp"

namespace framework::testing {

std::unique_ptr<fake::FakeApp> start_with_main(AppContext context) {
    AppBuilder builder;
    builder.setup([](const AppHandle& app) -> Result<void> {
        WindowOptions options;
        // Other tests expect this label, title and size back from the window commands.
        options.label = "main";
        options.title = "Main";
        options.inner_size = {1100, 720};
        auto window = app.build_window(std::move(options));
        if (!window)
            return fail(window.error());
        return {};
    });
    auto app = fake::FakeApp::start(std::move(builder), std::move(context));
    EXPECT_TRUE(app) << app.error();
    return app ? std::move(*app) : nullptr;
}

std::unique_ptr<fake::FakeApp> start_with_main(const std::vector<std::string>& granted) {
    return start_with_main(make_context(granted));
}

fake::FakeAnswer call_from_main(fake::FakeApp& app, const std::string& command, Json payload) {
    return app.invoke("main", std::string(LOCAL_ORIGIN), command, std::move(payload));
}

}  // namespace framework::testing
