#pragma once

// Managed state: one value per type, registered once and found again by type.
//
// Thread safety: every member may be called from any thread; the table is
// behind its own lock. The values themselves guard their own data.

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace framework {

class StateRegistry {
  public:
    // Registers `value` for T. When T is already registered the first value
    // stays and `value` is dropped (after the lock is released, so its
    // destructor may take locks of its own); returns whether it was kept.
    template <typename T>
    bool manage(std::shared_ptr<T> value) {
        return manage_erased(std::type_index(typeid(T)), std::move(value));
    }

    // For values that cannot move (a mutex inside), pass a shared pointer.
    template <typename T>
    bool manage(T value) {
        return manage<T>(std::make_shared<T>(std::move(value)));
    }

    // The registered value of T, or null.
    template <typename T>
    [[nodiscard]] std::shared_ptr<T> get() const {
        return std::static_pointer_cast<T>(get_erased(std::type_index(typeid(T))));
    }

  private:
    bool manage_erased(std::type_index type, std::shared_ptr<void> value);
    [[nodiscard]] std::shared_ptr<void> get_erased(std::type_index type) const;

    mutable std::mutex m_mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_values;
};

}  // namespace framework
