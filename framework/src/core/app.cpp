/*
 * Collects the parts of an application and turns them into a running one. AppBuilder gathers
 * plugins and hooks, and build moves them into a shared AppCore and initializes it. The resulting
 * App runs the loop and shuts the core down at its end, while handles share the same core.
 */
#include "framework/app.hpp"

#include <cstdlib>

#include "core/app_core.hpp"

namespace framework {

App::App(std::shared_ptr<detail::AppCore> core) : m_core(std::move(core)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;

// Handles may keep the core alive beyond this object, so it is shut down explicitly. A moved-from
// App has no core left.
App::~App() {
    if (m_core)
        m_core->shutdown();
}

AppHandle App::handle() const {
    return AppHandle(m_core);
}

// Does not return: std::exit ends the process without destroying objects on the stack. Callers
// that need control back use run_return.
void App::run(RunEventHandler handler) {
    const int code = run_return(std::move(handler));
    std::exit(code);
}

int App::run_return(RunEventHandler handler) {
    return m_core->run(std::move(handler));
}

std::optional<std::string> App::setup_error_for_testing() const {
    return m_core->setup_error();
}

AppBuilder::AppBuilder() = default;
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;
AppBuilder::~AppBuilder() = default;

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
    m_plugins.push_back(std::move(plugin));
    return *this;
}

AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler) {
    m_invoke_handler = std::move(handler);
    return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
    m_setup = std::move(hook);
    return *this;
}

Result<App> AppBuilder::build(AppContext context, std::unique_ptr<Backend> backend) && {
    if (!backend)
        return fail("no backend");
    auto core = std::make_shared<detail::AppCore>(std::move(context), std::move(backend),
                                                  std::move(m_plugins), std::move(m_invoke_handler),
                                                  std::move(m_setup));
    // A plugin set up before the failure may have kept a handle to the core that owns it; the
    // shutdown breaks that cycle.
    if (auto initialized = core->initialize(); !initialized) {
        core->shutdown();
        return fail(std::move(initialized.error()));
    }
    return App(std::move(core));
}

}  // namespace framework
