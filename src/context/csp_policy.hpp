#pragma once

#include <string_view>

#include "framework/csp.hpp"

namespace context {

// The framework's command channel reached over http, beside the "ipc:" scheme.
inline constexpr std::string_view IPC_HTTP_ORIGIN = "http://ipc.localhost";

// The policy of every page served from the asset table. `cloud_origin` is the cloud
// service's origin (scheme and host, no trailing "/"); it is fixed when the program is
// built and does not follow config.toml.
[[nodiscard]] framework::CspPolicy app_csp_policy(std::string_view cloud_origin);

}  // namespace context
