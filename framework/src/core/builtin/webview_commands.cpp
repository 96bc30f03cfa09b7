// Webview queries. Each window holds one webview of its own label that fills
// its client area, so a webview's answers come from its window.

#include "core/builtin/common.hpp"

namespace framework::detail {

namespace {

// Answers a page's questions about webviews by asking the window of the same label.
// add_webview_command works out which label is meant and passes it to a body, which mostly goes
// through geometry_of to the backend window. Listing the webviews needs no label and reads the
// application's window labels directly.
template <typename Body>
void add_webview_command(CommandRegistry& registry, std::string_view name, Body body) {
    registry.add("webview", name, answering([body](const CommandCall& call) -> Result<Json> {
                     auto label = optional_arg<std::string>(call, "label");
                     if (!label)
                         return fail(std::move(label.error()));
                     // Without a label the page means itself, so the calling webview's own label
                     // is used.
                     return body(call, label->value_or(call.webview_label));
                 }));
}

Result<WindowGeometry> geometry_of(const CommandCall& call, const std::string& label) {
    return on_backend_window<WindowGeometry>(call, label,
                                             [](BackendWindow& w) { return w.geometry(); });
}

}  // namespace

void register_webview_commands(CommandRegistry& registry) {
    registry.add("webview", "get_all_webviews",
                 answering([](const CommandCall& call) -> Result<Json> {
                     Json list = Json::array();
                     // Both fields carry the same text, since a webview and its window share one
                     // label.
                     for (const std::string& label : call.app.window_labels())
                         list.push_back({{"label", label}, {"windowLabel", label}});
                     return list;
                 }));
    add_webview_command(registry, "webview_position",
                        [](const CommandCall& call, const std::string& label) -> Result<Json> {
                            // The geometry is fetched just to report an error for a window that
                            // can't be asked; its values don't enter the answer. The position is
                            // relative to the window, whose client area the webview fills, hence
                            // the default one.
                            auto geometry = geometry_of(call, label);
                            if (!geometry)
                                return fail(std::move(geometry.error()));
                            return to_json(PhysicalPosition{});
                        });
    add_webview_command(registry, "webview_size",
                        [](const CommandCall& call, const std::string& label) -> Result<Json> {
                            auto geometry = geometry_of(call, label);
                            if (!geometry)
                                return fail(std::move(geometry.error()));
                            // The inner size is the client area without the frame, and so the
                            // webview's size.
                            return to_json(geometry->inner.size);
                        });
    add_webview_command(registry, "internal_toggle_devtools",
                        [](const CommandCall& call, const std::string& label) -> Result<Json> {
                            // Nothing comes back but success or failure, so to_json gets the void
                            // result itself.
                            return to_json(on_backend_window<void>(
                                call, label, [](BackendWindow& w) { return w.toggle_devtools(); }));
                        });
}

}  // namespace framework::detail
