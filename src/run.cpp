/*
 * Takes the process from its environment to a running event loop in one fixed sequence on the
 * calling thread. run() settles the state directory variable first, then gathers port, token and
 * page script into a StartupValues, which moves through register_handlers into the setup callback.
 * The application context is built on a separate thread and joined before the builder consumes it.
 * A failed token, context or build ends the process through exit_with, while a setup failure goes
 * back to the framework as a Result.
 */
#include "run.hpp"

#include <brimly/account_auth.h>

#include "account_settings/account_settings.hpp"
#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "desktop/keep_awake.hpp"
#include "desktop/lifecycle.hpp"
#include "desktop/setup.hpp"
#include "dictation/dictation_commands.hpp"
#include "dispatcher.hpp"
#include "framework/app.hpp"
#include "framework/startup_trace.hpp"
#include "gtk/gtk_backend.hpp"
#include "platform/executable_path.hpp"
#include "platform/os_release.hpp"
#include "plugins/autostart/autostart_plugin.hpp"
#include "plugins/dialog/dialog_plugin.hpp"
#include "plugins/dialog/gtk_dialogs.hpp"
#include "plugins/opener/default_handler.hpp"
#include "plugins/opener/opener_plugin.hpp"
#include "plugins/single_instance/single_instance_plugin.hpp"
#include "startup/startup.hpp"
#include "startup/startup_context_thread.hpp"
#include "startup/startup_init_script.hpp"
#include "startup/startup_port.hpp"
#include "startup/startup_state_dir.hpp"
#include "startup/startup_token.hpp"
#include "updates/release_lookup.hpp"

namespace shell {
namespace {

namespace trace = framework::startup_trace;

// Port and token must both exist before the script, which embeds them. Each trace mark names the
// step that has just ended, so a new step needs its mark after it.
StartupValues prepare_startup_values() {
    const uint16_t port = choose_port();
    trace::mark("port probe");
    prepare_account_settings();
    trace::mark("settings file");
    auto token = generate_api_token();
    if (!token)
        exit_with(random_source_failure(token.error()));
    trace::mark("token");
    // The script holds its own copy of the token's text, so the token itself can be moved out
    // below.
    std::string init_script = build_init_script(port, *token, platform::os_version());
    trace::mark("os version and page globals");
    return StartupValues{std::move(*token), std::move(init_script), port};
}

CommandServices command_services(const std::string& keep_awake_helper) {
    CommandServices services;
    services.sign_in.entry = &brimly_account_authenticate;
    services.keep_awake_helper = keep_awake_helper;
    services.release_feed = updates::release_feed();
    services.open_url = &framework::plugins::open_url;
    return services;
}

framework::AppBuilder register_handlers(StartupValues values) {
    // One helper path serves both the invoke commands and the setup step, so the two cannot
    // disagree about it.
    const std::string helper = keep_awake_helper_path(platform::executable_path());
    namespace plugins = framework::plugins;
    framework::AppBuilder builder;
    // state_dir() reads the variable that run() has already given a default.
    builder.plugin(std::make_unique<plugins::SingleInstancePlugin>(
        &on_second_instance, plugins::SingleInstanceOptions{state_dir(), {}}));
    builder.plugin(std::make_unique<plugins::DialogPlugin>(plugins::make_gtk_dialogs()));
    builder.plugin(std::make_unique<plugins::OpenerPlugin>());
    // Per-user entry, no extra arguments, named after the application.
    builder.plugin(std::make_unique<plugins::AutostartPlugin>());
    builder.invoke_handler(make_invoke_handler(command_services(helper)));
    // The closure is mutable because it gives its values away: it is good for one call, and a
    // second would find the token and script moved from.
    builder.setup([values = std::move(values),
                   services = SetupServices{helper, &dictation::create_dictation_for_state_dir}](
                      const framework::AppHandle& app) mutable -> framework::Result<void> {
        // Only the message of the failure is passed on; its exit status is dropped here.
        auto done = setup_app(app, std::move(values), services);
        if (!done)
            return framework::fail(setup_failure(done.error()).message);
        return {};
    });
    return builder;
}

framework::AppContext build_context() {
    auto context = build_on_context_thread<framework::AppContext>(
        [] { return context::build_app_context(context::embedded_asset_table()); });
    // A thread that could not start ends the process with status 1, a build that threw with status
    // 101.
    if (!context)
        exit_with(to_startup_failure(context.error()));
    return std::move(*context);
}

}  // namespace

void run() {
    // Before any thread exists: the agent server inherits the variable.
    default_state_dir_env();
    trace::mark("state dir");
    framework::AppBuilder builder = register_handlers(prepare_startup_values());
    trace::mark("registrations");
    framework::AppContext context = build_context();
    trace::mark("context thread");
    // The builder is moved from here and must not be used afterwards.
    auto app = std::move(builder).build(std::move(context), framework::make_gtk_backend());
    if (!app)
        exit_with(build_failure(app.error()));
    trace::mark("framework build");
    // run() is declared noreturn, so control has to stay in this call until the process ends.
    app->run(&handle_run_event);
}

}  // namespace shell
