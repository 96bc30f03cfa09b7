/*
 * Builds one comma-separated proxy-exclusion list from two input lists and the loopback defaults,
 * then stores it under both spellings of the variable. Lists are cut at commas, pieces are
 * cleaned, and new ones go into one shared vector, so the lower-case list comes first and the
 * defaults last.
 */
#include "agent_server/no_proxy.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

#include "util/utf8.hpp"

namespace shell {
namespace {

bool is_ipv6_address(const std::string& text) {
    // inet_pton reads a C string: text after a NUL must not ride along on a valid prefix.
    in6_addr address{};
    return text.find('\0') == std::string::npos &&
           ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

std::string normalised_piece(std::string_view piece) {
    std::string trimmed(util::trim_unicode_whitespace(piece));
    // "[::1]" becomes "::1" and so counts as the same entry as the default; "[host]" keeps its
    // brackets because the inside is not an IPv6 address.
    if (trimmed.size() > 1 && trimmed.front() == '[' && trimmed.back() == ']') {
        std::string inside = trimmed.substr(1, trimmed.size() - 2);
        if (is_ipv6_address(inside)) {
            return inside;
        }
    }
    return trimmed;
}

void add_pieces(std::vector<std::string>& kept, std::string_view list) {
    while (true) {
        const size_t comma = list.find(',');
        // Without a comma, substr runs to the end; an empty list gives one empty piece, which the
        // next test drops.
        std::string piece = normalised_piece(list.substr(0, comma));
        if (!piece.empty() && std::find(kept.begin(), kept.end(), piece) == kept.end()) {
            kept.push_back(std::move(piece));
        }
        if (comma == std::string_view::npos) {
            return;
        }
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

std::string merged_no_proxy(std::string_view lower, std::string_view upper) {
    std::vector<std::string> kept;
    add_pieces(kept, lower);
    add_pieces(kept, upper);
    for (const auto& piece : NO_PROXY_DEFAULTS) {
        add_pieces(kept, piece);
    }
    std::string joined;
    for (const auto& piece : kept) {
        if (!joined.empty()) {
            joined += ',';
        }
        joined += piece;
    }
    return joined;
}

void merge_no_proxy(LaunchCommand& command) {
    // Both spellings are read before either is overwritten.
    const std::string merged =
        merged_no_proxy(command_env_var(command, "no_proxy"), command_env_var(command, "NO_PROXY"));
    command.env["no_proxy"] = merged;
    command.env["NO_PROXY"] = merged;
}

}  // namespace shell
