/*
 * Keeps the page listeners in one list and builds the script text that delivers an event to them.
 * Every method holds the same mutex, so ids stay distinct and the list can't change while scripts
 * are being built. Nothing is run here: the caller receives the text by webview label.
 */
#include "core/event_hub.hpp"

#include <algorithm>

#include "framework/events.hpp"

namespace framework::detail {

std::uint64_t EventHub::listen(std::string_view webview,
                               std::string_view event,
                               std::uint64_t handler) {
    std::lock_guard lock(m_mutex);
    const std::uint64_t id = m_next_id++;
    m_listeners.push_back({id, std::string(webview), std::string(event), handler});
    return id;
}

void EventHub::unlisten(std::string_view webview,
                        std::string_view event,
                        std::uint64_t listener_id) {
    std::lock_guard lock(m_mutex);
    // Id, webview and event must all match, so one webview can't remove another's listener by
    // guessing its id.
    std::erase_if(m_listeners, [&](const Listener& l) {
        return l.id == listener_id && l.webview == webview && l.event == event;
    });
}

void EventHub::forget_webview(std::string_view webview) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [&](const Listener& l) { return l.webview == webview; });
}

std::map<std::string, std::string> EventHub::delivery_scripts(
    std::string_view event,
    const Json& payload,
    std::optional<std::string_view> target) const {
    std::map<std::string, std::string> scripts;
    std::lock_guard lock(m_mutex);
    for (const Listener& listener : m_listeners) {
        if (listener.event != event || (target && listener.webview != *target))
            continue;
        // The first match creates the webview's entry and later ones append to it, so two
        // listeners in one webview give one script with two statements, in the order they were
        // registered.
        scripts[listener.webview] +=
            event_dispatch_statement(listener.handler, event, listener.id, payload);
    }
    return scripts;
}

}  // namespace framework::detail
