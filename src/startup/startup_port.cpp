/*
 * Settles the agent server's port by trial binding. A parsable environment value wins without
 * being probed; otherwise the default port is tried repeatedly, and last the system picks one. The
 * probe sockets are local to this code and are not handed on, so the server has to bind the chosen
 * port itself.
 */
#include "startup/startup_port.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <thread>

#include "util/fd.hpp"
#include "util/utf8.hpp"

namespace shell {

// "+8080" gives 8080 and "0080" gives 80, while "", "+" and "++1" give nothing. Zero passes, so
// "0" is returned as port 0.
std::optional<uint16_t> parse_port(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
        // Testing after each digit keeps value at no more than 65535 * 10 + 9 before the test, far
        // below the 32-bit limit, however long the text. "70000" passes as 7000 and is refused at
        // the last digit.
        if (value > 65535) {
            return std::nullopt;
        }
    }
    return static_cast<uint16_t>(value);
}

namespace {

// Port and host are stored in network byte order. inet_pton needs a terminated string, which
// data() gives here only because LOOPBACK_HOST views a whole literal.
sockaddr_in loopback_address(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, LOOPBACK_HOST.data(), &address.sin_addr);
    return address;
}

// A listening socket on the loopback host, the way the agent server will bind it.
util::UniqueFd bind_and_listen(uint16_t port) {
    util::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) {
        return {};
    }
    // SO_REUSEADDR lets the bind succeed while old connections on the port linger in TIME_WAIT; on
    // Linux a live listener still makes it fail.
    const int on = 1;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = loopback_address(port);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), 128) != 0) {
        return {};
    }
    return socket;
}

// Binding to port 0 makes the kernel choose a free port, which getsockname then reads back.
std::optional<uint16_t> assigned_port() {
    util::UniqueFd socket = bind_and_listen(0);
    if (!socket) {
        return std::nullopt;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        return std::nullopt;
    }
    return ntohs(bound.sin_port);
}

}  // namespace

uint16_t choose_port(const char* taskhand_port, const PortProbeOptions& options) {
    if (taskhand_port != nullptr && util::is_valid_utf8(taskhand_port)) {
        if (auto port = parse_port(taskhand_port)) {
            return *port;
        }
    }
    for (int attempt = 0; attempt < options.attempts; ++attempt) {
        if (bind_and_listen(options.default_port)) {
            return options.default_port;
        }
        // The pause follows each failed try, the last included, so the defaults wait 10 * 500 ms =
        // 5 s before a system-assigned port is asked for.
        if (options.sleep) {
            options.sleep(options.pause);
        } else {
            std::this_thread::sleep_for(options.pause);
        }
    }
    return assigned_port().value_or(options.default_port);
}

uint16_t choose_port() {
    return choose_port(std::getenv("TASKHAND_PORT"), PortProbeOptions{});
}

}  // namespace shell
