#pragma once

// The running application as handlers, commands and plugins reach it.
//
// Thread safety: AppHandle is a cheap copy of a shared pointer; every member
// may be called from any thread. Members that touch windows or the tray run
// on the main thread: called elsewhere they post there and wait.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/json.hpp"
#include "framework/result.hpp"
#include "framework/runtime.hpp"
#include "framework/state.hpp"
#include "framework/tray.hpp"
#include "framework/window.hpp"

namespace framework {

struct AppContext;
class Plugin;

class AppHandle {
  public:
    explicit AppHandle(std::shared_ptr<detail::AppCore> core);

    [[nodiscard]] const AppContext& context() const;

    // Windows by label (at most one per label).
    [[nodiscard]] std::optional<Window> get_window(std::string_view label) const;
    [[nodiscard]] std::vector<std::string> window_labels() const;
    // Fails when the label is taken or the backend cannot build the window.
    Result<Window> build_window(WindowOptions options) const;

    // Fails when the menu or the icon cannot be built.
    Result<void> build_tray(TrayOptions options) const;

    // Managed state; see StateRegistry.
    [[nodiscard]] StateRegistry& state() const;
    template <typename T>
    bool manage(T value) const {
        return state().manage<T>(std::move(value));
    }
    template <typename T>
    bool manage(std::shared_ptr<T> value) const {
        return state().manage<T>(std::move(value));
    }
    template <typename T>
    [[nodiscard]] std::shared_ptr<T> try_state() const {
        return state().get<T>();
    }

    // Asks the application to end with `code`: the run-event handler sees the
    // exit request, then the exit; then the process ends.
    void exit(int code) const;

    // Sends `event` to every listener in every window.
    void emit(std::string_view event, const Json& payload) const;
    // Sends `event` to the listeners of the webview labelled `label`.
    void emit_to(std::string_view label, std::string_view event, const Json& payload) const;

    // Nothing when the application cannot tell where it is installed.
    [[nodiscard]] std::optional<std::filesystem::path> resource_dir() const;

    // The shared runtime (created on first use).
    [[nodiscard]] Runtime& runtime() const;
    [[nodiscard]] MainThread& main_thread() const;
    bool post_to_main(Task task) const;

    // The registered plugin named `name` ("dialog"), or null.
    [[nodiscard]] Plugin* plugin(std::string_view name) const;
    // The registered plugin of type P, or null.
    template <typename P>
    [[nodiscard]] P* plugin() const {
        for (Plugin* candidate : plugins())
            if (auto* typed = dynamic_cast<P*>(candidate))
                return typed;
        return nullptr;
    }
    [[nodiscard]] std::vector<Plugin*> plugins() const;

    [[nodiscard]] const std::shared_ptr<detail::AppCore>& core() const { return m_core; }

  private:
    std::shared_ptr<detail::AppCore> m_core;
};

}  // namespace framework
