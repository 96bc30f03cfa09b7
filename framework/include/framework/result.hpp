#pragma once

// Failures as values: an operation returns its result or a user-facing text.

#include <expected>
#include <string>
#include <utility>

namespace framework {

template <typename T>
using Result = std::expected<T, std::string>;

// Shorthand for returning a failure: `return fail("window not found");`
inline std::unexpected<std::string> fail(std::string message) {
    return std::unexpected<std::string>(std::move(message));
}

}  // namespace framework
