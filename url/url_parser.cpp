// The URL parser: a state machine over the input, one method per state. It works on UTF-8
// bytes; every non-ASCII byte is either copied into a host that is decoded later or
// percent-encoded, so byte-wise processing gives the same result as code-point-wise.

#include <cstddef>

#include "url/url.hpp"
#include "url/url_internal.hpp"

namespace url {

using detail::ascii_lower;
using detail::encode_set;
using detail::EncodeSetName;
using detail::is_ascii_alpha;
using detail::is_ascii_digit;

namespace {

// Lies outside 0..255, the range of input bytes held in m_c, so no byte, not even 0xFF or NUL, can
// be taken for the end of the input.
constexpr int END = -1;

// Says how the next step reads the byte at the pointer. Failure is final: run() tests for it after
// each step and gives up. Success has no state of its own; parsing is done when a step leaves the
// pointer at the end of the input.
enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
    Failure,
};

// The cast matters where char is signed: bytes from 0x80 up would be negative there and pass the
// test, so a trailing "é" would be trimmed away.
bool is_c0_control_or_space(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

bool is_tab_or_newline(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

// Leading and trailing controls and spaces go, and so do tabs and newlines anywhere.
std::string_view clean_input(std::string_view input, std::string& storage) {
    while (!input.empty() && is_c0_control_or_space(input.front())) {
        input.remove_prefix(1);
    }
    while (!input.empty() && is_c0_control_or_space(input.back())) {
        input.remove_suffix(1);
    }
    bool has_tab_or_newline = false;
    for (char c : input) {
        has_tab_or_newline = has_tab_or_newline || is_tab_or_newline(c);
    }
    // Only a tab or newline left inside the text calls for this copy. The result then views
    // `storage`, so the caller must keep both `storage` and the bytes behind `input` alive while
    // using it.
    if (has_tab_or_newline) {
        storage.reserve(input.size());
        for (char c : input) {
            if (!is_tab_or_newline(c)) {
                storage.push_back(c);
            }
        }
        input = storage;
    }
    if (!detail::is_well_formed_utf8(input)) {
        // The repaired string is complete before it is assigned, so this works even when `input`
        // already views `storage`.
        storage = detail::to_well_formed_utf8(input);
        input = storage;
    }
    return input;
}

bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// The stricter form, for segments already stored in a path, where path() has turned a leading "c|"
// into "c:".
bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

// The letter must be a whole segment: "c:/x", "c|" and "c:?q" qualify, "c:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) {
        return false;
    }
    if (s.size() == 2) {
        return true;
    }
    const char third = s[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

// Lowers only `a`, so `b` has to be passed in lower case; a capital in `b` could never match.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != b[i]) {
            return false;
        }
    }
    return true;
}

// The encoded spelling can be tested here because path() leaves "%" alone when it encodes, so
// "%2E" arrives as it was written.
bool is_single_dot_segment(std::string_view s) {
    return s == "." || equals_ignoring_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
    return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
           equals_ignoring_case(s, "%2e%2e");
}

// The first segment of a serialised path ("/c:/x" gives "c:").
std::string_view first_segment(std::string_view path) {
    if (path.empty()) {
        return {};
    }
    // Starting at 1 skips the leading slash. For "/c:/x" `end` is 3, so 3 - 1 = 2 characters are
    // taken from index 1; without a second slash the rest of the path is the segment.
    const size_t end = path.find('/', 1);
    return path.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
}

}  // namespace

// Good for one run over one input. A state method looks at the byte under m_pointer, updates m_url
// or m_buffer and may choose the next state; run() then moves the pointer on by one. A method that
// wants the next state to see the same byte therefore steps back first, and one that uses up a
// second byte steps forward. m_buffer holds text whose role is not settled yet; whoever settles it
// must clear it, since later states append to it.
class Parser {
  public:
    Parser(std::string_view input, const Url* base) : m_input(input), m_base(base) {}

