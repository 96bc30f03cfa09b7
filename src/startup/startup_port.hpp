#pragma once

// The agent server's loopback port. Thread-safe apart from reading the environment.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace shell {

inline constexpr std::string_view LOOPBACK_HOST = "127.0.0.1";
inline constexpr uint16_t DEFAULT_PORT = 8765;
inline constexpr int PORT_PROBE_ATTEMPTS = 10;
inline constexpr std::chrono::milliseconds PORT_PROBE_PAUSE{500};

// An optional single "+", then ASCII digits only, at most 65535.
[[nodiscard]] std::optional<uint16_t> parse_port(std::string_view text);

struct PortProbeOptions {
    uint16_t default_port = DEFAULT_PORT;
    int attempts = PORT_PROBE_ATTEMPTS;
    std::chrono::milliseconds pause = PORT_PROBE_PAUSE;
    // Null means a real sleep (resumed after signals for the time left).
    std::function<void(std::chrono::milliseconds)> sleep;
};

// TASKHAND_PORT's raw value (null when absent) when it parses; otherwise the
// default port once a bind to it succeeds, else a port the system assigns on
// the loopback host, and the default port when even that fails.
[[nodiscard]] uint16_t choose_port(const char* taskhand_port, const PortProbeOptions& options);

// The same, reading TASKHAND_PORT from the environment.
[[nodiscard]] uint16_t choose_port();

}  // namespace shell
