/*
 * Checks event names and writes the JavaScript statement that hands an event to one page listener.
 * The payload is wrapped with the event name and listener id, then escaped so that it can stand
 * inside a script.
 */
#include "framework/events.hpp"

#include <fmt/format.h>

namespace framework {

namespace {

bool is_event_name_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '/' || c == ':' || c == '_';
}

// JSON text that is also safe inside a script: U+2028 and U+2029 end a line
// in older engines, and "</" could end an enclosing script element.
std::string script_safe_json(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each separator is three bytes in UTF-8. Adding 2 here and 1 in the loop header skips all
        // of them.
        if (text.compare(i, 3, "\xE2\x80\xA8") == 0) {
            out += "\\u2028";
            i += 2;
        } else if (text.compare(i, 3, "\xE2\x80\xA9") == 0) {
            out += "\\u2029";
            i += 2;
        } else if (text[i] == '<') {
            // In JSON text '<' occurs only inside strings, where this escape reads back as the
            // same character.
            out += "\\u003c";
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

Result<void> validate_event_name(std::string_view event) {
    bool valid = !event.empty();
    for (char c : event)
        valid = valid && is_event_name_char(c);
    if (!valid)
        return fail("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
    return {};
}

std::string event_dispatch_statement(std::uint64_t handler,
                                     std::string_view event,
                                     std::uint64_t listener_id,
                                     const Json& payload) {
    Json message = Json::object();
    message["event"] = std::string(event);
    message["id"] = listener_id;
    message["payload"] = payload;
    // Handler 7, event "ready", id 3 and a null payload give the arguments
    // (7,{"event":"ready","id":3,"payload":null}).
    return fmt::format("{}({},{});", EVENT_DISPATCH_FUNCTION, handler, script_safe_json(message));
}

}  // namespace framework
