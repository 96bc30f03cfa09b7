/*
 * Runs a thread that sleeps in poll() on two descriptors: the listening socket, and an eventfd
 * that the destructor writes to. A connection is served to its end before the next is accepted:
 * the peer's user is checked, the message read and decoded, the acknowledgement sent and the
 * handler called. The destructor wakes and joins the thread before it removes the socket file.
 */
#include "plugins/single_instance/instance_listener.hpp"

#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace framework::plugins {

Result<std::unique_ptr<InstanceListener>> InstanceListener::start(UniqueFd listener,
                                                                  std::filesystem::path socket_path,
                                                                  LaunchHandler on_launch) {
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake)
        return fail(fmt::format("cannot create the listener's wake-up: {}", std::strerror(errno)));
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<InstanceListener>(new InstanceListener(
        std::move(listener), std::move(wake), std::move(socket_path), std::move(on_launch)));
}

InstanceListener::InstanceListener(UniqueFd listener,
                                   UniqueFd wake,
                                   std::filesystem::path socket_path,
                                   LaunchHandler on_launch)
    : m_listener(std::move(listener)),
      m_wake(std::move(wake)),
      m_socket_path(std::move(socket_path)),
      m_on_launch(std::move(on_launch)) {
    // The file's device and inode are noted while it is still the one just bound, so that
    // remove_socket_file can recognise it later.
    struct stat info {};
    if (::stat(m_socket_path.c_str(), &info) == 0) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
    // Started last, because run() uses the other members at once.
    m_thread = std::thread([this] { run(); });
}

InstanceListener::~InstanceListener() {
    const std::uint64_t one = 1;
    // One write makes the eventfd readable and ends a poll() that has no timeout; without it
    // join() would wait for ever.
    [[maybe_unused]] ssize_t written = ::write(m_wake.get(), &one, sizeof(one));
    if (m_thread.joinable())
        m_thread.join();
    remove_socket_file();
}

// Only our own socket: a later copy may have replaced it already.
void InstanceListener::remove_socket_file() {
    struct stat info {};
    if (::stat(m_socket_path.c_str(), &info) == 0 && info.st_dev == m_device &&
        info.st_ino == m_inode)
        ::unlink(m_socket_path.c_str());
}

void InstanceListener::run() {
    for (;;) {
        pollfd entries[2] = {{m_listener.get(), POLLIN, 0}, {m_wake.get(), POLLIN, 0}};
        int ready = ::poll(entries, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // The wake-up is looked at before the listener, so a stop wins over a connection that is
        // waiting at the same moment.
        if (ready < 0 || (entries[1].revents & POLLIN) != 0)
            return;
        if ((entries[0].revents & POLLIN) == 0)
            continue;
        UniqueFd connection(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection)
            serve(connection.get());
    }
}

void InstanceListener::serve(int connection) {
    // Another user's process gets nothing, not even an answer.
    auto uid = peer_uid(connection);
    if (!uid || *uid != ::geteuid())
        return;
    // Returns once the sender shuts its writing side; a silent sender holds this thread for
    // HANDOVER_TIMEOUT at most.
    auto text = read_all(connection, HANDOVER_TIMEOUT, LAUNCH_MESSAGE_LIMIT);
    if (!text)
        return;
    auto launch = decode_second_launch(*text);
    if (!launch)
        return;
    (void)write_all(connection, INSTANCE_ACK);
    // The sender's read_all ends when run() closes the connection, which is after this call
    // returns. The handler must therefore come back well within HANDOVER_TIMEOUT, or the sender
    // reports a failure despite the acknowledgement.
    m_on_launch(std::move(*launch));
}

}  // namespace framework::plugins
