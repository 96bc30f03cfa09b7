#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// The bodies of a page's inline script elements (those without a src attribute), each
// exactly as it stands between the opening and the closing tag, in page order.
[[nodiscard]] std::vector<std::string> inline_script_bodies(std::string_view html);

}  // namespace assetgen
