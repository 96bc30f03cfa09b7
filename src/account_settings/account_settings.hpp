#pragma once

// config.toml in the state directory: the cloud account settings the agent
// server reads. The shell only creates the default file and brings an earlier
// release's unchanged default up to date; every other file is left alone.
// Not thread-safe against itself; other processes may write the file at any time.

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view DEFAULT_CLOUD_CLIENT_ID = "Qm7tLr2VxKp9ZcYe4NsHd8GuAf3JwBo6";
inline constexpr std::string_view DATABASE_CONNECTION = "Username-Password-Authentication";
inline constexpr std::string_view CONNECTION_LINE =
    "cloud_database_connection = \"Username-Password-Authentication\"\n";

struct AccountSettingsDefaults {
    std::string cloud_base_url;
    std::string cloud_auth_domain;
    std::string cloud_client_id;
};

// The values this build writes (the cloud origin and tenant are build settings).
[[nodiscard]] AccountSettingsDefaults built_in_account_settings();

[[nodiscard]] std::string default_config_text(const AccountSettingsDefaults& defaults);

// Creates or migrates <directory>/config.toml. A file left alone on purpose is
// success; the error is the description for the report line. Launches over one
// directory take turns through a lock on it; the temporary files of launches
// that died are removed first.
[[nodiscard]] std::expected<void, std::string> prepare_config_file(
    const std::string& directory,
    const AccountSettingsDefaults& defaults);

// Points where a test steps in: a crash between creating a file and writing it,
// another writer just before the file is read the second time, how long to
// wait for a launch that holds the state directory's lock, and stand-ins for
// the no-replace rename and the hard link (0, or -1 with errno; empty: the
// system's own).
struct ConfigFileHooks {
    std::function<void()> after_create;
    std::function<void()> before_recheck;
    std::optional<std::chrono::milliseconds> lock_wait;
    int (*rename_no_replace)(const char* from, const char* to) = nullptr;
    int (*hard_link)(const char* from, const char* to) = nullptr;
};

[[nodiscard]] std::expected<void, std::string> prepare_config_file_for_testing(
    const std::string& directory,
    const AccountSettingsDefaults& defaults,
    const ConfigFileHooks& hooks);

// Start-up's step: the state directory and the built-in values; a failure is
// reported as one line on standard error and never stops start-up.
void prepare_account_settings();

}  // namespace shell