    // The end of the input gets a step of its own, with m_c set to END, so that states can finish
    // what they have buffered. The pointer is tested after the step: a state that steps back at
    // the end, as host() does, gets another round. The pointer is signed because stepping back
    // from the first byte takes it to -1.
    std::optional<Url> run() {
        const auto size = static_cast<std::ptrdiff_t>(m_input.size());
        for (m_pointer = 0;; ++m_pointer) {
            m_c = m_pointer < size ? static_cast<unsigned char>(m_input[m_pointer]) : END;
            step();
            if (m_state == State::Failure) {
                return std::nullopt;
            }
            if (m_pointer >= size) {
                break;
            }
        }
        // m_url is a member, so it would be copied without the move. The parser must not be run
        // again afterwards.
        return std::move(m_url);
    }

  private:
    void step() {
        switch (m_state) {
            case State::SchemeStart:
                return scheme_start();
            case State::Scheme:
                return scheme();
            case State::NoScheme:
                return no_scheme();
            case State::SpecialRelativeOrAuthority:
                return special_relative_or_authority();
            case State::PathOrAuthority:
                return path_or_authority();
            case State::Relative:
                return relative();
            case State::RelativeSlash:
                return relative_slash();
            case State::SpecialAuthoritySlashes:
                return special_authority_slashes();
            case State::SpecialAuthorityIgnoreSlashes:
                return special_authority_ignore_slashes();
            case State::Authority:
                return authority();
            case State::Host:
                return host();
            case State::Port:
                return port();
            case State::File:
                return file();
            case State::FileSlash:
                return file_slash();
            case State::FileHost:
                return file_host();
            case State::PathStart:
                return path_start();
            case State::Path:
                return path();
            case State::OpaquePath:
                return opaque_path();
            case State::Query:
                return query();
            case State::Fragment:
                return fragment();
            case State::Failure:
                return;
        }
    }

    // --- helpers -------------------------------------------------------------------------

    [[nodiscard]] std::string_view remaining() const {
        // At the end of the input `next` is one past the size, where substr() would throw, hence
        // the bound check.
        const auto next = static_cast<size_t>(m_pointer + 1);
        return next <= m_input.size() ? m_input.substr(next) : std::string_view{};
    }
    [[nodiscard]] std::string_view from_pointer() const {
        const auto at = static_cast<size_t>(m_pointer);
        return at <= m_input.size() ? m_input.substr(at) : std::string_view{};
    }
    [[nodiscard]] bool is(char c) const { return m_c == static_cast<unsigned char>(c); }
    [[nodiscard]] bool at_end() const { return m_c == END; }
    // Depends on the scheme being known, so set_scheme() has to run before a state asks this.
    [[nodiscard]] bool is_special_backslash() const { return m_url.m_special && is('\\'); }
    // Callers rule out the end first, because END would turn into an ordinary char value here.
    [[nodiscard]] char ch() const { return static_cast<char>(m_c); }

    void fail() { m_state = State::Failure; }

    // The current character and those after it up to (not including) the first one for which
    // `stops` holds; the pointer is left on the last character taken. Handling such runs in
    // one go gives the same result as one character per step, only faster.
    template <typename Stops>
    std::string_view take_run(Stops stops) {
        // The current character is taken without asking `stops`, so callers must deal with the end
        // of input and their own delimiters first. For ":1]" with ":" and "]" as stops, the run is
        // ":1" and the pointer rests on "1"; run() then moves it to "]".
        const auto start = static_cast<size_t>(m_pointer);
        size_t end = start + 1;
        while (end < m_input.size() && !stops(m_input[end])) {
            ++end;
        }
        m_pointer = static_cast<std::ptrdiff_t>(end) - 1;
        return m_input.substr(start, end - start);
    }

    void set_scheme(std::string scheme) {
        // Has to come before the move, which leaves `scheme` with an unspecified value.
        m_url.m_special = detail::is_special_scheme(scheme);
        m_url.m_scheme = std::move(scheme);
    }

    // Reads m_base without a null check: the states that call this are entered only after scheme()
    // or no_scheme() has found a base.
    void copy_authority_from_base() {
        m_url.m_username = m_base->m_username;
        m_url.m_password = m_base->m_password;
        m_url.m_host = m_base->m_host;
        m_url.m_port = m_base->m_port;
    }

