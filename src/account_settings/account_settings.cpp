#include "account_settings/account_settings.hpp"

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
// while holding the lock must not hang the next one.
constexpr std::chrono::milliseconds LOCK_WAIT{2000};

// Writes everything and flushes it to stable storage.
std::expected<void, std::string> write_synced(int fd, std::string_view text) {
    if (auto written = util::write_all(fd, text); !written) {
        return written;
    }
    if (::fsync(fd) != 0) {
        return std::unexpected(util::os_error_text(errno));
    }
    return {};
}

void run(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

PlacementCalls placement_calls(const ConfigFileHooks& hooks) {
    PlacementCalls calls = system_placement_calls();
    if (hooks.rename_no_replace) {
        calls.rename_no_replace = hooks.rename_no_replace;
    }
    if (hooks.hard_link) {
        calls.hard_link = hooks.hard_link;
    }
    return calls;
}

// A whole synced temporary file beside the target, or its error; the file is
// removed again when it could not be completed.
std::expected<OwnTemporary, std::string> write_temporary(const std::string& directory,
                                                         std::string_view text,
                                                         const ConfigFileHooks& hooks) {
    auto temporary = OwnTemporary::create(directory);
    if (!temporary) {
        return temporary;
    }
    run(hooks.after_create);
    if (auto written = write_synced(temporary->fd(), text); !written) {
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
    run(hooks.before_recheck);
    auto current = read_regular_utf8(config_path);
    if (!current) {
        return std::unexpected(current.error());
    }
    if (*current != old_text) {
        // Another writer got there first; its file wins.
        return {};
    }
    if (::rename(temporary->path().c_str(), config_path.c_str()) != 0) {
        return std::unexpected(util::os_error_text(errno));
    }
    return {};
}

std::expected<void, std::string> migrate_existing(const std::string& directory,
                                                  const std::string& config_path,
                                                  const struct stat& info,
                                                  const AccountSettingsDefaults& defaults,
                                                  const ConfigFileHooks& hooks) {
    if (S_ISLNK(info.st_mode)) {
        return {};
    }
    auto text = read_regular_utf8(config_path);
    if (!text) {
        return std::unexpected(text.error());
    }
    if (!needs_connection_migration(*text, defaults)) {
        return {};
    }
    return replace_if_unchanged(directory, config_path, *text, with_connection_line(*text), hooks);
}

// Where the file system can give no name without replacing, the file is
// created under its own name, exclusively, and written there; a crash
// mid-write can then leave it short.
std::expected<Placed, std::string> create_in_place(const std::string& config_path,
                                                   std::string_view text) {
    util::UniqueFd fd = create_new_file(config_path);
    if (!fd) {
        if (errno == EEXIST) {
            return Placed::NameTaken;
        }
        return std::unexpected(util::os_error_text(errno));
    }
    if (auto written = write_synced(fd.get(), text); !written) {
        fd.reset();
        ::unlink(config_path.c_str());
        return std::unexpected(written.error());
    }
    return Placed::Yes;
}

// The default file appears whole or not at all: it is written and synced under
// a temporary name and then given its name, which never replaces a file that
// appeared meanwhile. Answers whether it was placed.
std::expected<Placed, std::string> create_default(const std::string& directory,
                                                  const std::string& config_path,
                                                  const AccountSettingsDefaults& defaults,
                                                  const ConfigFileHooks& hooks) {
    const std::string text = default_config_text(defaults);
    auto placed = [&]() -> std::expected<Placed, std::string> {
        auto temporary = write_temporary(directory, text, hooks);
        if (!temporary) {
            return std::unexpected(temporary.error());
        }
        return place_without_replacing(temporary->path(), config_path, placement_calls(hooks));
    }();
    if (placed && *placed == Placed::Unsupported) {
        return create_in_place(config_path, text);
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
    // Held until the file is prepared; a launch that cannot have it goes on.
    const auto lock = StateDirLock::acquire(directory, hooks.lock_wait.value_or(LOCK_WAIT));
    remove_leftover_temporaries(directory);
    return prepare_locked(directory, defaults, hooks);
}

void prepare_account_settings() {
    if (auto prepared = prepare_config_file(state_dir(), built_in_account_settings()); !prepared) {
        fmt::print(stderr, "Could not prepare Brimly account settings: {}\n", prepared.error());
        std::fflush(stderr);
    }
}

}  // namespace shell
