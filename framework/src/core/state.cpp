/*
 * Holds at most one type-erased value per type behind a mutex; the first one registered stays.
 */
#include "framework/state.hpp"

namespace framework {

bool StateRegistry::manage_erased(std::type_index type, std::shared_ptr<void> value) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_values.contains(type)) {
            m_values.emplace(type, std::move(value));
            return true;
        }
    }
    // The second value is dropped here, outside the lock.
    value.reset();
    return false;
}

// Hands out shared ownership, so the value outlives the lock; null when the type has no entry.
std::shared_ptr<void> StateRegistry::get_erased(std::type_index type) const {
    std::lock_guard lock(m_mutex);
    auto found = m_values.find(type);
    return found == m_values.end() ? nullptr : found->second;
}

}  // namespace framework
