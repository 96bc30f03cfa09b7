/*
 * Gives callers on different threads a handle to a window that is named only by its label. A
 * handle keeps the core alive but not the window, so each operation looks the label up again on
 * the main thread and fails if it is gone. Most operations go through on_window(), which waits for
 * the result; eval() may merely queue its work.
 */
#include "framework/window.hpp"

#include "core/app_core.hpp"
#include "framework/local_content.hpp"

namespace framework {

namespace {

constexpr const char* WINDOW_NOT_FOUND = "window not found";

// Runs `op` on the window's backend object on the main thread.
template <typename T, typename Op>
Result<T> on_window(const std::shared_ptr<detail::AppCore>& core, const std::string& label, Op op) {
    // Two layers of result: the outer one fails when the task could not be run, the inner one
    // carries the lookup or the operation's own error. The captures by reference rely on this call
    // waiting for the task.
    auto outcome = post_and_wait(core->backend(), [&]() -> Result<T> {
        // Looked up inside the task, since the window may close between the call and its turn on
        // the main thread.
        BackendWindow* window = core->find_window(label);
        if (window == nullptr)
            return fail(WINDOW_NOT_FOUND);
        return op(*window);
    });
    if (!outcome)
        return fail(std::move(outcome.error()));
    return std::move(*outcome);
}

}  // namespace

// Only the app kind is mapped through local_url(); other kinds pass their value on unchanged.
std::string WebviewUrl::resolved() const {
    return kind == Kind::app ? local_url(value) : value;
}

Window::Window(std::shared_ptr<detail::AppCore> core, std::string label)
    : m_core(std::move(core)), m_label(std::move(label)) {}

Result<void> Window::show() const {
    return on_window<void>(m_core, m_label, [](BackendWindow& w) { return w.show(); });
}

Result<void> Window::hide() const {
    return on_window<void>(m_core, m_label, [](BackendWindow& w) { return w.hide(); });
}

Result<void> Window::minimize() const {
    return on_window<void>(m_core, m_label, [](BackendWindow& w) { return w.minimize(); });
}

Result<void> Window::unminimize() const {
    return on_window<void>(m_core, m_label, [](BackendWindow& w) { return w.unminimize(); });
}

Result<void> Window::maximize() const {
    return on_window<void>(m_core, m_label, [](BackendWindow& w) { return w.maximize(); });
}

Result<void> Window::unmaximize() const {
    return on_window<void>(m_core, m_label, [](BackendWindow& w) { return w.unmaximize(); });
}

Result<void> Window::toggle_maximize() const {
    // Reading the state and changing it happen in one main-thread task, so no other posted task
    // can come between them.
    return on_window<void>(m_core, m_label, [](BackendWindow& w) -> Result<void> {
        auto maximized = w.is_maximized();
        if (!maximized)
            return fail(std::move(maximized.error()));
        return *maximized ? w.unmaximize() : w.maximize();
    });
}

Result<void> Window::set_focus() const {
    return on_window<void>(m_core, m_label, [](BackendWindow& w) { return w.set_focus(); });
}

Result<void> Window::close() const {
    // Goes through the core instead of a BackendWindow, so the core that owns the label lookup
    // also handles the removal.
    auto outcome = post_and_wait(m_core->backend(),
                                 [&]() -> Result<void> { return m_core->close_window(m_label); });
    if (!outcome)
        return fail(std::move(outcome.error()));
    return *outcome;
}

Result<void> Window::start_dragging() const {
    return on_window<void>(m_core, m_label, [](BackendWindow& w) { return w.start_move_drag(); });
}

Result<bool> Window::is_maximized() const {
    return on_window<bool>(m_core, m_label, [](BackendWindow& w) { return w.is_maximized(); });
}

Result<bool> Window::is_minimized() const {
    return on_window<bool>(m_core, m_label, [](BackendWindow& w) { return w.is_minimized(); });
}

Result<bool> Window::is_visible() const {
    return on_window<bool>(m_core, m_label, [](BackendWindow& w) { return w.is_visible(); });
}

Result<bool> Window::is_focused() const {
    return on_window<bool>(m_core, m_label, [](BackendWindow& w) { return w.is_focused(); });
}

Result<std::string> Window::title() const {
    return on_window<std::string>(m_core, m_label, [](BackendWindow& w) { return w.title(); });
}

Result<std::string> Window::url() const {
    return on_window<std::string>(m_core, m_label,
                                  [](BackendWindow& w) { return w.current_url(); });
}

// Runs at once on the main thread and returns the script call's own result. From other threads it
// only queues the script, so success there means "posted", not "evaluated".
Result<void> Window::eval(std::string script) const {
    // Owns copies of everything it needs, as it may run after this call has returned and the
    // Window handle is gone.
    auto run = [core = m_core, label = m_label, script = std::move(script)]() -> Result<void> {
        BackendWindow* window = core->find_window(label);
        if (window == nullptr)
            return fail(WINDOW_NOT_FOUND);
        return window->evaluate_script(script);
    };
    if (m_core->backend().is_main_thread())
        return run();
    // An early check so that callers off the main thread still hear about an unknown label; the
    // window can yet close before the task runs, which is why run() looks it up again.
    if (!m_core->has_window(m_label))
        return fail(WINDOW_NOT_FOUND);
    // Nobody waits for this result, so a late failure is discarded.
    if (!m_core->backend().post([run = std::move(run)]() mutable { (void)run(); }))
        return fail(EVENT_LOOP_GONE);
    return {};
}

}  // namespace framework
