#include "account_settings/account_settings.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "account_settings/account_settings_migration.hpp"
#include "startup/startup_state_dir.hpp"
#include "util/fd.hpp"
#include "util/file_io.hpp"
#include "util/utf8.hpp"
#include "util/uuid.hpp"

namespace shell {

AccountSettingsDefaults built_in_account_settings() {
    return {BRIMLY_CLOUD_ORIGIN, BRIMLY_AUTH_TENANT, std::string(DEFAULT_CLOUD_CLIENT_ID)};
}

std::string default_config_text(const AccountSettingsDefaults& defaults) {
    return fmt::format(
        "cloud_base_url = \"{0}\"\n"
        "cloud_auth_domain = \"{1}\"\n"
        "cloud_client_id = \"{2}\"\n"
        "cloud_audience = \"{0}\"\n"
        "{3}",
        defaults.cloud_base_url, defaults.cloud_auth_domain, defaults.cloud_client_id,
        CONNECTION_LINE);
}

namespace {

// A new file only, never through a symbolic link.
util::UniqueFd create_new_file(const std::string& path) {
    return util::UniqueFd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

// Writes everything and flushes it to stable storage; the descriptor is closed either way.
std::expected<void, std::string> write_synced(util::UniqueFd fd, std::string_view text) {
    if (auto written = util::write_all(fd.get(), text); !written) {
        return written;
    }
    if (::fsync(fd.get()) != 0) {
        return std::unexpected(util::os_error_text(errno));
    }
    return {};
}

std::expected<std::string, std::string> read_utf8(const std::string& path) {
    auto text = util::read_file(path);
    if (!text) {
        return text;
    }
    if (!util::is_valid_utf8(*text)) {
        return std::unexpected(std::string("stream did not contain valid UTF-8"));
    }
    return text;
}

// Writes the migrated text beside the file and moves it over the file, but only
// while the file still holds what was read.
std::expected<void, std::string> replace_if_unchanged(const std::string& directory,
                                                      const std::string& config_path,
                                                      std::string_view old_text,
                                                      std::string_view new_text,
                                                      const std::function<void()>& before_recheck) {
    auto uuid = util::random_uuid_v4();
    if (!uuid) {
        return std::unexpected(uuid.error());
    }
    const std::string temporary =
        util::join_path(directory, "config." + util::uuid_hyphenated(*uuid) + ".tmp");
    util::UniqueFd fd = create_new_file(temporary);
    if (!fd) {
        return std::unexpected(util::os_error_text(errno));
    }
    auto outcome = [&]() -> std::expected<void, std::string> {
        if (auto written = write_synced(std::move(fd), new_text); !written) {
            return written;
        }
        if (before_recheck) {
            before_recheck();
        }
        auto current = read_utf8(config_path);
        if (!current) {
            return std::unexpected(current.error());
        }
        if (*current != old_text) {
            // Another writer got there first; its file wins.
            return {};
        }
        if (::rename(temporary.c_str(), config_path.c_str()) != 0) {
            return std::unexpected(util::os_error_text(errno));
        }
        return {};
    }();
    ::unlink(temporary.c_str());
    return outcome;
}

std::expected<void, std::string> migrate_existing(const std::string& directory,
                                                  const std::string& config_path,
                                                  const AccountSettingsDefaults& defaults,
                                                  const std::function<void()>& before_recheck) {
    struct stat info {};
    if (::lstat(config_path.c_str(), &info) != 0) {
        return std::unexpected(util::os_error_text(errno));
    }
    if (S_ISLNK(info.st_mode)) {
        return {};
    }
    auto text = read_utf8(config_path);
    if (!text) {
        return std::unexpected(text.error());
    }
    if (!needs_connection_migration(*text, defaults)) {
        return {};
    }
    return replace_if_unchanged(directory, config_path, *text, std::string(CONNECTION_LINE) + *text,
                                before_recheck);
}

}  // namespace

std::expected<void, std::string> prepare_config_file(const std::string& directory,
                                                     const AccountSettingsDefaults& defaults) {
    return prepare_config_file_for_testing(directory, defaults, {});
}

std::expected<void, std::string> prepare_config_file_for_testing(
    const std::string& directory,
    const AccountSettingsDefaults& defaults,
    const std::function<void()>& before_recheck) {
    if (auto created = util::create_directories(directory); !created) {
        return created;
    }
    const std::string config_path = util::join_path(directory, "config.toml");
    util::UniqueFd fd = create_new_file(config_path);
    if (fd) {
        auto written = write_synced(std::move(fd), default_config_text(defaults));
        if (!written) {
            ::unlink(config_path.c_str());
        }
        return written;
    }
    if (errno != EEXIST) {
        return std::unexpected(util::os_error_text(errno));
    }
    return migrate_existing(directory, config_path, defaults, before_recheck);
}

void prepare_account_settings() {
    if (auto prepared = prepare_config_file(state_dir(), built_in_account_settings()); !prepared) {
        fmt::print(stderr, "Could not prepare Brimly account settings: {}\n", prepared.error());
        std::fflush(stderr);
    }
}

}  // namespace shell
