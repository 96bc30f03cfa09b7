/*
 * Decides whether settings text is an unmigrated default, by parsing it as TOML and comparing two
 * top-level strings, so spacing, comments and other keys do not affect the answer.
 */
#include "account_settings/account_settings_migration.hpp"

#include <toml++/toml.h>

namespace shell {
namespace {

bool holds_string(const toml::table& document, std::string_view key, std::string_view expected) {
    // A value of another type, such as an integer, gives null and counts as a mismatch.
    const auto* value = document.get_as<std::string>(key);
    return value != nullptr && value->get() == expected;
}

}  // namespace

bool needs_connection_migration(std::string_view text, const AccountSettingsDefaults& defaults) {
    toml::table document;
    try {
        document = toml::parse(text);
    } catch (const toml::parse_error&) {
        return false;
    }
    return holds_string(document, "cloud_client_id", defaults.cloud_client_id) &&
           holds_string(document, "cloud_base_url", defaults.cloud_base_url) &&
           !document.contains("cloud_database_connection");
}

}  // namespace shell