    // An empty query is still a present one, which keeps "x?" distinct from "x". The emplace also
    // discards a query copied from the base.
    void start_query() {
        m_url.m_query.emplace();
        m_state = State::Query;
    }
    // The base's fragment is never copied, so a result has a fragment only when its own input
    // holds "#".
    void start_fragment() {
        m_url.m_fragment.emplace();
        m_state = State::Fragment;
    }

    // Drops the last segment together with its slash: "/a/b" becomes "/a", and "/a" becomes empty.
    // A file path that is just a drive, "/c:", stays as it is, so ".." cannot climb above the
    // drive.
    void shorten_path() {
        std::string& path = m_url.m_path;
        if (m_url.m_scheme == "file" && path.find('/', 1) == std::string::npos &&
            is_normalized_windows_drive_letter(first_segment(path))) {
            return;
        }
        const size_t last = path.rfind('/');
        if (last != std::string::npos) {
            path.erase(last);
        }
    }

    // The slash goes before the segment, so appending an empty segment to "/a" gives "/a/". That
    // is how a trailing slash is written.
    void append_segment(std::string_view segment) {
        m_url.m_path.push_back('/');
        m_url.m_path.append(segment);
    }

    // --- states --------------------------------------------------------------------------

    void scheme_start() {
        if (!at_end() && is_ascii_alpha(ch())) {
            m_buffer.push_back(ascii_lower(ch()));
            m_state = State::Scheme;
            return;
        }
        m_state = State::NoScheme;
        --m_pointer;
    }

    void scheme() {
        if (!at_end() && (detail::is_ascii_alpha(ch()) || is_ascii_digit(ch()) || is('+') ||
                          is('-') || is('.'))) {
            // Lowered while it is collected, so "FILE:" matches the lower-case names compared
            // below.
            m_buffer.push_back(ascii_lower(ch()));
            return;
        }
        if (is(':')) {
            set_scheme(std::move(m_buffer));
            // A moved-from string has an unspecified value, and later states append to this one.
            m_buffer.clear();
            if (m_url.m_scheme == "file") {
                m_state = State::File;
            } else if (m_url.m_special && m_base != nullptr && m_base->m_scheme == m_url.m_scheme) {
                // With equal schemes a special URL may still be relative: "http:x" against an http
                // base is read like "x".
                m_state = State::SpecialRelativeOrAuthority;
            } else if (m_url.m_special) {
                m_state = State::SpecialAuthoritySlashes;
            } else if (remaining().starts_with('/')) {
                m_state = State::PathOrAuthority;
                // Uses up the slash that remaining() showed, so the next state starts behind it:
                // at "b" for "a:/b".
                ++m_pointer;
            } else {
                m_url.m_opaque_path = true;
                m_state = State::OpaquePath;
            }
            return;
        }
        // Not a scheme after all: read the whole input again as a relative reference.
        m_buffer.clear();
        m_state = State::NoScheme;
        // run() adds one, so reading restarts at index 0. The text is read again rather than taken
        // from m_buffer because its letters were lowered there.
        m_pointer = -1;
    }

    void no_scheme() {
        // An opaque path has no segments to resolve against, so such a base accepts nothing but a
        // fragment; even an empty input fails.
        if (m_base == nullptr || (m_base->m_opaque_path && !is('#'))) {
            return fail();
        }
        if (m_base->m_opaque_path) {
            set_scheme(m_base->m_scheme);
            m_url.m_path = m_base->m_path;
            m_url.m_opaque_path = true;
            m_url.m_query = m_base->m_query;
            start_fragment();
            return;
        }
        m_state = m_base->m_scheme != "file" ? State::Relative : State::File;
        --m_pointer;
    }

    void special_relative_or_authority() {
        if (is('/') && remaining().starts_with('/')) {
            m_state = State::SpecialAuthorityIgnoreSlashes;
            ++m_pointer;
            return;
        }
        m_state = State::Relative;
        --m_pointer;
    }

