/*
 * Runs one application on top of a Backend: initialize() prepares the backend, assets, commands
 * and plugins, run() drives the loop, and shutdown() takes things apart. Page calls enter through
 * handle_ipc(), pass the command authority, and go on to a registered plugin command or the app's
 * own handler. Windows live in a label map under m_windows_mutex, so other threads may query it,
 * while building and closing stay on the main thread. Work queued on the backend holds a weak
 * reference and never keeps the core alive. A shared_ptr must own the core before initialize(),
 * since handles come from shared_from_this().
 */
#include "core/app_core.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <exception>

#include "framework/local_content.hpp"

namespace framework::detail {

namespace {

constexpr std::string_view PLUGIN_PREFIX = "plugin:";

}  // namespace

AppCore::AppCore(AppContext context,
                 std::unique_ptr<Backend> backend,
                 std::vector<std::unique_ptr<Plugin>> plugins,
                 InvokeHandler invoke_handler,
                 SetupHook setup)
    : m_context(std::move(context)),
      m_backend(std::move(backend)),
      m_plugins(std::move(plugins)),
      m_invoke_handler(std::move(invoke_handler)),
      m_setup(std::move(setup)),
      m_nonces(system_nonce_source()) {}

AppCore::~AppCore() {
    shutdown();
}

// Stops at the first failure and undoes nothing, so plugins set up earlier stay set up.
Result<void> AppCore::initialize() {
    if (auto initialized = m_backend->initialize(*this); !initialized)
        return initialized;
    if (m_context.assets)
        m_context.assets->setup();
    register_builtin_commands(m_commands);
    for (const auto& plugin : m_plugins) {
        PluginCommands commands(m_commands, std::string(plugin->name()));
        plugin->register_commands(commands);
    }
    // All plugins have registered their commands by now, so no setup() runs against a half-filled
    // registry.
    const AppHandle handle(shared_from_this());
    for (const auto& plugin : m_plugins) {
        if (auto set_up = plugin->setup(handle); !set_up)
            return fail(fmt::format("plugin {}: {}", plugin->name(), set_up.error()));
    }
    return {};
}

int AppCore::run(RunEventHandler handler) {
    // Stored before the loop starts, because on_ready() delivers the ready event from inside it.
    m_run_handler = std::move(handler);
    const int code = m_backend->run([this] { on_ready(); });
    // A failed setup hook ends the loop without a ready event, so no exit event follows either.
    if (m_setup_error)
        return code;
    RunEvent exit{RunEventKind::exit, code};
    deliver(exit);
    return code;
}

void AppCore::shutdown() {
    // An explicit call and the destructor both end up here; the second pass returns at once.
    if (m_shut_down)
        return;
    m_shut_down = true;
    // Tasks may hold handles to this core: let them end while it is whole.
    if (m_runtime)
        m_runtime->shutdown();
    // The windows are moved out and destroyed with the mutex free: a window that reports its end
    // comes back through window_destroyed() to remove_window(), which takes the same mutex, finds
    // no entry and returns.
    std::map<std::string, std::unique_ptr<BackendWindow>, std::less<>> windows;
    {
        std::lock_guard lock(m_windows_mutex);
        windows.swap(m_windows);
    }
    windows.clear();
    m_trays.clear();
    m_plugins.clear();
    m_run_handler = nullptr;
    m_invoke_handler = nullptr;
}

void AppCore::on_ready() {
    if (m_setup) {
        // The hook moves into a local, so what it captured is released when this block ends rather
        // than with the core.
        SetupHook setup = std::move(m_setup);
        Result<void> set_up;
        try {
            set_up = setup(AppHandle(shared_from_this()));
        } catch (const std::exception& error) {
            set_up = fail(error.what());
        }
        // A returned error and a thrown std::exception both arrive here. The text is kept for
        // setup_error(), and quit(1) is called directly, so no exit_requested event is delivered.
        if (!set_up) {
            std::fprintf(stderr, "%s\n", set_up.error().c_str());
            m_setup_error = set_up.error();
            m_backend->quit(1);
            return;
        }
    }
    deliver(RunEvent{RunEventKind::ready, std::nullopt});
}

// Plugins hear the event in list order, then the run handler. shared_from_this() throws when no
// shared_ptr owns the core, so this must not be reached from the destructor.
void AppCore::deliver(const RunEvent& event) {
    const AppHandle handle(shared_from_this());
    for (const auto& plugin : m_plugins)
        plugin->on_run_event(handle, event);
    if (m_run_handler)
        m_run_handler(handle, event);
}

void AppCore::handle_ipc(IpcRequest request, Responder responder) {
    // This view points into the request, so the access check has to finish before the fields are
    // moved out below.
    const std::string_view window_label =
        request.window_label ? std::string_view(*request.window_label) : std::string_view();
    const AccessRequest access{request.command, window_label, request.webview_label,
                               request.origin};
    if (auto allowed = m_context.command_authority.check(access); !allowed) {
        responder.reject(allowed.error());
        return;
    }
    dispatch(CommandCall{std::move(request.command), std::move(request.payload),
                         std::move(request.webview_label), std::move(request.window_label),
                         std::move(request.origin), AppHandle(shared_from_this()),
                         std::move(responder)});
}

void AppCore::dispatch(CommandCall call) {
    // A plugin command receives the call by move; this copy is what lets the catch block still
    // reject when the handler throws.
    const Responder responder = call.responder;
    try {
        // An unregistered "plugin:foo" falls through to the rejection and is never offered to the
        // app. A plain "save" goes to m_invoke_handler, which returns false to decline it.
        if (call.name.starts_with(PLUGIN_PREFIX)) {
            if (const CommandHandler* handler = m_commands.find(call.name)) {
                (*handler)(std::move(call));
                return;
            }
        } else if (m_invoke_handler && m_invoke_handler(call)) {
            return;
        }
        responder.reject(command_not_found_text(call.name));
    } catch (const std::exception& error) {
        responder.reject(error.what());
    }
}

Result<AssetResponse> AppCore::serve_local(std::string_view raw_path) {
    if (!m_context.assets)
        return fail("no local content");
    return serve_local_asset(*m_context.assets, m_context.config.csp, raw_path, m_nonces);
}

void AppCore::page_load_started(std::string_view label) {
    // The listeners belonged to the page being replaced; if kept, later events would call handlers
    // the new page never registered.
    m_events.forget_webview(label);
}

void AppCore::window_destroyed(std::string_view label) {
    // A window we are retiring reports its own end; by then its label may
    // already belong to a new window.
    if (m_retiring_label && *m_retiring_label == label)
        return;
    remove_window(label);
}

void AppCore::reopen_requested() {
    deliver(RunEvent{RunEventKind::reopen, std::nullopt});
}

void AppCore::quit_requested() {
    request_exit(QUIT_REQUEST_EXIT_CODE);
}

Runtime& AppCore::runtime() {
    // Threads racing for the first use share one Runtime, and an app that never asks for it gets
    // none.
    std::call_once(m_runtime_once, [this] { m_runtime = std::make_unique<Runtime>(); });
    return *m_runtime;
}

bool AppCore::has_window(std::string_view label) const {
    std::lock_guard lock(m_windows_mutex);
    return m_windows.contains(label);
}

// A snapshot in sorted order, as the map keeps it; it may be out of date as soon as the lock is
// released.
std::vector<std::string> AppCore::window_labels() const {
    std::lock_guard lock(m_windows_mutex);
    std::vector<std::string> labels;
    for (const auto& [label, window] : m_windows)
        labels.push_back(label);
    return labels;
}

// The pointers are borrowed and end when shutdown() clears m_plugins.
std::vector<Plugin*> AppCore::plugins() const {
    std::vector<Plugin*> plugins;
    for (const auto& plugin : m_plugins)
        plugins.push_back(plugin.get());
    return plugins;
}

// The pointer is used after the lock is released, which holds only on the main thread, where
// windows are removed.
BackendWindow* AppCore::find_window(std::string_view label) const {
    std::lock_guard lock(m_windows_mutex);
    auto found = m_windows.find(label);
    return found == m_windows.end() ? nullptr : found->second.get();
}

// The global API comes first, then the plugins' scripts, then the window's own. Plugins choose
// their frame scope themselves; the other two groups run in the main frame only.
std::vector<InitScript> AppCore::page_scripts(const WindowOptions& options) const {
    std::vector<InitScript> scripts;
    if (m_context.config.global_api_enabled) {
        for (std::string_view script : m_context.global_api_scripts)
            if (!script.empty())
                scripts.push_back({std::string(script), FrameScope::main_frame_only});
    }
    for (const auto& plugin : m_plugins)
        for (InitScript& script : plugin->init_scripts())
            scripts.push_back(std::move(script));
    for (const std::string& script : options.init_scripts)
        scripts.push_back({script, FrameScope::main_frame_only});
    return scripts;
}

Result<void> AppCore::build_window(WindowOptions options) {
    if (options.label.empty())
        return fail("a window label must not be empty");
    if (has_window(options.label))
        return fail(fmt::format("a window with label `{}` already exists", options.label));
    BackendWindowConfig config;
    config.label = options.label;
    config.url = options.url.resolved();
    config.title = options.title;
    config.inner_size = options.inner_size;
    config.min_inner_size = options.min_inner_size;
    config.decorations = options.decorations;
    config.visible = options.visible;
    config.resizable = options.resizable;
    config.icon = options.icon;
    // The window's own icon wins; the default fills in when none was given.
    if (!config.icon && m_context.default_window_icon.is_valid())
        config.icon = m_context.default_window_icon;
    config.init_scripts = page_scripts(options);
    config.on_navigation = std::move(options.on_navigation);
    config.drag_drop = options.drag_drop;
    auto window = m_backend->create_window(std::move(config));
    if (!window)
        return fail(std::move(window.error()));
    // The window enters the map after the backend has made it, so a failed creation leaves the
    // label free.
    std::lock_guard lock(m_windows_mutex);
    m_windows.emplace(options.label, std::move(*window));
    return {};
}

Result<void> AppCore::close_window(std::string_view label) {
    // The label leaves the map before this returns, so a second close fails even while the native
    // window still waits for its turn.
    if (!has_window(label))
        return fail("window not found");
    remove_window(label);
    return {};
}

void AppCore::remove_window(std::string_view label) {
    std::unique_ptr<BackendWindow> window;
    {
        std::lock_guard lock(m_windows_mutex);
        auto found = m_windows.find(label);
        if (found == m_windows.end())
            return;
        window = std::move(found->second);
        m_windows.erase(found);
    }
    m_events.forget_webview(label);
    // The label is free at once, but the native window goes on a later turn of
    // the loop: the request to close may come from inside one of its own
    // callbacks (a command of its page, its navigation handler). Whether that
    // was the last window is decided then, so a window rebuilt at once counts.
    // A task that is dropped unrun destroys the window with itself.
    (void)m_backend->post([weak = weak_from_this(), label = std::string(label),
                           doomed = std::move(window)]() mutable {
        auto core = weak.lock();
        if (!core)
            return;
        core->m_retiring_label = label;
        doomed.reset();
        core->m_retiring_label.reset();
        if (core->window_labels().empty())
            core->request_exit(std::nullopt);
    });
}

// All checks come before create_tray(), so a refused tray leaves no native icon and no map entry.
Result<void> AppCore::build_tray(TrayOptions options) {
    if (m_trays.contains(options.id))
        return fail(fmt::format("a tray icon with id `{}` already exists", options.id));
    if (options.menu) {
        for (const MenuItem& item : options.menu->items)
            if (item.id.empty())
                return fail("a menu item id must not be empty");
    }
    if (options.icon && !options.icon->is_valid())
        return fail("the tray icon is not a valid RGBA image");
    BackendTrayConfig config;
    config.id = options.id;
    config.tooltip = options.tooltip;
    config.icon = options.icon;
    config.icon_is_template = options.icon_is_template;
    config.menu = options.menu;
    // The core owns its trays, so a strong reference in this callback could keep the core alive
    // through its own tray.
    config.on_menu_item = [weak = weak_from_this(),
                           handler = std::move(options.on_menu_event)](const std::string& id) {
        auto core = weak.lock();
        if (core && handler)
            handler(AppHandle(core), MenuEvent{id});
    };
    auto tray = m_backend->create_tray(std::move(config));
    if (!tray)
        return fail(std::move(tray.error()));
    m_trays.emplace(options.id, std::move(*tray));
    return {};
}

void AppCore::request_exit(std::optional<int> code) {
    if (m_exit_requested)
        return;
    // Set before delivery, so a handler that asks to exit again while hearing exit_requested gets
    // nowhere and the first code stands.
    m_exit_requested = true;
    deliver(RunEvent{RunEventKind::exit_requested, code});
    // With no code, as after the last window has gone, the loop ends with 0; a code of 3 is passed
    // on as 3.
    m_backend->quit(code.value_or(0));
}

void AppCore::request_exit_from_any_thread(int code) {
    std::weak_ptr<AppCore> weak = weak_from_this();
    auto exit = [weak, code] {
        if (auto core = weak.lock())
            core->request_exit(code);
    };
    // On the main thread the exit happens within this call. From elsewhere it is queued, which
    // keeps request_exit() and its unlocked flag on one thread.
    if (m_backend->is_main_thread())
        exit();
    else
        m_backend->post(std::move(exit));
}

void AppCore::emit(std::string_view event,
                   const Json& payload,
                   std::optional<std::string_view> target) {
    // The scripts are fixed here, on the calling thread, so a listener added before a queued
    // delivery runs does not get this event.
    auto scripts = m_events.delivery_scripts(event, payload, target);
    if (scripts.empty())
        return;
    auto deliver_scripts = [weak = weak_from_this(), scripts = std::move(scripts)] {
        auto core = weak.lock();
        if (!core)
            return;
        // A window closed since the scripts were made is no longer found, and its script is
        // skipped.
        for (const auto& [label, script] : scripts)
            if (BackendWindow* window = core->find_window(label))
                (void)window->evaluate_script(script);
    };
    if (m_backend->is_main_thread())
        deliver_scripts();
    else
        m_backend->post(std::move(deliver_scripts));
}

}  // namespace framework::detail
