#pragma once

// File-system steps of the settings file: its temporary files, the lock that
// serialises launches over one state directory, placing a new file without
// replacing anything, and reading only a regular file. Thread-safe (no shared
// state); the lock excludes other processes, not other threads.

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

// Removes the temporary files a launch that died mid-write left behind. Only
// call it under the lock: a running launch holds the lock while its own exists.
void remove_leftover_temporaries(const std::string& directory);

enum class Placed { Yes, NameTaken };

// Gives `from` the name `to` only if nothing of that name exists; `from` is gone
// afterwards in every case but an error.
[[nodiscard]] std::expected<Placed, std::string> place_without_replacing(const std::string& from,
                                                                         const std::string& to);

// The whole file as UTF-8, refusing anything but a regular file (a directory
// with the system's "Is a directory" text) without ever blocking on a FIFO.
[[nodiscard]] std::expected<std::string, std::string> read_regular_utf8(const std::string& path);

// The refusal of an entry that is neither a regular file nor a symbolic link.
[[nodiscard]] std::string not_regular_text(unsigned mode);

}  // namespace shell
