#pragma once

// desktop.json in the state directory: the shell's own switches (keep-awake).
// Written in place; readers ignore members they do not know.

#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view DESKTOP_SETTINGS_NAME = "desktop.json";

// True only for an object whose keep_awake member is the boolean true; every
// problem with the file reads as false, and anything but a regular file (a
// FIFO, socket or device) is never opened.
[[nodiscard]] bool read_keep_awake_setting(const std::string& state_dir);

// The compact object with the single member keep_awake, written over the file
// (folders created as needed); anything but a regular file of that name is left
// alone. Failures are silent.
void write_keep_awake_setting(const std::string& state_dir, bool keep_awake);

}  // namespace shell
