#pragma once

// The keep-awake switch: on exactly while a brimly-keep-awake child is held.
// The child is not watched; one that ended by itself still reads as on.
// Start children from the main thread: a child is tied to the thread that starts it.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "util/process.hpp"

namespace shell {

inline constexpr std::string_view KEEP_AWAKE_HELPER_NAME = "brimly-keep-awake";

// The helper beside the running executable, else the bare name (looked up on PATH).
[[nodiscard]] std::string keep_awake_helper_path(const std::optional<std::string>& executable);

// Starts the helper with the application's own standard streams; nothing when
// it cannot be started.
[[nodiscard]] std::optional<util::ChildProcess> start_keep_awake(const std::string& helper);

// Starts the helper when desktop.json asks for keep-awake.
[[nodiscard]] std::optional<util::ChildProcess> restore_keep_awake(const std::string& helper,
                                                                   const std::string& state_dir);

// Managed state. Dropping it kills a held child unless it was already reaped.
// Thread-safe.
class KeepAwakeState {
  public:
    explicit KeepAwakeState(std::optional<util::ChildProcess> child) : m_child(std::move(child)) {}
    ~KeepAwakeState();
    KeepAwakeState(const KeepAwakeState&) = delete;
    KeepAwakeState& operator=(const KeepAwakeState&) = delete;

    [[nodiscard]] bool active() const;
    [[nodiscard]] std::optional<util::ChildProcess> take();

    // Turns keep-awake on or off and records the outcome in desktop.json, all
    // under the lock so concurrent calls apply one after the other. Returns
    // whether keep-awake is on afterwards.
    bool set(bool enabled, const std::string& helper, const std::string& state_dir);

  private:
    mutable std::mutex m_mutex;
    std::optional<util::ChildProcess> m_child;
};

}  // namespace shell
