#pragma once

// URL parsing as browsers do it: the same normalisation, the same parts and the same
// origins, so that a check made here agrees with what the web view will load.
// Every function is pure and safe to call from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace url {

class Url;

// Parses `input`, resolved against `base` when given. std::nullopt when the input is not
// a URL (or, with a base, not a reference that resolves against it).
[[nodiscard]] std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// Splits an application/x-www-form-urlencoded string (a query without its "?") into
// decoded name/value pairs, in order. Ill-formed UTF-8 after decoding becomes U+FFFD.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> form_urlencoded_pairs(
    std::string_view query);

class Url {
  public:
    // The serialised URL and its parts, as a browser's URL object reports them.
    [[nodiscard]] std::string href() const;
    [[nodiscard]] std::string protocol() const;  // "https:"
    [[nodiscard]] std::string username() const { return m_username; }
    [[nodiscard]] std::string password() const { return m_password; }
    [[nodiscard]] std::string host() const;      // hostname plus ":port" when a port is set
    [[nodiscard]] std::string hostname() const;  // "[::1]" for IPv6
    [[nodiscard]] std::string port() const;      // "" when absent or the scheme's default
    [[nodiscard]] std::string pathname() const { return m_path; }
    [[nodiscard]] std::string search() const;  // "" for no query and for an empty one
    [[nodiscard]] std::string hash() const;    // "" for no fragment and for an empty one
    [[nodiscard]] std::string origin() const;  // "null" for an opaque origin

    // A "?" or "#" that was present, even with nothing after it.
    [[nodiscard]] bool has_query() const { return m_query.has_value(); }
    [[nodiscard]] bool has_fragment() const { return m_fragment.has_value(); }
    [[nodiscard]] std::string_view scheme() const { return m_scheme; }
    // The port written in the URL; absent when none was written or it was the default.
    [[nodiscard]] std::optional<uint16_t> explicit_port() const { return m_port; }
    // True when both have the same (scheme, host, port) origin. Opaque origins match nothing,
    // not even themselves.
    [[nodiscard]] bool same_origin(const Url& other) const;

    // Raw parts for callers that need to tell "absent" from "empty".
    [[nodiscard]] bool has_host() const { return m_host.has_value(); }
    [[nodiscard]] bool has_opaque_path() const { return m_opaque_path; }
    [[nodiscard]] bool is_special() const { return m_special; }
    [[nodiscard]] const std::optional<std::string>& query() const { return m_query; }
    [[nodiscard]] const std::optional<std::string>& fragment() const { return m_fragment; }

  private:
    friend class Parser;
    struct TupleOrigin {
        std::string scheme;
        std::string host;
        std::optional<uint16_t> port;
    };
    [[nodiscard]] std::optional<TupleOrigin> tuple_origin() const;

    std::string m_scheme;
    std::string m_username;
    std::string m_password;
    std::optional<std::string> m_host;  // serialised host
    std::optional<uint16_t> m_port;     // never the scheme's default
    // The path as it serialises: "/a/b" for the segments {"a", "b"}, "" for none; an opaque
    // path is kept as written.
    std::string m_path;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
    bool m_opaque_path = false;
    bool m_special = false;
};

}  // namespace url
