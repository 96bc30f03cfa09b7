#pragma once

// The page listeners of every webview and the scripts that deliver an event.
//
// Thread safety: every member may be called from any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/json.hpp"

namespace framework::detail {

class EventHub {
  public:
    // Returns the new listener's id.
    std::uint64_t listen(std::string_view webview, std::string_view event, std::uint64_t handler);
    void unlisten(std::string_view webview, std::string_view event, std::uint64_t listener_id);
    void forget_webview(std::string_view webview);

    // Webview label -> the script delivering `event` to its listeners; only
    // the webview `target` when given. Webviews without a listener are absent.
    [[nodiscard]] std::map<std::string, std::string> delivery_scripts(
        std::string_view event,
        const Json& payload,
        std::optional<std::string_view> target) const;

  private:
    struct Listener {
        std::uint64_t id;
        std::string webview;
        std::string event;
        std::uint64_t handler;
    };

    mutable std::mutex m_mutex;
    std::uint64_t m_next_id = 1;
    std::vector<Listener> m_listeners;
};

}  // namespace framework::detail
