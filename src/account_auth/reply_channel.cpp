/*
 * Passes a reply between threads through a shared block that holds at most one message. Both ends
 * own the block, so either may go first; each marks its departure under the mutex, which guards
 * all the fields.
 */
#include "account_auth/reply_channel.hpp"

#include <utility>

namespace account_auth {

class ReplyChannel {
  public:
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> message;
    bool sender_alive = true;
    bool receiver_alive = true;
};

ReplyEnds make_reply_channel() {
    auto channel = std::make_shared<ReplyChannel>();
    return ReplyEnds{ReplySender(channel), ReplyReceiver(channel)};
}

ReplySender::~ReplySender() {
    if (!m_channel) {
        return;
    }
    {
        std::lock_guard lock(m_channel->mutex);
        m_channel->sender_alive = false;
    }
    m_channel->changed.notify_all();
}

void ReplySender::send(std::string message) {
    {
        std::lock_guard lock(m_channel->mutex);
        // A pending message is never overwritten, and nothing is stored once the receiver has
        // gone.
        if (!m_channel->receiver_alive || m_channel->message) {
            return;
        }
        m_channel->message = std::move(message);
    }
    m_channel->changed.notify_all();
}

ReplyReceiver::~ReplyReceiver() {
    if (!m_channel) {
        return;
    }
    std::lock_guard lock(m_channel->mutex);
    m_channel->receiver_alive = false;
    m_channel->message.reset();
}

std::optional<std::string> ReplyReceiver::receive_until(
    std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_channel->mutex);
    // The predicate covers spurious wakeups and a reply sent before the wait began. A message left
    // by a sender that has since gone is still returned; otherwise its departure ends the wait
    // early with nothing.
    m_channel->changed.wait_until(
        lock, deadline, [&] { return m_channel->message.has_value() || !m_channel->sender_alive; });
    return std::exchange(m_channel->message, std::nullopt);
}

}  // namespace account_auth
