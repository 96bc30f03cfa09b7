/*
 * Gives plugins, commands and other threads access to the running application. A handle holds a
 * share of the core and forwards to it. Building a window or tray is passed to the main thread and
 * its outcome brought back, while the other calls go straight to the core or its backend.
 */
#include "framework/app_handle.hpp"

#include "core/app_core.hpp"

namespace framework {

AppHandle::AppHandle(std::shared_ptr<detail::AppCore> core) : m_core(std::move(core)) {}

const AppContext& AppHandle::context() const {
    return m_core->context();
}

// The answer holds for the moment of the lookup; the window may close before the result is used.
std::optional<Window> AppHandle::get_window(std::string_view label) const {
    if (!m_core->has_window(label))
        return std::nullopt;
    return Window(m_core, std::string(label));
}

std::vector<std::string> AppHandle::window_labels() const {
    return m_core->window_labels();
}

Result<Window> AppHandle::build_window(WindowOptions options) const {
    // Copied first, because the options are moved away before the label is needed for the result.
    std::string label = options.label;
    // The closure captures locals by reference, so it must have finished, or be certain not to
    // run, when post_and_wait returns.
    auto outcome = post_and_wait(m_core->backend(), [&]() -> Result<void> {
        return m_core->build_window(std::move(options));
    });
    // The outer error means that the work could not be done on the main thread, the inner one that
    // the build itself failed.
    if (!outcome)
        return fail(std::move(outcome.error()));
    if (!*outcome)
        return fail(std::move(outcome->error()));
    return Window(m_core, std::move(label));
}

Result<void> AppHandle::build_tray(TrayOptions options) const {
    auto outcome = post_and_wait(m_core->backend(), [&]() -> Result<void> {
        return m_core->build_tray(std::move(options));
    });
    if (!outcome)
        return fail(std::move(outcome.error()));
    return *outcome;
}

StateRegistry& AppHandle::state() const {
    return m_core->state();
}

// Only asks for the exit; the call returns, and the loop ends afterwards.
void AppHandle::exit(int code) const {
    m_core->request_exit_from_any_thread(code);
}

void AppHandle::emit(std::string_view event, const Json& payload) const {
    m_core->emit(event, payload, std::nullopt);
}

void AppHandle::emit_to(std::string_view label, std::string_view event, const Json& payload) const {
    m_core->emit(event, payload, label);
}

std::optional<std::filesystem::path> AppHandle::resource_dir() const {
    return m_core->backend().resource_dir();
}

Runtime& AppHandle::runtime() const {
    return m_core->runtime();
}

MainThread& AppHandle::main_thread() const {
    return m_core->backend();
}

bool AppHandle::post_to_main(Task task) const {
    return m_core->backend().post(std::move(task));
}

// The first plugin with that name wins. The core keeps ownership, so the pointer is good only
// until its shutdown.
Plugin* AppHandle::plugin(std::string_view name) const {
    for (Plugin* candidate : m_core->plugins())
        if (candidate->name() == name)
            return candidate;
    return nullptr;
}

std::vector<Plugin*> AppHandle::plugins() const {
    return m_core->plugins();
}

}  // namespace framework
