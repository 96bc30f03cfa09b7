/*
 * Reacts to run, menu and relaunch events by ending the child processes or bringing up the main
 * window. The children are reached through the states that setup registers with the application,
 * and a state or window that does not exist is passed over.
 */
#include "desktop/lifecycle.hpp"

#include "agent_server/sidecar.hpp"
#include "desktop/keep_awake.hpp"

namespace shell {
namespace {

// Takes the child out under the state's own lock and lets it go.
template <typename State>
void end_child_of(const framework::AppHandle& app) {
    auto state = app.try_state<State>();
    if (!state)
        return;
    // take() empties the state, so a second exit event finds no child and nothing is released
    // twice.
    if (auto child = state->take())
        util::release_child(std::move(*child));
}

}  // namespace

void handle_run_event(const framework::AppHandle& app, const framework::RunEvent& event) {
    switch (event.kind) {
        // Both exit events lead here, so the children are ended whichever arrives first.
        case framework::RunEventKind::exit_requested:
        case framework::RunEventKind::exit:
            end_children(app);
            return;
        case framework::RunEventKind::reopen:
            show_main_window(app);
            return;
        case framework::RunEventKind::ready:
            return;
    }
}

void end_children(const framework::AppHandle& app) {
    end_child_of<SidecarState>(app);
    end_child_of<KeepAwakeState>(app);
}

void show_main_window(const framework::AppHandle& app) {
    auto window = app.get_window(MAIN_WINDOW_LABEL);
    if (!window)
        return;
    (void)window->unminimize();
    (void)window->show();
    (void)window->set_focus();
}

void handle_menu_event(const framework::AppHandle& app, const framework::MenuEvent& event) {
    // These ids must match the ones tray_options gives its menu items; an unknown id does nothing.
    if (event.id == "open") {
        show_main_window(app);
    } else if (event.id == "settings") {
        // Comes before the script, so the settings open in a window that has been brought up.
        show_main_window(app);
        if (auto window = app.get_window(MAIN_WINDOW_LABEL))
            (void)window->eval(std::string(OPEN_SETTINGS_SCRIPT));
    } else if (event.id == "quit") {
        app.exit(QUIT_EXIT_CODE);
    }
}

void on_second_instance(const framework::AppHandle& app,
                        const std::vector<std::string>&,
                        const std::string&) {
    show_main_window(app);
}

}  // namespace shell
