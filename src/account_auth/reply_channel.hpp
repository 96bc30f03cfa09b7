#pragma once

// A one-slot channel for the single reply of a sign-in. The sending end travels
// through the native module as an opaque pointer; the receiving end waits.
// Both ends may live on different threads; each end is used by one thread.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace account_auth {

class ReplyChannel;

class ReplySender {
  public:
    explicit ReplySender(std::shared_ptr<ReplyChannel> channel) : m_channel(std::move(channel)) {}
    ReplySender(const ReplySender&) = delete;
    ReplySender& operator=(const ReplySender&) = delete;
    ReplySender(ReplySender&&) = default;
    ~ReplySender();

    // Never waits. The message is discarded once the receiving end is gone.
    void send(std::string message);

  private:
    std::shared_ptr<ReplyChannel> m_channel;
};

class ReplyReceiver {
  public:
    explicit ReplyReceiver(std::shared_ptr<ReplyChannel> channel) : m_channel(std::move(channel)) {}
    ReplyReceiver(const ReplyReceiver&) = delete;
    ReplyReceiver& operator=(const ReplyReceiver&) = delete;
    ReplyReceiver(ReplyReceiver&&) = default;
    ~ReplyReceiver();

    // The message, or nothing when the deadline passed or the sender was
    // dropped without sending.
    [[nodiscard]] std::optional<std::string> receive_until(
        std::chrono::steady_clock::time_point deadline);

  private:
    std::shared_ptr<ReplyChannel> m_channel;
};

struct ReplyEnds {
    ReplySender sender;
    ReplyReceiver receiver;
};

[[nodiscard]] ReplyEnds make_reply_channel();

}  // namespace account_auth
