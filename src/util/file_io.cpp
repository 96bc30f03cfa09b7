/*
 * Reads whole files, writes buffers out completely and creates chains of directories with direct
 * POSIX calls. Both path readers open a close-on-exec descriptor, keep it in a UniqueFd and hand
 * it to read_all, so it closes on every return. read_all and write_all only borrow their
 * descriptor and leave closing it to the caller.
 */
#include "util/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/fd.hpp"

namespace util {
namespace {

std::string not_regular_text(unsigned mode) {
    if (S_ISDIR(mode)) {
        return os_error_text(EISDIR);
    }
    return "not a regular file";
}

}  // namespace

// Only the end of the first part is looked at: "a" and "/b" give "a//b".
std::string join_path(std::string_view first, std::string_view second) {
    std::string joined(first);
    if (!joined.empty() && joined.back() != '/') {
        joined += '/';
    }
    joined += second;
    return joined;
}

std::expected<std::string, std::string> read_file(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        return std::unexpected(os_error_text(errno));
    }
    return read_all(fd.get());
}

std::expected<std::string, std::string> read_regular_file(const std::string& path, Links links) {
    // Looked at before the open: opening a FIFO waits for a writer, and opening a
    // device can act on it.
    struct stat info {};
    const int looked =
        links == Links::Follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (looked != 0) {
        return std::unexpected(os_error_text(errno));
    }
    // A link gets this far only under NoFollow, since stat reports the target instead; the open
    // below then refuses it with ELOOP.
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        return std::unexpected(not_regular_text(info.st_mode));
    }
    // Non-blocking and checked again, for an entry swapped in meanwhile.
    const int no_follow = links == Links::NoFollow ? O_NOFOLLOW : 0;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | no_follow));
    if (!fd) {
        return std::unexpected(os_error_text(errno));
    }
    // Asks the open descriptor, not the path, so the type checked is that of the very file
    // read_all will read.
    if (::fstat(fd.get(), &info) != 0) {
        return std::unexpected(os_error_text(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(not_regular_text(info.st_mode));
    }
    return read_all(fd.get());
}

std::expected<std::string, std::string> read_all(int fd) {
    std::string content;
    char buffer[16384];
    for (;;) {
        // A read may return less than the buffer holds, so only 0 means the end. On an error the
        // bytes gathered so far are dropped.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            return content;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(os_error_text(errno));
        }
        content.append(buffer, static_cast<size_t>(n));
    }
}

std::expected<void, std::string> write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(os_error_text(errno));
        }
        if (n == 0) {
            return std::unexpected(std::string("failed to write whole buffer"));
        }
        // After a write of 3 out of 10 bytes the view holds the last 7, and the loop goes on from
        // there.
        data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

namespace {

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::expected<void, std::string> create_directories(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    if (::mkdir(path.c_str(), 0777) == 0) {
        return {};
    }
    // Saved at once because the stat in is_directory may overwrite errno before this error is
    // reported.
    int error = errno;
    if (error == ENOENT) {
        std::string parent = path;
        while (parent.size() > 1 && parent.back() == '/') {
            parent.pop_back();
        }
        // For "a/b/" the trailing slash is already gone, so the parent is "a". For "/a" the slash
        // is at 0 and for "a" there is none, so the recursion ends there.
        const auto slash = parent.find_last_of('/');
        if (slash != std::string::npos && slash > 0) {
            if (auto made = create_directories(parent.substr(0, slash)); !made) {
                return made;
            }
        }
        if (::mkdir(path.c_str(), 0777) == 0) {
            return {};
        }
        error = errno;
    }
    // An existing directory, or one someone else made meanwhile, is fine.
    if (is_directory(path)) {
        return {};
    }
    // With a regular file at the path, this is mkdir's EEXIST text.
    return std::unexpected(os_error_text(error));
}

}  // namespace util
