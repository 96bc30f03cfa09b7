// libFuzzer target for config.toml texts through the start-up migration: the text is written
// as the file, the file is prepared, and then it holds either the same text or, exactly when
// the text is an earlier release's untouched default, the connection line in front of it; a
// migrated file still reads as TOML with the same values, and preparing it again changes nothing.

#include <fcntl.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "account_settings/account_settings.hpp"
#include "account_settings/account_settings_migration.hpp"

namespace {

std::filesystem::path g_dir;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::optional<toml::table> parsed(std::string_view text) {
    try {
        return toml::parse(text);
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory-backed when it can be: the migration syncs what it writes.
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/config-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    g_dir = pattern;
    std::atexit([] { std::filesystem::remove_all(g_dir); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto defaults = shell::built_in_account_settings();
    const auto config = g_dir / "config.toml";
    write_file(config, text);

    const bool migrates = shell::needs_connection_migration(text, defaults);
    (void)shell::prepare_config_file(g_dir.string(), defaults);
    const std::string after = read_file(config);
    if (!migrates) {
        if (after != text)
            __builtin_trap();
        return 0;
    }
    // The old text unchanged behind the connection line (a byte order mark stays first).
    if (after != shell::with_connection_line(text))
        __builtin_trap();

    // The agent server must still read every value, with the connection added.
    const auto before_table = parsed(text);
    auto after_table = parsed(after);
    if (!before_table || !after_table || shell::needs_connection_migration(after, defaults))
        __builtin_trap();
    if (after_table->erase("cloud_database_connection") != 1 || *after_table != *before_table)
        __builtin_trap();

    (void)shell::prepare_config_file(g_dir.string(), defaults);
    if (read_file(config) != after)
        __builtin_trap();
    return 0;
}
