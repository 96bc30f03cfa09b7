#pragma once

// A Unix socket entry in the file system, for tests of code that must refuse
// anything but a regular file.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace shell_test {

// A stream socket bound at `path` (nobody accepts on it), or -1 when the path
// is too long for a socket address or the bind fails. The caller closes it.
inline int bind_unix_socket(const std::filesystem::path& path) {
    const std::string text = path.string();
    sockaddr_un address{};
    if (text.size() >= sizeof address.sun_path) {
        return -1;
    }
    address.sun_family = AF_UNIX;
    text.copy(address.sun_path, text.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace shell_test
