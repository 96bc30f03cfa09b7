#pragma once

#include <string_view>

// Start-up trace points. The program as shipped links empty definitions; the
// start-up benchmark links a recorder in their place (bench/app), so the trace
// costs the shipped program one empty call per phase and reads no switch.
namespace framework::startup_trace {

// A start-up phase has just ended. Main thread only.
void mark(std::string_view phase) noexcept;

// Script the recorder adds to the main page; empty in the shipped program.
[[nodiscard]] std::string_view page_script() noexcept;

}  // namespace framework::startup_trace
