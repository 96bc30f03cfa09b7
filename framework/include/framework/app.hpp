#pragma once

// Building and running the application.
//
//   framework::AppBuilder builder;
//   builder.plugin(std::make_unique<MyPlugin>())
//          .invoke_handler(&invoke_handler)
//          .setup([](const framework::AppHandle& app) -> framework::Result<void> { ... });
//   auto app = std::move(builder).build(std::move(context), framework::make_gtk_backend());
//   app->run(&handle_run_event);  // never returns
//
// Thread safety: AppBuilder and App are used on the main thread only; the
// handlers they take run on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/app_handle.hpp"
#include "framework/command.hpp"
#include "framework/context.hpp"
#include "framework/plugin.hpp"
#include "framework/result.hpp"

namespace framework {

class Backend;

// The framework's own version, as "plugin:app|framework_version" reports it.
inline constexpr std::string_view FRAMEWORK_VERSION = "0.1.0";

enum class RunEventKind {
    // The loop runs; the setup hook has run.
    ready,
    // exit() was asked for (code set) or the last window closed (no code).
    exit_requested,
    // The loop has ended; the process ends right after.
    exit,
    // The user asked to reopen the application.
    reopen,
};

struct RunEvent {
    RunEventKind kind = RunEventKind::ready;
    std::optional<int> exit_code;
};

using RunEventHandler = std::function<void(const AppHandle&, const RunEvent&)>;

// Returns true when it took the call over (and will answer it), false to hand
// it back untouched; the framework then rejects it with "Command {} not found".
// Sees only calls that passed the access check and are not "plugin:" commands.
using InvokeHandler = std::function<bool(CommandCall& call)>;

// Runs once, on the main thread, when the loop is ready and before the
// run-event handler sees the ready event. Its error text is written to
// standard error as it stands and the process ends with status 1.
using SetupHook = std::move_only_function<Result<void>(const AppHandle&)>;

class App {
  public:
    App(App&&) noexcept;
    App& operator=(App&&) noexcept;
    ~App();

    [[nodiscard]] AppHandle handle() const;

    // Runs the event loop and ends the process with the exit code.
    [[noreturn]] void run(RunEventHandler handler);
    // Runs the event loop and returns the exit code (tests).
    int run_return(RunEventHandler handler);
    // The setup hook's error, once run_return() has ended because of it.
    [[nodiscard]] std::optional<std::string> setup_error_for_testing() const;

  private:
    friend class AppBuilder;
    explicit App(std::shared_ptr<detail::AppCore> core);
    std::shared_ptr<detail::AppCore> m_core;
};

class AppBuilder {
  public:
    AppBuilder();
    AppBuilder(AppBuilder&&) noexcept;
    AppBuilder& operator=(AppBuilder&&) noexcept;
    ~AppBuilder();

    AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
    AppBuilder& invoke_handler(InvokeHandler handler);
    AppBuilder& setup(SetupHook hook);

    // Initialises the backend, sets up the asset provider and then every
    // plugin in order; the first error ends the build.
    [[nodiscard]] Result<App> build(AppContext context, std::unique_ptr<Backend> backend) &&;

  private:
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    InvokeHandler m_invoke_handler;
    SetupHook m_setup;
};

}  // namespace framework
