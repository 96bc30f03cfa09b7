#pragma once

// The reader thread of the login-shell capture and its one-slot channel.
// The channel is shared between the reader thread and the waiting thread.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "util/fd.hpp"

namespace shell {

class OneSlotChannel {
  public:
    void send(std::string value);
    // The sender is gone without a value.
    void close();
    // The value, or nothing when the deadline passes or the sender is gone first.
    [[nodiscard]] std::optional<std::string> receive_until(
        std::chrono::steady_clock::time_point deadline);

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::string> m_value;
    bool m_closed = false;
};

// Starts a detached thread that reads the pipe to the end marker's line or to
// its end and sends what it read (empty when not UTF-8 or over the limit). Ends the process with
// "failed to spawn thread" when no thread can be started.
[[nodiscard]] std::shared_ptr<OneSlotChannel> start_env_capture_reader(util::UniqueFd pipe);

}  // namespace shell
