#pragma once

// An application on the fake backend with one window "main", a plugin and a
// few commands of its own, for the framework's tests.

#include <memory>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/fake/fake_app.hpp"
#include "framework/local_content.hpp"

namespace framework::testing {

inline constexpr const char* REMOTE = "http://127.0.0.1:4100";

inline std::string local() {
    return std::string(LOCAL_ORIGIN);
}

WindowOptions main_window();

// A plugin "echo" with the command "say", a page script and a record of its set-up.
class EchoPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "echo"; }
    void register_commands(PluginCommands& commands) override;
    Result<void> setup(const AppHandle&) override;
    std::vector<InitScript> init_scripts() const override;
    bool set_up = false;
};

struct KeptState {
    int value;
};

// The application's own commands: "ping", "read_state", "slow_task",
// "bad_utf8" and "dropped" (taken, never answered).
bool test_invoke_handler(CommandCall& call);

// Setup builds "main"; `order` records where setup ran.
AppBuilder builder_with_main_window(std::vector<std::string>* order = nullptr);

std::unique_ptr<fake::FakeApp> start(AppBuilder builder,
                                     std::vector<std::string> granted = {},
                                     RunEventHandler handler = {});

}  // namespace framework::testing
