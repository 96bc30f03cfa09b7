#pragma once

// What start-up hands to the setup step, and how start-up ends when it cannot go on.

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// Created by start-up and moved whole into the setup step, which owns it from then on.
struct StartupValues {
    std::string api_token;
    std::string init_script;
    uint16_t port = 0;
};

// A start-up step that cannot continue: the line written to standard error and
// the status the process ends with.
struct StartupFailure {
    std::string message;
    int exit_status = 1;
};

inline constexpr int EXIT_STARTUP_FAILED = 1;
// Used when the context thread ends abnormally.
inline constexpr int EXIT_CONTEXT_FAILED = 101;

[[nodiscard]] StartupFailure random_source_failure(std::string_view error);
[[nodiscard]] StartupFailure context_thread_spawn_failure(std::string_view error);
[[nodiscard]] StartupFailure context_thread_failure();
[[nodiscard]] StartupFailure build_failure(std::string_view error);
[[nodiscard]] StartupFailure setup_failure(std::string_view error);

// Writes the message and a line feed to standard error and ends the process.
[[noreturn]] void exit_with(const StartupFailure& failure);

}  // namespace shell
