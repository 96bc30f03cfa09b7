// Window queries: geometry, traits, theme, monitors and the pointer.

#include "core/builtin/common.hpp"

namespace framework::detail {

// Answers a page's read-only questions about windows, monitors and the pointer. Most window
// queries are registered through add_query, which finds the target window, runs a small operation
// on its backend object and converts the value to JSON; the geometry and trait helpers only fix
// which value is read. Monitor and pointer queries post to the backend themselves and then choose
// from what it returns. The to_json forms here give these values the field names the page sees.
Json to_json(const PhysicalPosition& position) {
    return Json{{"x", position.x}, {"y", position.y}};
}

Json to_json(const PhysicalSize& size) {
    return Json{{"width", size.width}, {"height", size.height}};
}

// A monitor without a name gets an explicit null, so the field is present either way. The work
// area is nested with its own position and size, separate from the full bounds.
Json to_json(const MonitorInfo& monitor) {
    return Json{{"name", monitor.name ? Json(*monitor.name) : Json(nullptr)},
                {"size", to_json(monitor.bounds.size)},
                {"position", to_json(monitor.bounds.position)},
                {"workArea",
                 {{"position", to_json(monitor.work_area.position)},
                  {"size", to_json(monitor.work_area.size)}}},
                {"scaleFactor", monitor.scale_factor}};
}

// Registers a name that answers null instead of leaving it unknown, so a page that calls it on
// this platform gets a result and not an error.
void add_unsupported(CommandRegistry& registry, std::string_view plugin, std::string_view name) {
    registry.add(plugin, name,
                 answering([](const CommandCall&) -> Result<Json> { return Json(nullptr); }));
}

namespace {

// The monitor holding the point, else nothing.
const MonitorInfo* monitor_at(const std::vector<MonitorInfo>& monitors, double x, double y) {
    // The first match wins, so with overlapping monitors, as when mirrored, the order of the list
    // decides. The pointer goes into the caller's vector and is valid only as long as that vector
    // lives.
    for (const MonitorInfo& monitor : monitors)
        if (monitor.bounds.contains(x, y))
            return &monitor;
    return nullptr;
}

Json monitor_or_null(const MonitorInfo* monitor) {
    return monitor ? to_json(*monitor) : Json(nullptr);
}

// Asks the backend anew on each call and keeps no copy, so a monitor plugged in or removed shows
// in the next answer.
Result<std::vector<MonitorInfo>> monitors(const CommandCall& call) {
    auto& core = call.app.core();
    auto outcome = post_and_wait(core->backend(), [&] { return core->backend().monitors(); });
    if (!outcome)
        return fail(std::move(outcome.error()));
    return std::move(*outcome);
}

// A query of the target window's backend object, answered as JSON.
template <typename T, typename Op, typename Convert>
void add_query(CommandRegistry& registry, std::string_view name, Op op, Convert convert) {
    // The operation and the conversion are copied into the handler, which outlives this call. Only
    // the operation touches the backend window; the conversion works on the value it returned.
    registry.add("window", name, answering([op, convert](const CommandCall& call) -> Result<Json> {
                     auto window = target_window(call);
                     if (!window)
                         return fail(std::move(window.error()));
                     auto value = on_backend_window<T>(call, window->label(), op);
                     if (!value)
                         return fail(std::move(value.error()));
                     return convert(*value);
                 }));
}

// Taking a plain function pointer means that the lambdas passed in can't capture anything; they
// just pick a part of the geometry.
void add_geometry_query(CommandRegistry& registry,
                        std::string_view name,
                        Json (*pick)(const WindowGeometry&)) {
    add_query<WindowGeometry>(
        registry, name, [](BackendWindow& w) { return w.geometry(); }, pick);
}

void add_trait_query(CommandRegistry& registry, std::string_view name, bool WindowTraits::*trait) {
    // One operation fetches all the traits and the member pointer picks one, so a new yes-or-no
    // query needs a single line below. The pointer is captured by value because the parameter is
    // gone when the query runs.
    add_query<WindowTraits>(
        registry, name, [](BackendWindow& w) { return w.traits(); },
        [trait](const WindowTraits& traits) { return Json(traits.*trait); });
}

}  // namespace

void register_window_query_commands(CommandRegistry& registry) {
    // Inner values describe the client area, outer ones the window with its frame.
    add_geometry_query(registry, "inner_size",
                       [](const WindowGeometry& g) { return to_json(g.inner.size); });
    add_geometry_query(registry, "outer_size",
                       [](const WindowGeometry& g) { return to_json(g.outer.size); });
    add_geometry_query(registry, "inner_position",
                       [](const WindowGeometry& g) { return to_json(g.inner.position); });
    add_geometry_query(registry, "outer_position",
                       [](const WindowGeometry& g) { return to_json(g.outer.position); });
    add_geometry_query(registry, "scale_factor",
                       [](const WindowGeometry& g) { return Json(g.scale_factor); });

    // The names on the left are what the page calls; the members on the right must be bool fields
    // of WindowTraits.
    add_trait_query(registry, "is_fullscreen", &WindowTraits::fullscreen);
    add_trait_query(registry, "is_decorated", &WindowTraits::decorated);
    add_trait_query(registry, "is_resizable", &WindowTraits::resizable);
    add_trait_query(registry, "is_maximizable", &WindowTraits::maximizable);
    add_trait_query(registry, "is_minimizable", &WindowTraits::minimizable);
    add_trait_query(registry, "is_closable", &WindowTraits::closable);
    add_trait_query(registry, "is_enabled", &WindowTraits::enabled);
    add_trait_query(registry, "is_always_on_top", &WindowTraits::always_on_top);

    // Whatever isn't dark is reported as "light", so the page gets one of two words.
    add_query<Theme>(
        registry, "theme", [](BackendWindow& w) { return w.theme(); },
        [](Theme theme) { return Json(theme == Theme::dark ? "dark" : "light"); });

    registry.add("window", "get_all_windows",
                 answering([](const CommandCall& call) -> Result<Json> {
                     // A plain list of labels, unlike get_all_webviews, which answers with
                     // objects.
                     return Json(call.app.window_labels());
                 }));

    registry.add("window", "available_monitors",
                 answering([](const CommandCall& call) -> Result<Json> {
                     auto all = monitors(call);
                     if (!all)
                         return fail(std::move(all.error()));
                     // Started as an array so that having no monitors gives an empty list and not
                     // null.
                     Json list = Json::array();
                     for (const MonitorInfo& monitor : *all)
                         list.push_back(to_json(monitor));
                     return list;
                 }));
    registry.add("window", "primary_monitor",
                 answering([](const CommandCall& call) -> Result<Json> {
                     auto all = monitors(call);
                     if (!all)
                         return fail(std::move(all.error()));
                     for (const MonitorInfo& monitor : *all)
                         if (monitor.primary)
                             return to_json(monitor);
                     // Reached when no monitor is marked primary. The first one stands in, and
                     // null is left for an empty list, where front() must not be called.
                     return monitor_or_null(all->empty() ? nullptr : &all->front());
                 }));
    registry.add("window", "monitor_from_point",
                 answering([](const CommandCall& call) -> Result<Json> {
                     auto x = required_arg<double>(call, "x");
                     if (!x)
                         return fail(std::move(x.error()));
                     auto y = required_arg<double>(call, "y");
                     if (!y)
                         return fail(std::move(y.error()));
                     // The monitors are fetched after both coordinates have been read, so a bad
                     // argument costs no trip to the backend.
                     auto all = monitors(call);
                     if (!all)
                         return fail(std::move(all.error()));
                     // A point outside all monitors, for example in a gap between two of unequal
                     // height, answers null.
                     return monitor_or_null(monitor_at(*all, *x, *y));
                 }));
    // The monitor under the window's centre.
    registry.add(
        "window", "current_monitor", answering([](const CommandCall& call) -> Result<Json> {
            auto window = target_window(call);
            if (!window)
                return fail(std::move(window.error()));
            // The geometry is needed before the monitors can be searched; if the window can't be
            // asked, the command ends here.
            auto geometry = on_backend_window<WindowGeometry>(
                call, window->label(), [](BackendWindow& w) { return w.geometry(); });
            if (!geometry)
                return fail(std::move(geometry.error()));
            auto all = monitors(call);
            if (!all)
                return fail(std::move(all.error()));
            const PhysicalRect& outer = geometry->outer;
            // Dividing by 2.0 keeps the half pixel: at x 100 and width 301 the centre is 250.5. A
            // window whose centre lies off the monitors answers null, even if part of it is still
            // on one.
            return monitor_or_null(monitor_at(*all, outer.position.x + outer.size.width / 2.0,
                                              outer.position.y + outer.size.height / 2.0));
        }));
    registry.add(
        "window", "cursor_position", answering([](const CommandCall& call) -> Result<Json> {
            auto& core = call.app.core();
            // As when making a tray, the outer result covers reaching the backend and the inner
            // one the query itself. Both are checked before the position is unwrapped twice.
            auto position =
                post_and_wait(core->backend(), [&] { return core->backend().cursor_position(); });
            if (!position)
                return fail(std::move(position.error()));
            if (!*position)
                return fail(std::move(position->error()));
            return to_json(**position);
        }));

    // Mobile-only names: no meaning here.
    add_unsupported(registry, "window", "activity_name");
    // Answers null through the shared helper, without looking at the target window.
    add_unsupported(registry, "window", "scene_identifier");
}

}  // namespace framework::detail
