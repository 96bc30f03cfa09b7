#include "util/fd.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cstring>

namespace util {

void UniqueFd::reset(int fd) {
    if (m_fd >= 0) {
        // The descriptor is gone after close even when it reports EINTR.
        ::close(m_fd);
    }
    m_fd = fd;
}

std::string os_error_text(int error_number) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = ::strerror_r(error_number, buffer, sizeof buffer);
    return fmt::format("{} (os error {})", text, error_number);
}

}  // namespace util
