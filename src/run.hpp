#pragma once

// The process's way up: environment, port, settings, token, page globals, the
// framework's registrations, the context on its own thread, build and run.
// Main thread only; never returns.

namespace shell {

[[noreturn]] void run();

}  // namespace shell
