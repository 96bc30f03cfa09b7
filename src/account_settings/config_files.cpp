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
#include <utility>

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

bool unwritten_for(const timespec& modified, std::chrono::minutes age) {
    const std::chrono::system_clock::time_point written{std::chrono::seconds(modified.tv_sec)};
    return std::chrono::system_clock::now() - written >= age;
}

// True only for a leftover whose writer is provably gone: not written for
// STALE_TEMPORARY_AGE and locked by nobody (a launch locks its own file from
// the moment it creates it, and the lock ends with the process). Where the file
// system cannot lock, no launch could lock either, and the age alone tells.
bool is_abandoned(const util::UniqueFd& fd) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    if (!unwritten_for(info.st_mtim, STALE_TEMPORARY_AGE)) {
        return false;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    return errno != EWOULDBLOCK && errno != EINTR;
}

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

util::UniqueFd create_new_file(const std::string& path) {
    return util::UniqueFd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

std::expected<OwnTemporary, std::string> OwnTemporary::create(const std::string& directory) {
    auto name = new_temporary_config_name();
    if (!name) {
        return std::unexpected(name.error());
    }
    std::string path = util::join_path(directory, *name);
    util::UniqueFd fd = create_new_file(path);
    if (!fd) {
        return std::unexpected(util::os_error_text(errno));
    }
    // Nobody else can hold a lock on a file this new; where the file system
    // cannot lock, the file's age is the only sign of life.
    (void)::flock(fd.get(), LOCK_EX | LOCK_NB);
    return OwnTemporary(std::move(path), std::move(fd));
}

OwnTemporary::OwnTemporary(OwnTemporary&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_fd(std::move(other.m_fd)) {}

OwnTemporary::~OwnTemporary() {
    // The name goes first, while the lock still shows the file as in use.
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
    }
}

void remove_leftover_temporaries(const std::string& directory) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    if (!dir) {
        return;
    }
    const int directory_fd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!is_temporary_config_name(entry->d_name)) {
            continue;
        }
        util::UniqueFd fd(
            ::openat(directory_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // Removed while the lock taken on it here is still held.
        if (fd && is_abandoned(fd)) {
            ::unlinkat(directory_fd, entry->d_name, 0);
        }
    }
}

PlacementCalls system_placement_calls() {
    return {
        [](const char* from, const char* to) {
            return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
        },
        [](const char* from, const char* to) { return ::link(from, to); },
    };
}

std::expected<Placed, std::string> place_without_replacing(const std::string& from,
                                                           const std::string& to,
                                                           const PlacementCalls& calls) {
    if (calls.rename_no_replace(from.c_str(), to.c_str()) == 0) {
        return Placed::Yes;
    }
    if (errno == EEXIST) {
        return Placed::NameTaken;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return std::unexpected(util::os_error_text(errno));
    }
    // No no-replace rename here: a hard link never replaces either.
    if (calls.hard_link(from.c_str(), to.c_str()) == 0) {
        return Placed::Yes;
    }
    if (errno == EEXIST) {
        return Placed::NameTaken;
    }
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
        return Placed::Unsupported;
    }
    return std::unexpected(util::os_error_text(errno));
}

std::expected<std::string, std::string> read_regular_utf8(const std::string& path) {
    auto text = util::read_regular_file(path, util::Links::NoFollow);
    if (!text) {
        return text;
    }
    if (!util::is_valid_utf8(*text)) {
        return std::unexpected(std::string("stream did not contain valid UTF-8"));
    }
    return text;
}

}  // namespace shell
