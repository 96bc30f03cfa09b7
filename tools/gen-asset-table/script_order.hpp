#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// Orders the build's script files (URL paths) for the policy's hash list by the role the
// bundler gave each: plain script assets such as workers first, then lazily loaded
// chunks, then shared chunks, then entry bundles; within a role in the order the entries
// reach them; and every chunk after the chunks it imports. `manifest_json` is the
// bundler's build manifest (empty when there is none: then path order).
[[nodiscard]] std::expected<std::vector<std::string>, std::string> order_scripts(
    std::vector<std::string> script_paths,
    std::string_view manifest_json);

}  // namespace assetgen
