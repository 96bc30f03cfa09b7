#pragma once

// Changing one variable of the process's environment while other threads may
// read it. The libraries' own threads start before main and read the
// environment with getenv(), which walks the array `environ` points to without
// any lock; setenv() and unsetenv() change that array in place or reallocate
// it, so a reader at that moment can miss a variable or read freed memory.
// Here each change is made in a new array that is published with one pointer
// store; readers see the old array or the new one, never a half-changed one,
// and the old one stays allocated for a reader still walking it.
//
// One thread at a time may change the environment (the main thread); the app
// changes it nowhere else once other threads run. Each change keeps a copy of
// the array alive until the process ends, so this is for a few changes only.

#include <string_view>

namespace framework::gtk {

// Sets `name` to `value`, replacing an earlier value.
void publish_environment_variable(std::string_view name, std::string_view value);

// Removes every entry of `name`.
void withdraw_environment_variable(std::string_view name);

}  // namespace framework::gtk
