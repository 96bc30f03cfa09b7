#pragma once

// Page events: what the page's event API sends and what the framework runs in
// the page to deliver an event.
//
// Commands (all granted per window like any plugin command):
//   "plugin:event|listen"   {"event": name, "handler": number} -> listener id (number)
//   "plugin:event|unlisten" {"event": name, "eventId": number} -> null
//   "plugin:event|emit"     {"event": name, "payload"?: any}   -> null, to every listener
//   "plugin:event|emit_to"  {"target": label or {"label": label}, "event": name,
//                            "payload"?: any}                   -> null
// Delivery: for each listener of the event in a webview the framework runs,
// in that webview's main frame,
//   EVENT_DISPATCH_FUNCTION(handler, {"event": name, "id": listener id, "payload": payload})
// (one statement per listener, in registration order). Listeners of a webview
// are forgotten when its page starts to load anew.
//
// Thread safety: the functions below are pure.

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/json.hpp"
#include "framework/result.hpp"

namespace framework {

inline constexpr std::string_view EVENT_DISPATCH_FUNCTION =
    "window.__BRIMLY_INTERNALS__.dispatchEvent";

// Event names hold only ASCII letters, digits, "-", "/", ":" and "_".
[[nodiscard]] Result<void> validate_event_name(std::string_view event);

// The statement that hands one event to one page handler. Characters that
// would end a script literal early are escaped.
[[nodiscard]] std::string event_dispatch_statement(std::uint64_t handler,
                                                   std::string_view event,
                                                   std::uint64_t listener_id,
                                                   const Json& payload);

}  // namespace framework
