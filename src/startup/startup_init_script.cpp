/*
 * Builds a single line of script that assigns the page's window globals. String values go through
 * literal_form, which decodes the text one code point at a time and lets append_escaped choose how
 * each is written; the sign-in flag is written bare as true or false.
 */
#include "startup/startup_init_script.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace shell {
namespace {

// The blank is tested first because its category, space separator, would otherwise have it escaped
// like the no-break space U+00A0. The grapheme-extend test catches combining marks such as U+0301,
// whose category falls into the default case below.
bool needs_unicode_escape(UChar32 c) {
    if (c == U' ') {
        return false;
    }
    if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) {
        return true;
    }
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return true;
        default:
            return false;
    }
}

void append_escaped(std::string& out, UChar32 c, std::string_view encoded) {
    switch (c) {
        case U'"':
            out += "\\\"";
            return;
        case U'\\':
            out += "\\\\";
            return;
        case U'\n':
            out += "\\n";
            return;
        case U'\r':
            out += "\\r";
            return;
        case U'\t':
            out += "\\t";
            return;
        case 0:
            out += "\\0";
            return;
        default:
            break;
    }
    if (needs_unicode_escape(c)) {
        out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(c));
        return;
    }
    out += encoded;
}

}  // namespace

std::string literal_form(std::string_view text) {
    std::string out = "\"";
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        // U8_NEXT moves i past the sequence it read, so the bytes from start up to i are the
        // character's own encoding, which append_escaped copies when no escape is needed. It sets
        // c negative for ill-formed input and still advances, so the loop ends.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            // Callers pass valid UTF-8; keep the result valid all the same.
            out += "\xEF\xBF\xBD";
            continue;
        }
        append_escaped(out, c, text.substr(start, i - start));
    }
    out += '"';
    return out;
}

std::string build_init_script(uint16_t port,
                              std::string_view api_token,
                              std::string_view os_version) {
    // literal_form adds the quotes, so the pieces around it carry none; a value added without it
    // could break out of its string. Each assignment starts with the semicolon that closes the one
    // before.
    std::string script = "window.__HELPMATE_HTTP__=";
    script += literal_form(fmt::format("http://127.0.0.1:{}", port));
    script += ";window.__HELPMATE_WS__=";
    script += literal_form(fmt::format("ws://127.0.0.1:{}", port));
    script += ";window.__HELPMATE_API_TOKEN__=";
    script += literal_form(api_token);
    script += ";window.__VYX_PLATFORM__=";
    script += literal_form(PAGE_PLATFORM);
    script += ";window.__VYX_OS_VERSION__=";
    script += literal_form(os_version);
    script += ";window.__VYX_NATIVE_APPLE_AUTH__=";
    script += NATIVE_APPLE_AUTH ? "true" : "false";
    script += ";";
    return script;
}

}  // namespace shell
