#pragma once

// An unbounded first-in first-out channel between threads. Senders may be
// copied; when the last one is gone a waiting receiver wakes up with nothing.
// When the receiver is gone, sends fail and queued values are dropped (which
// closes any reply channels they carry). Thread-safe.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vyx_stt {

namespace detail {

template <typename T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t senders = 1;
    bool receiver_alive = true;
};

}  // namespace detail

template <typename T>
class Sender {
  public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : m_state(std::move(state)) {}
    Sender(const Sender& other) : m_state(other.m_state) {
        if (m_state) {
            std::lock_guard lock(m_state->mutex);
            ++m_state->senders;
        }
    }
    Sender(Sender&& other) noexcept : m_state(std::move(other.m_state)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(m_state, other.m_state);
        return *this;
    }
    ~Sender() { release(); }

    // False when the receiver is gone; the value is dropped then.
    bool send(T value) {
        if (!m_state) {
            return false;
        }
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->receiver_alive) {
                return false;
            }
            m_state->queue.push_back(std::move(value));
        }
        m_state->ready.notify_one();
        return true;
    }

  private:
    void release() {
        if (!m_state) {
            return;
        }
        bool last = false;
        {
            std::lock_guard lock(m_state->mutex);
            last = --m_state->senders == 0;
        }
        if (last) {
            m_state->ready.notify_all();
        }
        m_state.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> m_state;
};

template <typename T>
class Receiver {
  public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : m_state(std::move(state)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept = default;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() {
        if (!m_state) {
            return;
        }
        std::deque<T> dropped;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->receiver_alive = false;
            dropped.swap(m_state->queue);
        }
        // The dropped values are destroyed outside the lock: they may own
        // senders of other channels.
    }

    // Waits without a time limit; nothing once every sender is gone and the
    // queue is empty.
    std::optional<T> recv() {
        std::unique_lock lock(m_state->mutex);
        m_state->ready.wait(lock, [&] { return !m_state->queue.empty() || m_state->senders == 0; });
        if (m_state->queue.empty()) {
            return std::nullopt;
        }
        T value = std::move(m_state->queue.front());
        m_state->queue.pop_front();
        return value;
    }

  private:
    std::shared_ptr<detail::ChannelState<T>> m_state;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace vyx_stt
