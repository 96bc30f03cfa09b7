#pragma once

#include <cstddef>
#include <string_view>

namespace account_auth_native {

// Number of user-perceived characters (extended grapheme clusters) in a UTF-8
// text, counting no further than `limit + 1` so that long texts stay cheap.
[[nodiscard]] std::size_t count_graphemes_up_to(std::string_view utf8, std::size_t limit);

}  // namespace account_auth_native
