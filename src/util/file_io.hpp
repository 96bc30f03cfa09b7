#pragma once

// Whole-file reads, complete writes and directory creation on POSIX calls.
// Errors are the system's text ("... (os error N)"). Thread-safe (no shared state).

#include <expected>
#include <string>
#include <string_view>

namespace util {

// Joins two path components with one "/" unless the first is empty or ends with "/".
[[nodiscard]] std::string join_path(std::string_view first, std::string_view second);

[[nodiscard]] std::expected<std::string, std::string> read_file(const std::string& path);

enum class Links { Follow, NoFollow };

// The whole file, refusing anything but a regular file before it is opened, so
// a FIFO never blocks and a device is never read. A directory is refused with
// the system's "Is a directory" text, other entries with "not a regular file";
// with Links::NoFollow a symbolic link fails to open (ELOOP).
[[nodiscard]] std::expected<std::string, std::string> read_regular_file(const std::string& path,
                                                                        Links links);
// Reads from the descriptor's position to end of file; EINTR repeats.
[[nodiscard]] std::expected<std::string, std::string> read_all(int fd);

// Writes every byte: short writes continue, EINTR repeats, a zero-byte write fails.
[[nodiscard]] std::expected<void, std::string> write_all(int fd, std::string_view data);

// Creates the directory and every missing ancestor (mode 0777 before the umask);
// an existing directory is fine, the empty path is fine.
[[nodiscard]] std::expected<void, std::string> create_directories(const std::string& path);

}  // namespace util
