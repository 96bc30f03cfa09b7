/*
 * Settles which process of a user is the running copy, and carries a later launch to it.
 * claim_instance takes a file lock, then tries to connect: if somebody answers, the launch is
 * written, the writing side shut and the acknowledgement awaited; if nobody does, the socket file
 * is replaced and listened on. The folder must have been through ensure_private_dir before.
 * read_all and write_all serve both ends of the connection, and UniqueFd closes the descriptors on
 * each early return.
 */
#include "plugins/single_instance/instance_socket.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace framework::plugins {

namespace {

constexpr std::size_t ACK_LIMIT = 16;

std::string errno_text(std::string_view what) {
    return fmt::format("{}: {}", what, std::strerror(errno));
}

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    // The comparison is >= to leave room for the closing NUL: with the 108 bytes Linux gives
    // sun_path, 107 characters fit.
    if (text.size() >= sizeof(address.sun_path))
        return fail(fmt::format("the instance socket path is too long: {}", text));
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

Result<UniqueFd> unix_socket() {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return fail(errno_text("cannot create the instance socket"));
    return fd;
}

// Holds an exclusive lock on the lock file while the claim runs.
class ClaimLock {
  public:
    static Result<ClaimLock> acquire(const std::filesystem::path& path) {
        // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link.
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd)
            return fail(errno_text("cannot open " + path.string()));
        // Blocks until the other claimant is done; a signal may interrupt the wait, which is then
        // taken up again.
        while (::flock(fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return fail(errno_text("cannot lock " + path.string()));
        }
        return ClaimLock(std::move(fd));
    }

  private:
    explicit ClaimLock(UniqueFd fd) : m_fd(std::move(fd)) {}
    UniqueFd m_fd;  // closing it releases the lock
};

enum class ConnectOutcome { connected, nobody_listening };

Result<ConnectOutcome> connect_to(int fd, const sockaddr_un& address) {
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        if (errno == EINTR)
            continue;
        // ENOENT means there is no socket file, ECONNREFUSED that the file is there but no process
        // listens on it. Other errors stop the claim, so a socket that might be in use is not
        // replaced.
        if (errno == ECONNREFUSED || errno == ENOENT)
            return ConnectOutcome::nobody_listening;
        return fail(errno_text("cannot reach the running instance"));
    }
    return ConnectOutcome::connected;
}

Result<void> hand_over(int fd, const SecondLaunch& launch) {
    auto owner = peer_uid(fd);
    if (!owner)
        return fail(std::move(owner.error()));
    // Checked before the first byte is sent, so arguments do not reach another user's process.
    if (*owner != ::geteuid())
        return fail("the instance socket belongs to another user");
    if (auto sent = write_all(fd, encode_second_launch(launch)); !sent)
        return sent;
    ::shutdown(fd, SHUT_WR);
    auto answer = read_all(fd, HANDOVER_TIMEOUT, ACK_LIMIT);
    if (!answer)
        return fail(std::move(answer.error()));
    if (*answer != INSTANCE_ACK)
        return fail("the running instance did not take the launch over");
    return {};
}

