#include "account_settings/account_settings.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>

#include "account_settings/account_settings_migration.hpp"
#include "account_settings/config_files.hpp"
#include "startup/startup_state_dir.hpp"
#include "util/fd.hpp"
#include "util/file_io.hpp"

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

// Long enough for any launch to finish its few file steps; a launch stopped
// while holding the lock must not hang the next one, which then only skips
// the clean-up.
constexpr std::chrono::milliseconds LOCK_WAIT{2000};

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

void run(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

// A whole synced temporary file beside the target, or its error; the file is
// removed again when it could not be completed.
std::expected<std::string, std::string> write_temporary(const std::string& directory,
                                                        std::string_view text,
                                                        const ConfigFileHooks& hooks) {
    auto name = new_temporary_config_name();
    if (!name) {
        return std::unexpected(name.error());
    }
    std::string temporary = util::join_path(directory, *name);
    util::UniqueFd fd = create_new_file(temporary);
    if (!fd) {
        return std::unexpected(util::os_error_text(errno));
    }
    run(hooks.after_create);
    if (auto written = write_synced(std::move(fd), text); !written) {
        ::unlink(temporary.c_str());
        return std::unexpected(written.error());
    }
    return temporary;
}

// Writes the migrated text beside the file and moves it over the file, but only
// while the file still holds what was read.
std::expected<void, std::string> replace_if_unchanged(const std::string& directory,
                                                      const std::string& config_path,
                                                      std::string_view old_text,
                                                      std::string_view new_text,
                                                      const ConfigFileHooks& hooks) {
    auto temporary = write_temporary(directory, new_text, hooks);
    if (!temporary) {
        return std::unexpected(temporary.error());
    }
    auto outcome = [&]() -> std::expected<void, std::string> {
        run(hooks.before_recheck);
        auto current = read_regular_utf8(config_path);
        if (!current) {
            return std::unexpected(current.error());
        }
        if (*current != old_text) {
            // Another writer got there first; its file wins.
            return {};
        }
        if (::rename(temporary->c_str(), config_path.c_str()) != 0) {
            return std::unexpected(util::os_error_text(errno));
        }
        return {};
    }();
    ::unlink(temporary->c_str());
    return outcome;
}

std::expected<void, std::string> migrate_existing(const std::string& directory,
                                                  const std::string& config_path,
                                                  const struct stat& info,
                                                  const AccountSettingsDefaults& defaults,
                                                  const ConfigFileHooks& hooks) {
    if (S_ISLNK(info.st_mode)) {
        return {};
    }
    // A FIFO or device is refused before it is opened, like a directory.
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(not_regular_text(info.st_mode));
    }
    auto text = read_regular_utf8(config_path);
    if (!text) {
        return std::unexpected(text.error());
    }
    if (!needs_connection_migration(*text, defaults)) {
        return {};
    }
    return replace_if_unchanged(directory, config_path, *text, std::string(CONNECTION_LINE) + *text,
                                hooks);
}

// The default file appears whole or not at all: it is written and synced under
// a temporary name and then given its name, which never replaces a file that
// appeared meanwhile. Answers whether it was placed.
std::expected<Placed, std::string> create_default(const std::string& directory,
                                                  const std::string& config_path,
                                                  const AccountSettingsDefaults& defaults,
                                                  const ConfigFileHooks& hooks) {
    auto temporary = write_temporary(directory, default_config_text(defaults), hooks);
    if (!temporary) {
        return std::unexpected(temporary.error());
    }
    auto placed = place_without_replacing(*temporary, config_path);
    if (!placed) {
        ::unlink(temporary->c_str());
    }
    return placed;
}

std::expected<void, std::string> prepare_locked(const std::string& directory,
                                                const AccountSettingsDefaults& defaults,
                                                const ConfigFileHooks& hooks) {
    const std::string config_path = util::join_path(directory, "config.toml");
    struct stat info {};
    if (::lstat(config_path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return std::unexpected(util::os_error_text(errno));
        }
        auto created = create_default(directory, config_path, defaults, hooks);
        if (!created) {
            return std::unexpected(created.error());
        }
        if (*created == Placed::Yes) {
            return {};
        }
        if (::lstat(config_path.c_str(), &info) != 0) {
            return std::unexpected(util::os_error_text(errno));
        }
    }
    return migrate_existing(directory, config_path, info, defaults, hooks);
}

}  // namespace

std::expected<void, std::string> prepare_config_file(const std::string& directory,
                                                     const AccountSettingsDefaults& defaults) {
    return prepare_config_file_for_testing(directory, defaults, {});
}

std::expected<void, std::string> prepare_config_file_for_testing(
    const std::string& directory,
    const AccountSettingsDefaults& defaults,
    const ConfigFileHooks& hooks) {
    if (auto created = util::create_directories(directory); !created) {
        return created;
    }
    auto lock = StateDirLock::acquire(directory, hooks.lock_wait.value_or(LOCK_WAIT));
    if (lock) {
        remove_leftover_temporaries(directory);
    }
    return prepare_locked(directory, defaults, hooks);
}

void prepare_account_settings() {
    if (auto prepared = prepare_config_file(state_dir(), built_in_account_settings()); !prepared) {
        fmt::print(stderr, "Could not prepare Brimly account settings: {}\n", prepared.error());
        std::fflush(stderr);
    }
}

}  // namespace shell
