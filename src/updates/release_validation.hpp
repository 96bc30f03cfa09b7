#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "updates/update_info.hpp"

namespace updates {

// Where release links must point: the vendor's host (without "www.") and a
// path prefix beginning with "/".
struct ReleasePageBase {
    std::string host;
    std::string path_prefix;
};

// The build's own release page base.
[[nodiscard]] const ReleasePageBase& release_page_base();

inline constexpr size_t MAX_NOTES_BYTES = 16000;

// Nothing when the release is not newer, the release when it is strictly
// newer, or the user-facing reason it cannot be trusted.
using LookupResult = std::expected<std::optional<UpdateInfo>, std::string>;

// Reads the feed's document (an object with three string members, or an
// array of exactly three strings) and validates it.
[[nodiscard]] LookupResult parse(const nlohmann::json& value,
                                 std::string_view current_version,
                                 const ReleasePageBase& base = release_page_base());

[[nodiscard]] LookupResult validate_release(const UpdateInfo& info,
                                            std::string_view current_version,
                                            const ReleasePageBase& base = release_page_base());

}  // namespace updates
