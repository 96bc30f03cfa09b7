/*
 * Turns a named command call from the page into one answer. make_invoke_handler packs the services
 * into one shared object and returns the handler; invoke_handler looks the name up in COMMANDS and
 * either answers at once or moves the call into a task on the runtime. Both ways end in answer,
 * which runs the row's body and hands its result to the call's responder. The bodies above the
 * table are thin: they fetch managed state, the calling window or arguments from the call, return
 * the first error they meet, and leave the work to the modules.
 */
#include "dispatcher.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "account_auth/account_auth_args.hpp"
#include "desktop/keep_awake.hpp"
#include "desktop/shell_commands.hpp"
#include "dictation/dictation_commands.hpp"
#include "framework/extract.hpp"
#include "plugins/opener/default_handler.hpp"
#include "startup/startup_state_dir.hpp"
#include "studio/studio_commands.hpp"
#include "updates/update_commands.hpp"

namespace shell {
namespace {

using framework::CommandCall;
using framework::Json;
using framework::Result;

Result<Json> app_version_command(const CommandCall& call, const CommandServices&) {
    return app_version(call.app);
}

Result<Json> get_keep_awake_command(const CommandCall& call, const CommandServices&) {
    auto state = framework::managed_state<KeepAwakeState>(call);
    if (!state)
        return std::unexpected(std::move(state.error()));
    return get_keep_awake(**state);
}

// State and argument are both fetched before set_keep_awake runs, so a call without a usable
// "enabled" changes nothing. The helper's path comes from the services, and the state directory is
// worked out anew on each call.
Result<Json> set_keep_awake_command(const CommandCall& call, const CommandServices& services) {
    auto state = framework::managed_state<KeepAwakeState>(call);
    if (!state)
        return std::unexpected(std::move(state.error()));
    auto enabled = framework::required_arg<bool>(call, "enabled");
    if (!enabled)
        return std::unexpected(std::move(enabled.error()));
    return set_keep_awake(**state, *enabled, services.keep_awake_helper, state_dir());
}

Result<Json> get_autostart_command(const CommandCall& call, const CommandServices&) {
    return get_autostart(call.app);
}

Result<Json> set_autostart_command(const CommandCall& call, const CommandServices&) {
    auto enabled = framework::required_arg<bool>(call, "enabled");
    if (!enabled)
        return std::unexpected(std::move(enabled.error()));
    return set_autostart(call.app, *enabled);
}

// No folder is a normal answer here, not an error: the page gets JSON null for it and the chosen
// folder otherwise.
Result<Json> pick_folder_command(const CommandCall& call, const CommandServices&) {
    auto folder = pick_folder(call.app);
    return folder ? Json(std::move(*folder)) : Json(nullptr);
}

Result<Json> install_update_command(const CommandCall& call, const CommandServices& services) {
    return updates::install_update(app_version(call.app), services.open_url, services.release_feed);
}

Result<Json> start_window_drag_command(const CommandCall& call, const CommandServices&) {
    auto window = framework::calling_window(call);
    if (!window)
        return std::unexpected(std::move(window.error()));
    return start_window_drag(*window);
}

// The window is looked up before "url" is read, so when both are bad the page sees the window's
// error. The caller is passed on because the studio module decides by it who may open the studio.
Result<Json> open_creation_studio_command(const CommandCall& call, const CommandServices&) {
    auto window = framework::calling_window(call);
    if (!window)
        return std::unexpected(std::move(window.error()));
    auto address = framework::required_arg<std::string>(call, "url");
    if (!address)
        return std::unexpected(std::move(address.error()));
    if (auto opened = studio::open_creation_studio(call.app, *window, *address); !opened)
        return std::unexpected(std::move(opened.error()));
    // Success carries no data, so the page receives JSON null.
    return nullptr;
}

Result<Json> close_creation_studio_command(const CommandCall& call, const CommandServices&) {
    auto window = framework::calling_window(call);
    if (!window)
        return std::unexpected(std::move(window.error()));
    if (auto closed = studio::close_creation_studio(call.app, *window); !closed)
        return std::unexpected(std::move(closed.error()));
    return nullptr;
}

// The ten dictation rows: the shared Dictation, then the module's body.
template <auto Body>
Result<Json> dictation_command(const CommandCall& call, const CommandServices&) {
    // Body is a template argument, not a runtime value, so each instantiation is a plain function
    // with the CommandBody signature and its address fits in the table. A lookup error returns
    // before Body is entered, which lets the bodies below take the state by reference without
    // checking it.
    auto dictation = framework::managed_state<vyx_stt::Dictation>(call);
    if (!dictation)
        return std::unexpected(std::move(dictation.error()));
    return Body(call, **dictation);
}

// These wrappers bear the same names as the module's functions, so the dictation:: prefix is
// needed to reach the latter. The parameter is called dictation too, but a name before :: is
// looked up among namespaces and types only, so the two don't clash.
Result<Json> get_dictation_status(const CommandCall&, vyx_stt::Dictation& dictation) {
    return dictation::get_dictation_status(dictation);
}
Result<Json> dictation_level(const CommandCall&, vyx_stt::Dictation& dictation) {
    return dictation::dictation_level(dictation);
}
Result<Json> cancel_dictation(const CommandCall&, vyx_stt::Dictation& dictation) {
    return dictation::cancel_dictation(dictation);
}
Result<Json> delete_dictation_model(const CommandCall&, vyx_stt::Dictation& dictation) {
    return dictation::delete_dictation_model(dictation);
}
Result<Json> mark_dictation_test_passed(const CommandCall&, vyx_stt::Dictation& dictation) {
    return dictation::mark_dictation_test_passed(dictation);
}
Result<Json> cancel_dictation_model_download(const CommandCall&, vyx_stt::Dictation& dictation) {
    return dictation::cancel_dictation_model_download(dictation);
}
Result<Json> start_dictation(const CommandCall&, vyx_stt::Dictation& dictation) {
    // The check is a callable, used twice: run here for the gate, so that an unsupported device is
    // refused before any job begins, and then handed to the job itself.
    const auto& check = dictation::device_compatibility_check();
    if (auto gate = dictation::start_dictation_gate(check()); !gate)
        return std::unexpected(std::move(gate.error()));
    return dictation::run_blocking_job(
        "start_dictation", [&] { return dictation::start_dictation_job(dictation, check); });
}
Result<Json> stop_dictation(const CommandCall&, vyx_stt::Dictation& dictation) {
    return dictation::run_blocking_job("stop_dictation",
                                       [&] { return dictation::stop_dictation_job(dictation); });
}
Result<Json> download_dictation_model(const CommandCall& call, vyx_stt::Dictation& dictation) {
    const framework::AppHandle& app = call.app;
    // The emitter holds its own copy of the app handle, so it doesn't depend on the call. The job
    // below borrows the emitter by reference, so the job must be over when run_blocking_job
    // returns.
    dictation::EventEmitter emit = [app](std::string_view event, const Json& payload) {
        app.emit(event, payload);
    };
    return dictation::run_blocking_job("download_dictation_model", [&] {
        return dictation::download_dictation_model_job(dictation, emit);
    });
}
Result<Json> verify_dictation_model(const CommandCall&, vyx_stt::Dictation& dictation) {
    return dictation::run_blocking_job(
        "verify_dictation_model", [&] { return dictation::verify_dictation_model_job(dictation); });
}

// Arguments are read and checked as a whole first; sign_in from the services is reached only with
// a complete set.
Result<Json> account_authenticate_command(const CommandCall& call,
                                          const CommandServices& services) {
    auto args = account_auth::account_auth_args(call);
    if (!args)
        return std::unexpected(std::move(args.error()));
    return account_auth::account_authenticate(*args, services.sign_in);
}

// The running version is taken from the app at call time and compared against the feed held in the
// services, which is how tests can point the lookup elsewhere.
Result<Json> check_for_update_command(const CommandCall& call, const CommandServices& services) {
    return updates::check_for_update(app_version(call.app), services.release_feed);
}

Result<Json> download_update_command(const CommandCall&, const CommandServices&) {
    return updates::download_update();
}

Result<Json> clear_pending_update_command(const CommandCall&, const CommandServices&) {
    return updates::clear_pending_update();
}

// Sorted by name length, the key of the first step of the match.
constexpr auto COMMANDS = std::to_array<CommandRow>({
    {"app_version", CommandRun::sync, &app_version_command},
    {"pick_folder", CommandRun::task, &pick_folder_command},
    {"get_autostart", CommandRun::sync, &get_autostart_command},
    {"set_autostart", CommandRun::sync, &set_autostart_command},
    {"get_keep_awake", CommandRun::sync, &get_keep_awake_command},
    {"set_keep_awake", CommandRun::sync, &set_keep_awake_command},
    {"stop_dictation", CommandRun::blocking, &dictation_command<stop_dictation>},
    {"install_update", CommandRun::task, &install_update_command},
    {"download_update", CommandRun::task, &download_update_command},
    {"dictation_level", CommandRun::sync, &dictation_command<dictation_level>},
    {"start_dictation", CommandRun::blocking, &dictation_command<start_dictation>},
    {"check_for_update", CommandRun::task, &check_for_update_command},
    {"cancel_dictation", CommandRun::sync, &dictation_command<cancel_dictation>},
    {"start_window_drag", CommandRun::sync, &start_window_drag_command},
    {"get_dictation_status", CommandRun::sync, &dictation_command<get_dictation_status>},
    {"account_authenticate", CommandRun::blocking, &account_authenticate_command},
    {"clear_pending_update", CommandRun::sync, &clear_pending_update_command},
    {"open_creation_studio", CommandRun::task, &open_creation_studio_command},
    {"close_creation_studio", CommandRun::sync, &close_creation_studio_command},
    {"delete_dictation_model", CommandRun::sync, &dictation_command<delete_dictation_model>},
    {"verify_dictation_model", CommandRun::blocking, &dictation_command<verify_dictation_model>},
    {"download_dictation_model", CommandRun::blocking,
     &dictation_command<download_dictation_model>},
    {"mark_dictation_test_passed", CommandRun::sync,
     &dictation_command<mark_dictation_test_passed>},
    {"cancel_dictation_model_download", CommandRun::sync,
     &dictation_command<cancel_dictation_model_download>},
});

// find_command does a binary search on the length, which gives wrong answers on an unsorted table,
// so a row added in the wrong place stops the build. Rows of equal length may stand in any order:
// get_keep_awake, set_keep_awake, stop_dictation and install_update all have 14 characters. Names
// are not compared here, so a duplicate would pass and the earlier row would win.
static_assert(std::ranges::is_sorted(COMMANDS, {}, [](const CommandRow& row) {
    return row.name.size();
}));

// Errors a body returns travel inside its Result through respond; an exception derived from
// std::exception becomes a rejection with its text. Catching it here matters because the body may
// be running on a runtime thread, far from the caller of invoke_handler.
void answer(const CommandCall& call, const CommandRow& row, const CommandServices& services) {
    try {
        call.responder.respond(row.body(call, services));
    } catch (const std::exception& error) {
        call.responder.reject(error.what());
    }
}

}  // namespace

const CommandRow* find_command(std::string_view name) {
    // Narrows the table to the rows of the same length. For "set_autostart" (13 characters) that
    // leaves get_autostart and set_autostart, and the byte comparison picks the second. An empty
    // name matches no row's length, so the range is empty and the result is null.
    auto same_length = std::ranges::equal_range(
        COMMANDS, name.size(), {}, [](const CommandRow& row) { return row.name.size(); });
    // Comparing name.size() bytes stays within both strings because the range holds only rows of
    // exactly that length. The match is case-sensitive.
    for (const CommandRow& row : same_length)
        if (std::memcmp(row.name.data(), name.data(), name.size()) == 0)
            return &row;
    return nullptr;
}

bool invoke_handler(CommandCall& call, const std::shared_ptr<const CommandServices>& services) {
    // The row lives in the constant table, so the pointer stays valid for a task that runs after
    // this function has returned.
    const CommandRow* row = find_command(call.name);
    if (row == nullptr)
        return false;
    if (row->run == CommandRun::sync) {
        answer(call, *row, *services);
        return true;
    }
    // Must come before the move below: call.app is part of the call, and reading it afterwards
    // would use a moved-from object.
    framework::Runtime& runtime = call.app.runtime();
    // The task owns the call and a share of the services, since the caller's references may be
    // gone when it runs. From here on the caller's call is emptied and only the task may answer
    // it.
    auto task = [row, services, call = std::move(call)]() { answer(call, *row, *services); };
    if (row->run == CommandRun::task)
        runtime.spawn(std::move(task));
    else
        runtime.spawn_blocking(std::move(task));
    // True means the call was taken over, not that the command succeeded; a task may not even have
    // started yet.
    return true;
}

// The services are moved once into a shared constant object. Tasks keep their own share, so they
// can outlive the handler, and as several threads may read it at once it must stay unmodified.
framework::InvokeHandler make_invoke_handler(CommandServices services) {
    auto shared = std::make_shared<const CommandServices>(std::move(services));
    return [shared](CommandCall& call) { return invoke_handler(call, shared); };
}

}  // namespace shell
