// The framework's own commands: page events, window operations and the
// application's identity.

#include "core/app_core.hpp"
#include "core/builtin/common.hpp"
#include "framework/events.hpp"
#include "framework/extract.hpp"

namespace framework::detail {

namespace {

// Registers one command in the "window" group. Its handler finds the window with target_window,
// applies op to it and answers with the outcome. The inner lambda captures op by value because op
// is a parameter that ends with this call, while the handler runs later.
template <typename Op>
void add_window_command(CommandRegistry& registry, std::string_view name, Op op) {
    registry.add("window", name, answering([op](const CommandCall& call) -> Result<Json> {
                     auto window = target_window(call);
                     // A bad or unresolvable window ends the command here, so op is not run and
                     // the caller gets the lookup error.
                     if (!window)
                         return fail(std::move(window.error()));
                     // The operations passed in may return different types. to_json brings each to
                     // the Result<Json> the handler must return, which lets one template serve
                     // both actions and queries.
                     return to_json(op(*window));
                 }));
}

// Accepts the target in two forms: the string "main" and the object {"label": "main"} both give
// main. Other fields of the object are ignored. Any other shape, such as a number or an object
// whose label is not a string, fails with a type mismatch text that names the argument and the
// command.
Result<std::string> emit_target(const CommandCall& call) {
    auto target = required_arg<Json>(call, "target");
    if (!target)
        return fail(std::move(target.error()));
    if (target->is_string())
        return target->get<std::string>();
    // The contains test has to come first: operator[] on a mutable Json object inserts a null
    // entry for a missing key.
    if (target->is_object() && target->contains("label") && (*target)["label"].is_string())
        return (*target)["label"].get<std::string>();
    return fail(
        detail::invalid_args_text(call, "target", type_mismatch_text(*target, "a webview label")));
}

// Reads the required "event" argument and checks its characters. All four event commands go
// through here, so a name that can't be emitted can't be listened to either.
Result<std::string> event_name(const CommandCall& call) {
    auto event = required_arg<std::string>(call, "event");
    if (!event)
        return event;
    if (auto valid = validate_event_name(*event); !valid)
        return fail(std::move(valid.error()));
    return event;
}

// Falls back to JSON null when no payload was given or reading it failed, so an emit is not
// refused because of its payload. The value is a Result around an optional, hence the two tests
// and the double dereference.
Json event_payload(const CommandCall& call) {
    auto payload = optional_arg<Json>(call, "payload");
    return payload && *payload ? **payload : Json(nullptr);
}

void register_event_commands(CommandRegistry& registry) {
    registry.add(
        "event", "listen", answering([](const CommandCall& call) -> Result<Json> {
            auto event = event_name(call);
            if (!event)
                return fail(std::move(event.error()));
            auto handler = required_arg<std::uint64_t>(call, "handler");
            if (!handler)
                return fail(std::move(handler.error()));
            // The listener is stored under the label of the webview that made the call, not one
            // taken from the arguments. The returned id is what the page later passes to unlisten
            // as "eventId".
            return Json(call.app.core()->events().listen(call.webview_label, *event, *handler));
        }));
    registry.add("event", "unlisten", answering([](const CommandCall& call) -> Result<Json> {
                     auto event = event_name(call);
                     if (!event)
                         return fail(std::move(event.error()));
                     auto id = required_arg<std::uint64_t>(call, "eventId");
                     if (!id)
                         return fail(std::move(id.error()));
                     // Nothing is reported back by the hub, so an id that matches no listener of
                     // this webview is also answered with null.
                     call.app.core()->events().unlisten(call.webview_label, *event, *id);
                     return Json(nullptr);
                 }));
    registry.add("event", "emit", answering([](const CommandCall& call) -> Result<Json> {
                     auto event = event_name(call);
                     if (!event)
                         return fail(std::move(event.error()));
                     call.app.emit(*event, event_payload(call));
                     return Json(nullptr);
                 }));
    registry.add("event", "emit_to", answering([](const CommandCall& call) -> Result<Json> {
                     // The target is read before the event, so a call with both wrong reports the
                     // target's error.
                     auto target = emit_target(call);
                     if (!target)
                         return fail(std::move(target.error()));
                     auto event = event_name(call);
                     if (!event)
                         return fail(std::move(event.error()));
                     call.app.emit_to(*target, *event, event_payload(call));
                     return Json(nullptr);
                 }));
}

void register_window_commands(CommandRegistry& registry) {
    add_window_command(registry, "show", [](const Window& w) { return w.show(); });
    add_window_command(registry, "hide", [](const Window& w) { return w.hide(); });
    add_window_command(registry, "minimize", [](const Window& w) { return w.minimize(); });
    add_window_command(registry, "unminimize", [](const Window& w) { return w.unminimize(); });
    add_window_command(registry, "maximize", [](const Window& w) { return w.maximize(); });
    add_window_command(registry, "unmaximize", [](const Window& w) { return w.unmaximize(); });
    add_window_command(registry, "toggle_maximize",
                       [](const Window& w) { return w.toggle_maximize(); });
    // A second command name for the same operation as toggle_maximize. The two lambdas are
    // separate, so a change in behavior must be made in both.
    add_window_command(registry, "internal_toggle_maximize",
                       [](const Window& w) { return w.toggle_maximize(); });
    add_window_command(registry, "close", [](const Window& w) { return w.close(); });
    add_window_command(registry, "set_focus", [](const Window& w) { return w.set_focus(); });
    add_window_command(registry, "start_dragging",
                       [](const Window& w) { return w.start_dragging(); });
    add_window_command(registry, "is_maximized", [](const Window& w) { return w.is_maximized(); });
    add_window_command(registry, "is_minimized", [](const Window& w) { return w.is_minimized(); });
    add_window_command(registry, "is_visible", [](const Window& w) { return w.is_visible(); });
    add_window_command(registry, "is_focused", [](const Window& w) { return w.is_focused(); });
    add_window_command(registry, "title", [](const Window& w) { return w.title(); });
}

void register_app_commands(CommandRegistry& registry) {
    registry.add("app", "version", answering([](const CommandCall& call) -> Result<Json> {
                     return Json(call.app.context().package.version.to_string());
                 }));
    registry.add("app", "name", answering([](const CommandCall& call) -> Result<Json> {
                     return Json(call.app.context().package.name);
                 }));
    registry.add("app", "identifier", answering([](const CommandCall& call) -> Result<Json> {
                     return Json(call.app.context().config.identifier);
                 }));
    registry.add("app", "framework_version", answering([](const CommandCall&) -> Result<Json> {
                     return Json(std::string(FRAMEWORK_VERSION));
                 }));
}

}  // namespace

// Chooses the window a command acts on: the one named by the optional "label" argument, or else
// the caller's own. A label that can't be read is an error and does not fall back, so a malformed
// argument can't act on the calling window by accident.
Result<Window> target_window(const CommandCall& call) {
    auto label = optional_arg<std::string>(call, "label");
    if (!label)
        return fail(std::move(label.error()));
    // This tests whether a label was given, not whether it has text. An empty string counts as
    // given and does not select the calling window.
    if (!*label)
        return calling_window(call);
    // The first star opens the Result and the second the optional. The label is used as given,
    // with no lookup at this point.
    return Window(call.app.core(), std::move(**label));
}

// Fills the registry with every built-in group. A new group needs its own call here, or its
// commands are not registered by this function.
void register_builtin_commands(CommandRegistry& registry) {
    register_event_commands(registry);
    register_window_commands(registry);
    register_app_commands(registry);
    register_window_query_commands(registry);
    register_webview_commands(registry);
    register_app_extra_commands(registry);
    register_path_commands(registry);
    register_resource_commands(registry);
}

}  // namespace framework::detail
