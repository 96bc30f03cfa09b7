#pragma once

// Move-only owner of one GObject reference.

#include <glib-object.h>

#include <utility>

namespace framework::gtk {

template <typename T>
class GObjectPtr {
  public:
    GObjectPtr() = default;
    // Takes over a reference the caller already owns (a "transfer full" return).
    static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
    // Adds a reference of its own to a borrowed object.
    static GObjectPtr ref(T* object) {
        if (object)
            g_object_ref(object);
        return GObjectPtr(object);
    }

    GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) {
            reset();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    ~GObjectPtr() { reset(); }

    void reset() {
        if (m_object)
            g_object_unref(std::exchange(m_object, nullptr));
    }
    // Gives up the reference without dropping it.
    [[nodiscard]] T* release() { return std::exchange(m_object, nullptr); }
    [[nodiscard]] T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

  private:
    explicit GObjectPtr(T* object) : m_object(object) {}
    T* m_object = nullptr;
};

}  // namespace framework::gtk
