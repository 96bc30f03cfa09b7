#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace updates {

// One published release, exactly as the feed sent it. Only ever handed out
// after every release check has passed.
struct UpdateInfo {
    std::string version;
    std::string notes;
    std::string url;

    bool operator==(const UpdateInfo&) const = default;
};

// The page gets the three fields in this order, unchanged.
inline nlohmann::ordered_json to_json(const UpdateInfo& info) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["version"] = info.version;
    out["notes"] = info.notes;
    out["url"] = info.url;
    return out;
}

}  // namespace updates
