#pragma once

// What a second launch hands to the running copy: its argument list and
// working directory, as one JSON object {"args": [...], "cwd": "..."}.
//
// Thread safety: plain values and pure functions.

#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"

namespace framework::plugins {

struct SecondLaunch {
    std::vector<std::string> args;
    std::string cwd;

    friend bool operator==(const SecondLaunch&, const SecondLaunch&) = default;
};

// Bytes that are not UTF-8 are replaced by U+FFFD.
[[nodiscard]] std::string encode_second_launch(const SecondLaunch& launch);
[[nodiscard]] Result<SecondLaunch> decode_second_launch(std::string_view text);

// This process's arguments (from /proc/self/cmdline) and working directory.
[[nodiscard]] SecondLaunch this_launch();

}  // namespace framework::plugins
