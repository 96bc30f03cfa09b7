#pragma once

// The single-instance rendezvous: a Unix socket in a private folder. The
// first process listens on it; a later one connects and hands over its
// launch. Only processes of the same user are talked to (SO_PEERCRED, both
// ways); a socket left by a crashed process (connection refused) is replaced.
//
// Thread safety: free functions are safe on any thread; a UniqueFd belongs to
// one thread at a time.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "framework/result.hpp"
#include "plugins/single_instance/instance_message.hpp"

namespace framework::plugins {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    [[nodiscard]] int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

inline constexpr std::string_view INSTANCE_SOCKET_NAME = "instance.sock";
inline constexpr std::string_view INSTANCE_LOCK_NAME = "instance.lock";
// How long a handover may take before the other side counts as hung.
inline constexpr std::chrono::milliseconds HANDOVER_TIMEOUT{5000};
// The running copy's answer once it has the launch.
inline constexpr std::string_view INSTANCE_ACK = "ok";
// The most a launch message may hold.
inline constexpr std::size_t LAUNCH_MESSAGE_LIMIT = 1 << 20;

// `runtime_dir`/`dir_name` when `runtime_dir` (XDG_RUNTIME_DIR's value, may be
// null) is an absolute path to a folder; else `fallback` (the state folder).
[[nodiscard]] Result<std::filesystem::path> instance_dir(const char* runtime_dir,
                                                         const std::filesystem::path& fallback,
                                                         std::string_view dir_name);

// Creates `dir` (and its parents) when missing; it must be a real folder of
// this user, and is made 0700.
[[nodiscard]] Result<void> ensure_private_dir(const std::filesystem::path& dir);

// The user id of the process at the other end of a connected Unix socket.
[[nodiscard]] Result<uid_t> peer_uid(int socket_fd);

enum class ClaimOutcome {
    // This process owns the socket: `listener` is listening on it.
    primary,
    // A running copy took this launch over; this process should end.
    forwarded,
};

struct InstanceClaim {
    ClaimOutcome outcome = ClaimOutcome::primary;
    UniqueFd listener;
    std::filesystem::path socket_path;
};

// In `dir` (already private): hands `launch` to the copy listening on the
// socket, or, when there is none (no socket, or a stale one), listens on it.
// Two launches at once are ordered by a lock file, so one of them wins.
[[nodiscard]] Result<InstanceClaim> claim_instance(const std::filesystem::path& dir,
                                                   const SecondLaunch& launch);

// Reads everything the peer sends until it shuts its side, within `timeout`
// and `limit` bytes.
[[nodiscard]] Result<std::string> read_all(int fd,
                                           std::chrono::milliseconds timeout,
                                           std::size_t limit);
[[nodiscard]] Result<void> write_all(int fd, std::string_view data);

}  // namespace framework::plugins