// Removes whatever stale socket is at `path`, then binds and listens there.
Result<UniqueFd> listen_at(const std::filesystem::path& path, const sockaddr_un& address) {
    struct stat info {};
    // bind() fails on an existing name, so the old file has to go. lstat() does not follow a link,
    // and anything that is not a socket is left in place.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode))
            return fail(fmt::format("{} is not a socket", path.string()));
        if (::unlink(path.c_str()) != 0)
            return fail(errno_text("cannot remove the stale instance socket"));
    }
    auto fd = unix_socket();
    if (!fd)
        return fail(std::move(fd.error()));
    if (::bind(fd->get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return fail(errno_text("cannot bind the instance socket"));
    // The mode is set before listen(), so no connection can succeed under the looser mode bind()
    // may have left.
    if (::chmod(path.c_str(), 0600) != 0)
        return fail(errno_text("cannot restrict the instance socket"));
    if (::listen(fd->get(), 8) != 0)
        return fail(errno_text("cannot listen on the instance socket"));
    return fd;
}

Result<bool> wait_readable(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than one millisecond left counts as expired. This also
        // keeps a negative number, which means no timeout, away from poll().
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return fail(errno_text("cannot wait for the other instance"));
        return ready > 0;
    }
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<std::filesystem::path> instance_dir(const char* runtime_dir,
                                           const std::filesystem::path& fallback,
                                           std::string_view dir_name) {
    std::error_code error;
    // A relative or missing value is passed over. `dir_name` is added only here; the fallback is
    // used exactly as given.
    if (runtime_dir != nullptr && runtime_dir[0] == '/' &&
        std::filesystem::is_directory(runtime_dir, error))
        return std::filesystem::path(runtime_dir) / dir_name;
    if (fallback.empty())
        return fail("no folder for the instance socket: XDG_RUNTIME_DIR is not set");
    return fallback;
}

Result<void> ensure_private_dir(const std::filesystem::path& dir) {
    std::error_code error;
    // The error is not examined, because the mkdir() below fails and reports it if the parent is
    // still missing.
    if (dir.has_parent_path())
        std::filesystem::create_directories(dir.parent_path(), error);
    // An existing entry is accepted for now; the checks that follow decide whether it will do.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(errno_text("cannot create " + dir.string()));
    struct stat info {};
    // lstat() makes a symbolic link fail the folder test, even one that points to a folder.
    if (::lstat(dir.c_str(), &info) != 0)
        return fail(errno_text("cannot inspect " + dir.string()));
    if (!S_ISDIR(info.st_mode))
        return fail(fmt::format("{} is not a folder", dir.string()));
    if (info.st_uid != ::geteuid())
        return fail(fmt::format("{} belongs to another user", dir.string()));
    // The mask includes the setuid, setgid and sticky bits, so 0755 and 02700 both lead to
    // chmod().
    if ((info.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
        return fail(errno_text("cannot restrict " + dir.string()));
    return {};
}

Result<uid_t> peer_uid(int socket_fd) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    // On the connecting side this gives the credentials of the process that called listen(), on
    // the accepting side those of the one that connected.
    if (::getsockopt(socket_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return fail(errno_text("cannot read the peer's credentials"));
    return credentials.uid;
}

Result<InstanceClaim> claim_instance(const std::filesystem::path& dir, const SecondLaunch& launch) {
    InstanceClaim claim;
    claim.socket_path = dir / INSTANCE_SOCKET_NAME;
    auto address = socket_address(claim.socket_path);
    if (!address)
        return fail(std::move(address.error()));
    // Held until this function returns, so that connecting and listening form one step. If two
    // processes start together, the second waits here until the first listens, and then its
    // connect succeeds. Without the lock both could find nobody and each remove the other's
    // socket.
    auto lock = ClaimLock::acquire(dir / INSTANCE_LOCK_NAME);
    if (!lock)
        return fail(std::move(lock.error()));

    auto client = unix_socket();
    if (!client)
        return fail(std::move(client.error()));
    auto connected = connect_to(client->get(), *address);
    if (!connected)
        return fail(std::move(connected.error()));
    if (*connected == ConnectOutcome::connected) {
        if (auto handed = hand_over(client->get(), launch); !handed)
            return fail(std::move(handed.error()));
        claim.outcome = ClaimOutcome::forwarded;
        return claim;
    }

    auto listener = listen_at(claim.socket_path, *address);
    if (!listener)
        return fail(std::move(listener.error()));
    claim.outcome = ClaimOutcome::primary;
    claim.listener = std::move(*listener);
    return claim;
}

Result<std::string> read_all(int fd, std::chrono::milliseconds timeout, std::size_t limit) {
    // One deadline covers the whole transfer, so a peer that sends a byte now and then cannot
    // stretch it.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string data;
    char buffer[4096];
    for (;;) {
        auto readable = wait_readable(fd, deadline);
        if (!readable)
            return fail(std::move(readable.error()));
        if (!*readable)
            return fail("the other instance did not answer in time");
        ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(errno_text("cannot read from the other instance"));
        if (got == 0)
            return data;
        data.append(buffer, static_cast<std::size_t>(got));
        // Exactly `limit` bytes pass. With ACK_LIMIT at 16, the 17th byte makes the read fail.
        if (data.size() > limit)
            return fail("the other instance sent too much");
    }
}

Result<void> write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error; otherwise SIGPIPE would end the
        // process. send() may take only part of the data, so the rest goes round again.
        ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0)
            return fail(errno_text("cannot write to the other instance"));
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

}  // namespace framework::plugins
