/*
 * Does the file work under the settings preparation, which takes the lock, clears leftovers,
 * writes a temporary file and then places it. The temporary name is built and recognised by the
 * same prefix, UUID and suffix, so a change to one side must be made to the other. Failures come
 * back as text for the caller to report, except in the clean-up, which skips what it cannot
 * remove, and in the lock, which answers with nothing.
 */
#include "account_settings/config_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

#include "util/file_io.hpp"
#include "util/utf8.hpp"
#include "util/uuid.hpp"

namespace shell {
namespace {

constexpr std::string_view PREFIX = "config.";
constexpr std::string_view SUFFIX = ".tmp";
constexpr std::chrono::milliseconds LOCK_POLL{10};

bool is_lower_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool is_uuid_v4(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !is_lower_hex(text[i])) {
            return false;
        }
    }
    // Index 14 opens the third group and holds the version; index 19 opens the fourth, where 8, 9,
    // a or b marks the standard variant.
    return text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::expected<std::string, std::string> new_temporary_config_name() {
    auto uuid = util::random_uuid_v4();
    if (!uuid) {
        return std::unexpected(uuid.error());
    }
    return std::string(PREFIX) + util::uuid_hyphenated(*uuid) + std::string(SUFFIX);
}

bool is_temporary_config_name(std::string_view name) {
    // The length test, 7 + 36 + 4 = 47, comes first, so the UUID slice is exactly the part between
    // prefix and suffix.
    return name.size() == PREFIX.size() + 36 + SUFFIX.size() && name.starts_with(PREFIX) &&
           name.ends_with(SUFFIX) && is_uuid_v4(name.substr(PREFIX.size(), 36));
}

std::optional<StateDirLock> StateDirLock::acquire(const std::string& directory,
                                                  std::chrono::milliseconds wait) {
    util::UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // flock has no timeout of its own, so a non-blocking attempt is repeated every 10 ms. The
    // attempt comes before the deadline test, so a wait of zero still gets one try.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(LOCK_POLL);
    }
    return StateDirLock(std::move(fd));
}

void remove_leftover_temporaries(const std::string& directory) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    if (!dir) {
        return;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        // Only the exact generated form is deleted; a user's own "config.old.tmp" stays.
        if (is_temporary_config_name(entry->d_name)) {
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
        }
    }
}

std::expected<Placed, std::string> place_without_replacing(const std::string& from,
                                                           const std::string& to) {
    // The check for an existing name and the rename are one atomic step, so a file created by
    // another process in between cannot be overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return Placed::Yes;
    }
    if (errno == EEXIST) {
        ::unlink(from.c_str());
        return Placed::NameTaken;
    }
    // These codes mean the kernel or file system lacks the flag, and lead to the hard link below;
    // any other error ends the attempt with the source file still in place.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return std::unexpected(util::os_error_text(errno));
    }
    // A file system without the no-replace rename: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno != EEXIST) {
            return std::unexpected(util::os_error_text(errno));
        }
        ::unlink(from.c_str());
        return Placed::NameTaken;
    }
    ::unlink(from.c_str());
    return Placed::Yes;
}

std::string not_regular_text(unsigned mode) {
    if (S_ISDIR(mode)) {
        return util::os_error_text(EISDIR);
    }
    return "not a regular file";
}

std::expected<std::string, std::string> read_regular_utf8(const std::string& path) {
    // O_NONBLOCK lets the open of a FIFO return without a writer, and O_NOFOLLOW makes a symbolic
    // link at the final name an error.
    util::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        return std::unexpected(util::os_error_text(errno));
    }
    struct stat info {};
    // The type is taken from the open descriptor, not the path, so the file checked is the file
    // read even if the name is replaced meanwhile.
    if (::fstat(fd.get(), &info) != 0) {
        return std::unexpected(util::os_error_text(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(not_regular_text(info.st_mode));
    }
    auto text = util::read_all(fd.get());
    if (!text) {
        return text;
    }
    if (!util::is_valid_utf8(*text)) {
        return std::unexpected(std::string("stream did not contain valid UTF-8"));
    }
    return text;
}

}  // namespace shell