    void path_or_authority() {
        if (is('/')) {
            m_state = State::Authority;
            return;
        }
        m_state = State::Path;
        --m_pointer;
    }

    void relative() {
        // Comes first because the backslash test on the next line depends on the scheme.
        set_scheme(m_base->m_scheme);
        if (is('/') || is_special_backslash()) {
            m_state = State::RelativeSlash;
            return;
        }
        // Takes over the base's parts first and lets the input override them: "?q" keeps the path,
        // "#f" keeps path and query, and an empty input keeps everything but the fragment.
        copy_authority_from_base();
        m_url.m_path = m_base->m_path;
        m_url.m_query = m_base->m_query;
        if (is('?')) {
            return start_query();
        }
        if (is('#')) {
            return start_fragment();
        }
        if (!at_end()) {
            // Other input replaces the last segment. Against "/a/b", "c" first shortens the path
            // to "/a", and path() then makes it "/a/c".
            m_url.m_query.reset();
            shorten_path();
            m_state = State::Path;
            --m_pointer;
        }
    }

    void relative_slash() {
        if (m_url.m_special && (is('/') || is('\\'))) {
            m_state = State::SpecialAuthorityIgnoreSlashes;
            return;
        }
        if (is('/')) {
            m_state = State::Authority;
            return;
        }
        // The base's path is left out: the input began with a slash, so its path starts from
        // empty.
        copy_authority_from_base();
        m_state = State::Path;
        --m_pointer;
    }

    void special_authority_slashes() {
        m_state = State::SpecialAuthorityIgnoreSlashes;
        if (is('/') && remaining().starts_with('/')) {
            ++m_pointer;
            return;
        }
        --m_pointer;
    }

    void special_authority_ignore_slashes() {
        if (!is('/') && !is('\\')) {
            m_state = State::Authority;
            --m_pointer;
        }
    }

    // Only an "@" or the end of the authority tells credentials from a host, so text is buffered
    // until one turns up, and a host is then read a second time by host().
    void authority() {
        if (is('@')) {
            if (m_at_sign_seen) {
                // The last "@" is the separator; an earlier one belongs to the credentials. In
                // "a@b@h" the first "@" stores "a", the second stores "%40b", and the username is
                // "a%40b". The userinfo set leaves "%" alone, so this is not encoded twice.
                m_buffer.insert(0, "%40");
            }
            m_at_sign_seen = true;
            append_userinfo(m_buffer);
            m_buffer.clear();
            return;
        }
        if (at_end() || is('/') || is('?') || is('#') || is_special_backslash()) {
            if (m_at_sign_seen && m_buffer.empty()) {
                return fail();
            }
            m_pointer -= static_cast<std::ptrdiff_t>(m_buffer.size()) + 1;
            m_buffer.clear();
            m_state = State::Host;
            return;
        }
        const bool special = m_url.m_special;
        m_buffer.append(take_run([special](char c) {
            return c == '@' || c == '/' || c == '?' || c == '#' || (special && c == '\\');
        }));
    }

    void append_userinfo(std::string_view credentials) {
        const auto& set = encode_set(EncodeSetName::Userinfo);
        for (char c : credentials) {
            // The first ":" splits name from password and is dropped. The flag outlives this call,
            // so later colons, even behind another "@", are encoded into the password: "a:b:c"
            // gives "a" and "b%3Ac".
            if (c == ':' && !m_password_token_seen) {
                m_password_token_seen = true;
                continue;
            }
            detail::append_percent_encoded(
                m_password_token_seen ? m_url.m_password : m_url.m_username, c, set);
        }
    }

    // On false the state is already Failure, so callers only have to return.
    bool set_host_from_buffer() {
        auto host = detail::parse_host(
            m_buffer, m_url.m_special ? detail::HostKind::Special : detail::HostKind::Opaque);
        if (!host) {
            fail();
            return false;
        }
        m_url.m_host = std::move(*host);
        m_buffer.clear();
        return true;
    }

