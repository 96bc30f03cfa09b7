#pragma once

// The application behind every AppHandle: context, backend, windows, tray,
// plugins, state, events and runtime, and the core's side of the backend.
//
// Thread safety: members marked "any thread" lock what they touch; the rest
// run on the main thread only.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/event_hub.hpp"
#include "framework/app.hpp"
#include "framework/backend.hpp"
#include "framework/context.hpp"
#include "framework/plugin.hpp"

namespace framework::detail {

class AppCore final : public BackendHost, public std::enable_shared_from_this<AppCore> {
  public:
    AppCore(AppContext context,
            std::unique_ptr<Backend> backend,
            std::vector<std::unique_ptr<Plugin>> plugins,
            InvokeHandler invoke_handler,
            SetupHook setup);
    ~AppCore() override;

    // Main thread: backend, asset provider, commands, plugins, in that order.
    Result<void> initialize();
    // Main thread: the loop until it ends; the exit code.
    int run(RunEventHandler handler);
    // Drops what may hold handles back to the core (tasks, windows, plugins).
    void shutdown();

    // BackendHost (main thread, serve_local any thread).
    void handle_ipc(IpcRequest request, Responder responder) override;
    Result<AssetResponse> serve_local(std::string_view raw_path) override;
    void page_load_started(std::string_view label) override;
    void window_destroyed(std::string_view label) override;
    void reopen_requested() override;
    void quit_requested() override;

    // Any thread.
    [[nodiscard]] const AppContext& context() const { return m_context; }
    [[nodiscard]] Backend& backend() const { return *m_backend; }
    [[nodiscard]] StateRegistry& state() { return m_state; }
    [[nodiscard]] EventHub& events() { return m_events; }
    [[nodiscard]] Runtime& runtime();
    [[nodiscard]] bool has_window(std::string_view label) const;
    [[nodiscard]] std::vector<std::string> window_labels() const;
    [[nodiscard]] std::vector<Plugin*> plugins() const;
    void emit(std::string_view event, const Json& payload, std::optional<std::string_view> target);
    void request_exit_from_any_thread(int code);
    // Set once the setup hook failed (read after the loop has ended).
    [[nodiscard]] const std::optional<std::string>& setup_error() const { return m_setup_error; }

    // Main thread.
    [[nodiscard]] BackendWindow* find_window(std::string_view label) const;
    Result<void> build_window(WindowOptions options);
    Result<void> close_window(std::string_view label);
    Result<void> build_tray(TrayOptions options);
    void request_exit(std::optional<int> code);

  private:
    void on_ready();
    void deliver(const RunEvent& event);
    void dispatch(CommandCall call);
    [[nodiscard]] std::vector<InitScript> page_scripts(const WindowOptions& options) const;
    void remove_window(std::string_view label);

    AppContext m_context;
    std::unique_ptr<Backend> m_backend;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
    InvokeHandler m_invoke_handler;
    SetupHook m_setup;
    RunEventHandler m_run_handler;
    CommandRegistry m_commands;
    StateRegistry m_state;
    EventHub m_events;
    NonceSource m_nonces;

    std::once_flag m_runtime_once;
    std::unique_ptr<Runtime> m_runtime;

    mutable std::mutex m_windows_mutex;
    std::map<std::string, std::unique_ptr<BackendWindow>, std::less<>> m_windows;
    std::map<std::string, std::unique_ptr<BackendTray>, std::less<>> m_trays;

    // The label of the window being destroyed after a close (main thread).
    std::optional<std::string> m_retiring_label;
    std::optional<std::string> m_setup_error;
    bool m_exit_requested = false;
    bool m_shut_down = false;
};

// Registers the framework's own "event", "window" and "app" commands.
void register_builtin_commands(CommandRegistry& registry);

}  // namespace framework::detail
