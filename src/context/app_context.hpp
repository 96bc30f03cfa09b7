#pragma once

#include "context/asset_table.hpp"
#include "framework/context.hpp"

namespace context {

inline constexpr std::string_view PRODUCT_NAME = "Brimly Tessaro";
inline constexpr std::string_view BUNDLE_IDENTIFIER = "com.lumora.brimly.tessaro";
inline constexpr std::string_view APP_DESCRIPTION = "Brimly Tessaro desktop application";
inline constexpr std::string_view PACKAGE_NAME = "taskhand-desktop";
// The front end's development server; only development builds load it.
inline constexpr std::string_view DEV_URL = "http://localhost:1420/";

// The fixed description of the application that the framework is built from: identity,
// page policy, command grants, local content, window icon and page-API scripts. Takes
// the asset table over. Everything else is a constant of the build, so a failure here is
// a bug: it throws std::logic_error, meant to end the context thread abnormally.
[[nodiscard]] framework::AppContext build_app_context(AssetTable assets);

}  // namespace context
