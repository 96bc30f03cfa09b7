#pragma once

// Small POSIX file helpers of the speech library. Thread-safe.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace vyx_stt {

// The system's description of an errno value.
[[nodiscard]] std::string system_error_text(int error);

class UniqueFd {
  public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    [[nodiscard]] int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // Closes now; the close's own error text, if any.
    std::expected<void, std::string> close();
    void reset();

  private:
    int m_fd;
};

// Creates or truncates the file (mode 0666 less the umask) and writes all of
// `bytes`; the error is the system's text.
[[nodiscard]] std::expected<void, std::string> write_file_in_place(
    const std::filesystem::path& path,
    std::string_view bytes);

// Writes all of `bytes` to the descriptor.
[[nodiscard]] std::expected<void, std::string> write_all(int fd, std::string_view bytes);

// The whole file, or the system's text.
[[nodiscard]] std::expected<std::string, std::string> read_whole_file(
    const std::filesystem::path& path);

// Whether the path (links followed) names a regular file.
[[nodiscard]] bool names_regular_file(const std::filesystem::path& path);
// Whether the path's metadata (links followed) can be read.
[[nodiscard]] bool metadata_readable(const std::filesystem::path& path);

}  // namespace vyx_stt
