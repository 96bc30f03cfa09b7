/*
 * Runs a helper process while keep-awake is on. At startup the saved setting decides whether a
 * child is started; the state object then owns it, and later changes go through its mutex.
 */
#include "desktop/keep_awake.hpp"

#include "desktop/desktop_settings.hpp"
#include "util/file_io.hpp"

namespace shell {

std::string keep_awake_helper_path(const std::optional<std::string>& executable) {
    if (executable) {
        // Keeping the slash means an executable directly under the root gives "/" and not an empty
        // folder.
        if (const size_t slash = executable->find_last_of('/'); slash != std::string::npos) {
            return util::join_path(executable->substr(0, slash + 1), KEEP_AWAKE_HELPER_NAME);
        }
    }
    return std::string(KEEP_AWAKE_HELPER_NAME);
}

std::optional<util::ChildProcess> start_keep_awake(const std::string& helper) {
    auto child = util::spawn({helper});
    if (!child) {
        return std::nullopt;
    }
    return std::move(*child);
}

std::optional<util::ChildProcess> restore_keep_awake(const std::string& helper,
                                                     const std::string& state_dir) {
    if (!read_keep_awake_setting(state_dir)) {
        return std::nullopt;
    }
    return start_keep_awake(helper);
}

KeepAwakeState::~KeepAwakeState() {
    if (m_child) {
        util::kill_child(*m_child);
    }
}

bool KeepAwakeState::active() const {
    std::lock_guard lock(m_mutex);
    return m_child.has_value();
}

std::optional<util::ChildProcess> KeepAwakeState::take() {
    std::lock_guard lock(m_mutex);
    // Empties the holder, so the destructor no longer kills the child and the caller must end it.
    return std::exchange(m_child, std::nullopt);
}

// Asking for the state already held leaves the child alone but still rewrites the file. What is
// saved is the outcome, not the request: if the helper fails to start, false is written and
// returned.
bool KeepAwakeState::set(bool enabled, const std::string& helper, const std::string& state_dir) {
    std::lock_guard lock(m_mutex);
    if (enabled && !m_child) {
        m_child = start_keep_awake(helper);
    } else if (!enabled && m_child) {
        util::release_child(*std::exchange(m_child, std::nullopt));
    }
    const bool active = m_child.has_value();
    write_keep_awake_setting(state_dir, active);
    return active;
}

}  // namespace shell
