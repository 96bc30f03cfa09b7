/*
 * Turns start-up errors into the line to print and the status to end with. The builders only fill
 * in a StartupFailure, so a caller may use the message alone; exit_with does the printing and ends
 * the process.
 */
#include "startup/startup.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace shell {

StartupFailure random_source_failure(std::string_view error) {
    return {fmt::format("could not retrieve random bytes for the API token: {}", error),
            EXIT_STARTUP_FAILED};
}

StartupFailure context_thread_spawn_failure(std::string_view error) {
    return {fmt::format("unable to create thread with 8MiB stack: {}", error), EXIT_STARTUP_FAILED};
}

StartupFailure context_thread_failure() {
    return {"the generated application context failed during creation", EXIT_CONTEXT_FAILED};
}

StartupFailure build_failure(std::string_view error) {
    return {fmt::format("error while building Brimly Tessaro: {}", error), EXIT_STARTUP_FAILED};
}

StartupFailure setup_failure(std::string_view error) {
    return {fmt::format("Failed to setup app: {}", error), EXIT_STARTUP_FAILED};
}

void exit_with(const StartupFailure& failure) {
    fmt::print(stderr, "{}\n", failure.message);
    std::fflush(stderr);
    // Static destructors and atexit handlers still run, but the stack is not unwound, so the
    // callers' local objects are not destroyed.
    std::exit(failure.exit_status);
}

}  // namespace shell
