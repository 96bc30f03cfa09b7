/*
 * Turns startup tracing into no-ops: marks vanish and the script is empty.
 */
#include "framework/startup_trace.hpp"

namespace framework::startup_trace {

void mark(std::string_view) noexcept {}

std::string_view page_script() noexcept {
    return {};
}

}  // namespace framework::startup_trace
