#pragma once

// An application on the fake backend whose setup opens the window "main",
// for the tests of the framework's own commands.

#include <memory>
#include <string>
#include <vector>

#include "framework/fake/fake_app.hpp"
#include "framework/local_content.hpp"

namespace framework::testing {

// `context` defaults to the test context granting `granted`.
std::unique_ptr<fake::FakeApp> start_with_main(AppContext context);
std::unique_ptr<fake::FakeApp> start_with_main(const std::vector<std::string>& granted);

// Calls `command` from the main window's local page.
fake::FakeAnswer call_from_main(fake::FakeApp& app,
                                const std::string& command,
                                Json payload = Json::object());

}  // namespace framework::testing
