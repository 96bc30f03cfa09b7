/*
 * Makes a second start of the application hand its arguments to the first and end. setup picks a
 * private folder, claims the socket in it, and either exits the process or keeps a listener whose
 * thread receives later launches. Those are posted to the main thread, where the callback runs.
 * The exit event destroys the listener, which joins its thread and removes the socket file.
 */
#include "plugins/single_instance/single_instance_plugin.hpp"

#include <cstdio>
#include <cstdlib>

#include "framework/app.hpp"
#include "framework/context.hpp"
#include "plugins/single_instance/instance_listener.hpp"

namespace framework::plugins {

std::string instance_dir_name(std::string_view product_name) {
    std::string name;
    bool pending_dash = false;
    for (char c : product_name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool upper = c >= 'A' && c <= 'Z';
        if (!letter && !upper) {
            // A dash is only noted here and written before the next letter or digit, so a run of
            // other characters gives one dash and none stands at either end. "My  App!" becomes
            // "my-app"; a name with no ASCII letter or digit becomes "app".
            pending_dash = !name.empty();
            continue;
        }
        if (pending_dash)
            name.push_back('-');
        pending_dash = false;
        name.push_back(upper ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return name.empty() ? std::string("app") : name;
}

SingleInstancePlugin::SingleInstancePlugin(SecondInstanceCallback callback,
                                           SingleInstanceOptions options)
    : m_callback(std::move(callback)), m_options(std::move(options)) {}

SingleInstancePlugin::~SingleInstancePlugin() = default;

Result<void> SingleInstancePlugin::setup(const AppHandle& app) {
    // Both copies must arrive at the same name, or they use different sockets and do not find each
    // other.
    std::string dir_name = m_options.dir_name.empty()
                               ? instance_dir_name(app.context().config.product_name)
                               : m_options.dir_name;
    auto dir = instance_dir(std::getenv("XDG_RUNTIME_DIR"), m_options.fallback_dir, dir_name);
    if (!dir)
        return fail(std::move(dir.error()));
    if (auto made = ensure_private_dir(*dir); !made)
        return made;
    auto claim = claim_instance(*dir, this_launch());
    if (!claim)
        return fail(std::move(claim.error()));
    if (claim->outcome == ClaimOutcome::forwarded) {
        // The running copy has the launch; this one ends before it shows anything.
        std::fflush(nullptr);
        // _Exit runs no destructors or exit handlers and need not flush stdio, hence the fflush
        // above.
        std::_Exit(0);
    }

    // A weak reference: the plugin lives inside the application it calls back.
    std::weak_ptr<detail::AppCore> weak_core = app.core();
    auto listener = InstanceListener::start(
        std::move(claim->listener), claim->socket_path,
        [weak_core, callback = m_callback](SecondLaunch launch) {
            auto core = weak_core.lock();
            if (!core || !callback)
                return;
            AppHandle handle(core);
            handle.post_to_main([weak_core, callback, launch = std::move(launch)] {
                // Locked a second time, because the application may have gone between the posting
                // and this moment.
                if (auto alive = weak_core.lock())
                    callback(AppHandle(alive), launch.args, launch.cwd);
            });
        });
    if (!listener)
        return fail(std::move(listener.error()));
    m_listener = std::move(*listener);
    return {};
}

void SingleInstancePlugin::on_run_event(const AppHandle&, const RunEvent& event) {
    // From here on a new start finds no socket and becomes the running copy itself.
    if (event.kind == RunEventKind::exit)
        m_listener.reset();
}

}  // namespace framework::plugins
