#pragma once

// The framework's page-API scripts, embedded at build time from framework/js.
// They define window.__BRIMLY__ (core invoke, event, window, ...) and its
// extension members. The application lists them in AppContext::global_api_scripts.
//
// Thread safety: constant data.

#include <array>
#include <string_view>

namespace framework {

[[nodiscard]] std::string_view core_api_script();       // window.__BRIMLY__
[[nodiscard]] std::string_view autostart_api_script();  // .autostart
[[nodiscard]] std::string_view dialog_api_script();     // .dialog
[[nodiscard]] std::string_view opener_api_script();     // .opener

// The four above in their order.
[[nodiscard]] std::array<std::string_view, 4> global_api_scripts();

}  // namespace framework