    void host() {
        // Within brackets a colon is part of the address. In "[::1]:80" only the last one ends the
        // host, because "]" has cleared the flag by then.
        if (is(':') && !m_inside_brackets) {
            if (m_buffer.empty()) {
                return fail();
            }
            if (set_host_from_buffer()) {
                m_state = State::Port;
            }
            return;
        }
        if (at_end() || is('/') || is('?') || is('#') || is_special_backslash()) {
            --m_pointer;
            if (m_url.m_special && m_buffer.empty()) {
                return fail();
            }
            if (set_host_from_buffer()) {
                m_state = State::PathStart;
            }
            return;
        }
        if (is('[') || is(']')) {
            m_inside_brackets = is('[');
            m_buffer.push_back(ch());
            return;
        }
        const bool special = m_url.m_special;
        m_buffer.append(take_run([special](char c) {
            return c == ':' || c == '/' || c == '?' || c == '#' || c == '[' || c == ']' ||
                   (special && c == '\\');
        }));
    }

    void port() {
        if (!at_end() && is_ascii_digit(ch())) {
            // Testing after each digit keeps the value at 65535 or less, so the product cannot
            // overflow 32 bits. Leading zeros do no harm: "0080" is 80.
            m_port_value = m_port_value * 10 + static_cast<uint32_t>(ch() - '0');
            if (m_port_value > 65535) {
                return fail();
            }
            m_buffer.push_back(ch());
            return;
        }
        if (at_end() || is('/') || is('?') || is('#') || is_special_backslash()) {
            // The buffer only tells whether a digit was seen: "h:/" leaves the port unset, while
            // "h:0/" sets it to 0.
            if (!m_buffer.empty()) {
                const auto value = static_cast<uint16_t>(m_port_value);
                // A scheme without a default port gives std::nullopt, which equals no value, so
                // its port is kept.
                if (detail::default_port(m_url.m_scheme) == value) {
                    m_url.m_port.reset();
                } else {
                    m_url.m_port = value;
                }
                m_buffer.clear();
            }
            m_state = State::PathStart;
            --m_pointer;
            return;
        }
        fail();
    }

    void file() {
        set_scheme("file");
        // A file URL has an empty host, not a missing one, when nothing else supplies it.
        m_url.m_host.emplace();
        if (is('/') || is('\\')) {
            m_state = State::FileSlash;
            return;
        }
        if (m_base != nullptr && m_base->m_scheme == "file") {
            m_url.m_host = m_base->m_host;
            m_url.m_path = m_base->m_path;
            m_url.m_query = m_base->m_query;
            if (is('?')) {
                return start_query();
            }
            if (is('#')) {
                return start_fragment();
            }
            if (!at_end()) {
                m_url.m_query.reset();
                // A drive letter replaces the base's whole path: against "/c:/a", "d:/x" gives
                // "/d:/x". Other input only replaces the last segment.
                if (!starts_with_windows_drive_letter(from_pointer())) {
                    shorten_path();
                } else {
                    m_url.m_path.clear();
                }
                m_state = State::Path;
                --m_pointer;
            }
            return;
        }
        m_state = State::Path;
        --m_pointer;
    }

    void file_slash() {
        if (is('/') || is('\\')) {
            m_state = State::FileHost;
            return;
        }
        if (m_base != nullptr && m_base->m_scheme == "file") {
            m_url.m_host = m_base->m_host;
            const std::string_view base_first = first_segment(m_base->m_path);
            // An absolute path stays on the base's drive: against "/c:/a", "/x" gives "/c:/x", but
            // "/d:/x" names its own drive.
            if (!starts_with_windows_drive_letter(from_pointer()) &&
                is_normalized_windows_drive_letter(base_first)) {
                append_segment(base_first);
            }
        }
        m_state = State::Path;
        --m_pointer;
    }

    void file_host() {
        if (at_end() || is('/') || is('\\') || is('?') || is('#')) {
            --m_pointer;
            if (is_windows_drive_letter(m_buffer)) {
                // "file://c:/" names a drive, not a host; the buffer becomes the first segment.
                m_state = State::Path;
                return;
            }
            if (m_buffer.empty()) {
                m_url.m_host.emplace();
                m_state = State::PathStart;
                return;
            }
            if (!set_host_from_buffer()) {
                return;
            }
            if (m_url.m_host == "localhost") {
                m_url.m_host.emplace();
            }
            m_state = State::PathStart;
            return;
        }
        // A colon does not stop the run, so "c:" reaches the drive letter test in one piece.
        m_buffer.append(
            take_run([](char c) { return c == '/' || c == '\\' || c == '?' || c == '#'; }));
    }

