/*
 * Checks, repairs and trims UTF-8 text with ICU's decoding macros. Each function walks the bytes
 * one code point at a time, and a negative code point marks an ill-formed sequence. The trimming
 * functions return views into the caller's text, so that text must outlive them.
 */
#include "util/utf8.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace util {
namespace {

// ICU's macros expect unsigned bytes, while `char` may be signed.
const auto* as_bytes(std::string_view text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

int32_t length_of(std::string_view text) {
    return static_cast<int32_t>(text.size());
}

// Whether any code point matches; an ill-formed sequence is passed as a negative value.
template <class Predicate>
bool any_code_point(std::string_view text, Predicate matches) {
    int32_t i = 0;
    const int32_t length = length_of(text);
    while (i < length) {
        UChar32 c;
        // Moves `i` past at least one byte even on ill-formed input, so the loop ends.
        U8_NEXT(as_bytes(text), i, length, c);
        if (matches(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    return !any_code_point(bytes, [](UChar32 c) { return c < 0; });
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    int32_t i = 0;
    const int32_t length = length_of(bytes);
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(as_bytes(bytes), i, length, c);
        if (c < 0) {
            // Writes U+FFFD for the ill-formed sequence: "a", a stray 0xFF and "b" become "a",
            // U+FFFD and "b".
            out += "\xEF\xBF\xBD";
        } else {
            out.append(bytes.substr(start, i - start));
        }
    }
    return out;
}

std::string_view trim_unicode_whitespace_end(std::string_view text) {
    int32_t end = length_of(text);
    while (end > 0) {
        // Steps back on a copy, so `end` stays put when the character turns out not to be
        // whitespace.
        int32_t before = end;
        UChar32 c;
        U8_PREV(as_bytes(text), 0, before, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        end = before;
    }
    return text.substr(0, end);
}

std::string_view trim_unicode_whitespace(std::string_view text) {
    // With the end trimmed first, text of nothing but whitespace is already empty here.
    text = trim_unicode_whitespace_end(text);
    int32_t i = 0;
    const int32_t length = length_of(text);
    while (i < length) {
        int32_t next = i;
        UChar32 c;
        U8_NEXT(as_bytes(text), next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        i = next;
    }
    return text.substr(i);
}

bool contains_unicode_whitespace(std::string_view text) {
    // Ill-formed sequences do not count as whitespace.
    return any_code_point(text, [](UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); });
}

}  // namespace util
