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

std::string with_connection_line(std::string_view text) {
    // Behind the new line the mark would be a stray character that no TOML
    // reader accepts.
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    const std::size_t mark = text.starts_with(BYTE_ORDER_MARK) ? BYTE_ORDER_MARK.size() : 0;
    std::string migrated(text.substr(0, mark));
    migrated += CONNECTION_LINE;
    migrated += text.substr(mark);
    return migrated;
}

}  // namespace shell