    void path_start() {
        if (m_url.m_special) {
            m_state = State::Path;
            if (!is('/') && !is('\\')) {
                --m_pointer;
            }
            return;
        }
        if (is('?')) {
            return start_query();
        }
        if (is('#')) {
            return start_fragment();
        }
        if (!at_end()) {
            m_state = State::Path;
            if (!is('/')) {
                --m_pointer;
            }
        }
    }

    void path() {
        const bool slash = is('/') || is_special_backslash();
        if (at_end() || slash || is('?') || is('#')) {
            if (is_double_dot_segment(m_buffer)) {
                shorten_path();
                // At the end, "/a/b/.." has been cut to "/a" and now becomes "/a/". When a slash
                // follows, the next segment brings that slash itself.
                if (!slash) {
                    append_segment("");
                }
            } else if (is_single_dot_segment(m_buffer)) {
                if (!slash) {
                    append_segment("");
                }
            } else {
                // Only the first segment can be a drive, hence the test for an empty path. The "|"
                // is still there to be found because the path set does not encode it.
                if (m_url.m_scheme == "file" && m_url.m_path.empty() &&
                    is_windows_drive_letter(m_buffer)) {
                    m_buffer[1] = ':';
                }
                append_segment(m_buffer);
            }
            m_buffer.clear();
            if (is('?')) {
                start_query();
            } else if (is('#')) {
                start_fragment();
            }
            return;
        }
        const bool special = m_url.m_special;
        detail::append_percent_encoded(m_buffer, take_run([special](char c) {
                                           return c == '/' || c == '?' || c == '#' ||
                                                  (special && c == '\\');
                                       }),
                                       encode_set(EncodeSetName::Path));
    }

    void opaque_path() {
        if (is('?')) {
            return start_query();
        }
        if (is('#')) {
            return start_fragment();
        }
        if (at_end()) {
            return;
        }
        std::string_view run = take_run([](char c) { return c == '?' || c == '#'; });
        // A space just before "?" or "#" is written "%20": the path would otherwise end in
        // a space that a URL without its query or fragment loses when read again.
        const bool space_before_query_or_fragment = !remaining().empty() && run.ends_with(' ');
        if (space_before_query_or_fragment) {
            run.remove_suffix(1);
        }
        detail::append_percent_encoded(m_url.m_path, run, encode_set(EncodeSetName::C0Control));
        if (space_before_query_or_fragment) {
            m_url.m_path.append("%20");
        }
    }

    void query() {
        if (is('#')) {
            return start_fragment();
        }
        if (!at_end()) {
            detail::append_percent_encoded(
                *m_url.m_query, take_run([](char c) { return c == '#'; }),
                encode_set(m_url.m_special ? EncodeSetName::SpecialQuery : EncodeSetName::Query));
        }
    }

    void fragment() {
        if (!at_end()) {
            detail::append_percent_encoded(*m_url.m_fragment, take_run([](char) { return false; }),
                                           encode_set(EncodeSetName::Fragment));
        }
    }

    std::string_view m_input;
    // May be null; borrowed for the run and only read.
    const Url* m_base;
    Url m_url;
    State m_state = State::SchemeStart;
    std::string m_buffer;
    std::ptrdiff_t m_pointer = 0;
    int m_c = END;
    uint32_t m_port_value = 0;
    bool m_at_sign_seen = false;
    bool m_inside_brackets = false;
    bool m_password_token_seen = false;
};

std::optional<Url> parse(std::string_view input, const Url* base) {
    // Declared here so that it outlives the parser, whose m_input may view it.
    std::string storage;
    const std::string_view cleaned = clean_input(input, storage);
    return Parser(cleaned, base).run();
}

}  // namespace url
