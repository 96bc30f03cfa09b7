#pragma once

// A value behind a mutex that remembers when a holder failed. C++ mutexes have
// no notion of a holder that unwinds mid-update, so a guard that is destroyed by
// a propagating exception marks the lock broken; later lockers see the mark and
// decide themselves whether the value can still be trusted. Thread-safe.

#include <exception>
#include <mutex>
#include <utility>

namespace vyx_stt {

template <typename T>
class Lockable {
  public:
    Lockable() = default;
    explicit Lockable(T value) : m_value(std::move(value)) {}
    Lockable(const Lockable&) = delete;
    Lockable& operator=(const Lockable&) = delete;

    class Guard {
      public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() {
            if (std::uncaught_exceptions() > m_uncaught_at_entry) {
                m_owner.m_broken = true;
            }
        }

        // True when an earlier holder failed while holding the lock.
        [[nodiscard]] bool broken() const { return m_was_broken; }
        T& operator*() { return m_owner.m_value; }
        T* operator->() { return &m_owner.m_value; }

      private:
        friend class Lockable;
        explicit Guard(Lockable& owner)
            : m_lock(owner.m_mutex),
              m_owner(owner),
              m_was_broken(owner.m_broken),
              m_uncaught_at_entry(std::uncaught_exceptions()) {}

        std::unique_lock<std::mutex> m_lock;
        Lockable& m_owner;
        bool m_was_broken;
        int m_uncaught_at_entry;
    };

    [[nodiscard]] Guard lock() { return Guard(*this); }

  private:
    std::mutex m_mutex;
    bool m_broken = false;
    T m_value{};
};

}  // namespace vyx_stt
