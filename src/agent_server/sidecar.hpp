#pragma once

// Starting the local agent server. Nothing watches it afterwards; the exit
// handler takes its handle out of SidecarState and kills it.
// Call launch_sidecar from the main thread: the child is tied to the thread
// that starts it.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent_server/launch_command.hpp"
#include "agent_server/login_shell_env.hpp"
#include "startup/startup.hpp"
#include "util/process.hpp"

namespace shell {

inline constexpr std::string_view SIDECAR_MISSING_PATH =
    "/nonexistent/brimly-tessaro-service-missing";

// Managed state: the agent server's child, or nothing when it did not start.
// Dropping it closes any pipe it holds and leaves the process running.
// Thread-safe.
class SidecarState {
  public:
    explicit SidecarState(std::optional<util::ChildProcess> child) : m_child(std::move(child)) {}

    [[nodiscard]] std::optional<util::ChildProcess> take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_child, std::nullopt);
    }
    [[nodiscard]] bool holds_child() const {
        std::lock_guard lock(m_mutex);
        return m_child.has_value();
    }

  private:
    mutable std::mutex m_mutex;
    std::optional<util::ChildProcess> m_child;
};

// Where the application finds itself; either may be unknown.
struct SidecarLocations {
    std::optional<std::string> resource_dir;
    std::optional<std::string> executable_path;
};

[[nodiscard]] std::vector<std::string> sidecar_candidates(const SidecarLocations& locations);

// The first candidate that is a regular file, else SIDECAR_MISSING_PATH.
[[nodiscard]] std::string sidecar_executable(const SidecarLocations& locations);

// The full launch command: program, arguments, environment and streams. The
// log descriptors stay owned by the caller until the spawn is done.
struct SidecarCommand {
    LaunchCommand command;
    std::optional<util::UniqueFd> log;
    std::optional<util::UniqueFd> log_duplicate;
};

[[nodiscard]] SidecarCommand build_sidecar_command(const std::string& program,
                                                   const StartupValues& values,
                                                   const EnvMap& captured,
                                                   const std::string& state_dir);

// Finds, prepares and starts the agent server; never fails: a failed start is
// reported on standard error and leaves the state empty.
[[nodiscard]] std::optional<util::ChildProcess> launch_sidecar(const SidecarLocations& locations,
                                                               const StartupValues& values);

}  // namespace shell
