#pragma once

// Owned file descriptors and the text of system errors.
// Thread-safety: a UniqueFd is a plain value; use one from one thread at a time.

#include <string>
#include <utility>

namespace util {

// Owns one file descriptor and closes it when dropped. Every descriptor this
// program opens is close-on-exec, so holding one never leaks it into a child.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    explicit operator bool() const { return valid(); }

    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1);

  private:
    int m_fd = -1;
};

// "No such file or directory (os error 2)": the system's wording and the number.
[[nodiscard]] std::string os_error_text(int error_number);

}  // namespace util
