#pragma once

// File-system steps of the settings file: its temporary files, the lock that
// serialises launches over one state directory, placing a new file without
// replacing anything, and reading only a regular file. Thread-safe (no shared
// state); the locks exclude other processes, not other threads.

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "util/fd.hpp"

namespace shell {

// "config." + a fresh version-4 UUID (8-4-4-4-12, lower case) + ".tmp".
[[nodiscard]] std::expected<std::string, std::string> new_temporary_config_name();
[[nodiscard]] bool is_temporary_config_name(std::string_view name);

// An exclusive lock on the state directory itself (no lock file to leave
// behind), held while the settings file is prepared. Nothing when another
// launch keeps it past `wait` or the file system cannot lock.
class StateDirLock {
  public:
    [[nodiscard]] static std::optional<StateDirLock> acquire(const std::string& directory,
                                                             std::chrono::milliseconds wait);

  private:
    explicit StateDirLock(util::UniqueFd fd) : m_fd(std::move(fd)) {}
    util::UniqueFd m_fd;  // closing it releases the lock
};

// A new file only (exclusive create, mode 0600), never through a symbolic link.
[[nodiscard]] util::UniqueFd create_new_file(const std::string& path);

// A new, empty temporary file of this launch beside config.toml (mode 0600),
// locked for as long as it exists so that no other launch takes it for a
// leftover. Dropping it removes the file if it still has its name, then unlocks.
class OwnTemporary {
  public:
    [[nodiscard]] static std::expected<OwnTemporary, std::string> create(
        const std::string& directory);

    OwnTemporary(OwnTemporary&& other) noexcept;
    OwnTemporary& operator=(OwnTemporary&&) = delete;
    OwnTemporary(const OwnTemporary&) = delete;
    OwnTemporary& operator=(const OwnTemporary&) = delete;
    ~OwnTemporary();

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] int fd() const { return m_fd.get(); }

  private:
    OwnTemporary(std::string path, util::UniqueFd fd)
        : m_path(std::move(path)), m_fd(std::move(fd)) {}
    std::string m_path;
    util::UniqueFd m_fd;
};

// A leftover is only taken for a dead launch's once nobody holds its lock and
// it has not been written for this long. The age covers the instant between a
// launch's create and its lock, and file systems that cannot lock at all; a
// launch writes its file within milliseconds.
inline constexpr std::chrono::minutes STALE_TEMPORARY_AGE{10};

// Removes the temporary files that launches which died mid-write left behind,
// and never one that a live launch may still be writing. Safe at any time.
void remove_leftover_temporaries(const std::string& directory);

enum class Placed { Yes, NameTaken, Unsupported };

// The two system calls that give a file its name without replacing one, as
// rename and link do (0, or -1 with errno). A test swaps them for a file
// system that has neither.
struct PlacementCalls {
    int (*rename_no_replace)(const char* from, const char* to);
    int (*hard_link)(const char* from, const char* to);
};
[[nodiscard]] PlacementCalls system_placement_calls();

// Gives `from` the name `to` only if nothing of that name exists. Unsupported
// when the file system offers no way to do that. `from` may keep its name
// (as a second link) whatever the outcome; removing it is the caller's part.
[[nodiscard]] std::expected<Placed, std::string> place_without_replacing(
    const std::string& from,
    const std::string& to,
    const PlacementCalls& calls);

// The whole file as UTF-8, never through a symbolic link, refusing anything but
// a regular file (a directory with the system's "Is a directory" text) without
// ever blocking on a FIFO.
[[nodiscard]] std::expected<std::string, std::string> read_regular_utf8(const std::string& path);

}  // namespace shell
