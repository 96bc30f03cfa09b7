// The URL's getters, its serialisation and its origin.

#include "url/url.hpp"

#include "url/url_internal.hpp"

namespace url {
namespace detail {

namespace {

// An empty port marks a special scheme without a default port, which is the case for "file".
struct SpecialScheme {
    std::string_view name;
    std::optional<uint16_t> port;
};

constexpr SpecialScheme SPECIAL_SCHEMES[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

const SpecialScheme* find_special(std::string_view scheme) {
    for (const auto& special : SPECIAL_SCHEMES) {
        if (special.name == scheme) {
            return &special;
        }
    }
    return nullptr;
}

}  // namespace

// Gives nothing both for "file" and for a scheme that is not in the table; is_special_scheme tells
// the two apart.
std::optional<uint16_t> default_port(std::string_view scheme) {
    const SpecialScheme* special = find_special(scheme);
    return special != nullptr ? special->port : std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
    return find_special(scheme) != nullptr;
}

}  // namespace detail

// Joins the stored parts without escaping anything, so each part must already be in its serialised
// form.
std::string Url::href() const {
    std::string out;
    // The extra 16 covers the separators and the port: ":", "//", ":", "@", ":", five port digits,
    // "?" and "#" come to 13.
    out.reserve(m_scheme.size() + m_username.size() + m_password.size() + m_path.size() +
                (m_host ? m_host->size() : 0) + (m_query ? m_query->size() : 0) +
                (m_fragment ? m_fragment->size() : 0) + 16);
    out.append(m_scheme);
    out.push_back(':');
    if (m_host) {
        out.append("//");
        if (!m_username.empty() || !m_password.empty()) {
            out.append(m_username);
            if (!m_password.empty()) {
                out.push_back(':');
                out.append(m_password);
            }
            out.push_back('@');
        }
        out.append(*m_host);
        if (m_port) {
            out.push_back(':');
            out.append(std::to_string(*m_port));
        }
    } else if (!m_opaque_path && m_path.starts_with("//")) {
        // Without "/." the empty first segment would read back as an authority.
        out.append("/.");
    }
    out.append(m_path);
    if (m_query) {
        out.push_back('?');
        out.append(*m_query);
    }
    if (m_fragment) {
        out.push_back('#');
        out.append(*m_fragment);
    }
    return out;
}

std::string Url::protocol() const {
    return m_scheme + ":";
}

std::string Url::host() const {
    if (!m_host) {
        return {};
    }
    if (!m_port) {
        return *m_host;
    }
    return *m_host + ":" + std::to_string(*m_port);
}

std::string Url::hostname() const {
    return m_host.value_or(std::string{});
}

std::string Url::port() const {
    return m_port ? std::to_string(*m_port) : std::string{};
}

std::string Url::search() const {
    return m_query && !m_query->empty() ? "?" + *m_query : std::string{};
}

std::string Url::hash() const {
    return m_fragment && !m_fragment->empty() ? "#" + *m_fragment : std::string{};
}

std::optional<Url::TupleOrigin> Url::tuple_origin() const {
    if (m_scheme == "blob") {
        // A blob URL carries the origin of the http(s) URL it wraps.
        const auto inner = parse(m_path);
        if (inner && (inner->m_scheme == "http" || inner->m_scheme == "https")) {
            return inner->tuple_origin();
        }
        return std::nullopt;
    }
    // "file" is special but still has an opaque origin, and a non-special scheme gets no tuple
    // even when it has a host.
    if (!m_special || m_scheme == "file" || !m_host) {
        return std::nullopt;
    }
    return TupleOrigin{m_scheme, *m_host, m_port};
}

std::string Url::origin() const {
    const auto tuple = tuple_origin();
    if (!tuple) {
        return "null";
    }
    std::string out = tuple->scheme + "://" + tuple->host;
    if (tuple->port) {
        out.append(":" + std::to_string(*tuple->port));
    }
    return out;
}

// Compares tuples rather than origin() strings, because two opaque origins both print as "null"
// and would wrongly look equal.
bool Url::same_origin(const Url& other) const {
    const auto mine = tuple_origin();
    const auto theirs = other.tuple_origin();
    return mine && theirs && mine->scheme == theirs->scheme && mine->host == theirs->host &&
           mine->port == theirs->port;
}

}  // namespace url
