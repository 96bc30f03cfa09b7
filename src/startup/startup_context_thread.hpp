#pragma once

// Runs the build of the application context on a thread of its own with a large
// stack while the calling thread waits.

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "startup/startup.hpp"

namespace shell {

inline constexpr std::size_t CONTEXT_THREAD_STACK_BYTES = 8 * 1024 * 1024;
// Thread names are at most 15 characters.
inline constexpr const char* CONTEXT_THREAD_NAME = "gen-app-context";

struct ContextThreadError {
    enum class Kind { SpawnFailed, EndedAbnormally };
    Kind kind;
    std::string description;
};

// Starts the thread, runs body there and joins it. An exception escaping body
// counts as an abnormal end; it never reaches the caller.
[[nodiscard]] std::expected<void, ContextThreadError> run_on_context_thread(
    std::function<void()> body,
    std::size_t stack_bytes = CONTEXT_THREAD_STACK_BYTES);

template <class T>
[[nodiscard]] std::expected<T, ContextThreadError> build_on_context_thread(
    std::function<T()> build) {
    std::optional<T> result;
    auto ran = run_on_context_thread([&] { result.emplace(build()); });
    if (!ran) {
        return std::unexpected(std::move(ran.error()));
    }
    return std::move(*result);
}

[[nodiscard]] StartupFailure to_startup_failure(const ContextThreadError& error);

}  // namespace shell
