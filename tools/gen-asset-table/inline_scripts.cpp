/*
 * Scans HTML text for script elements without a src attribute and returns their bodies byte for
 * byte. inline_script_bodies makes one forward pass: it finds an opening tag, uses find_tag_end
 * and has_attribute to judge it, then looks for the closing tag and goes on behind it. The search
 * helpers report a miss as npos, and a miss ends the pass with the bodies found so far.
 */
#include "inline_scripts.hpp"

#include <algorithm>
#include <cctype>

namespace assetgen {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The cast matters because std::tolower is undefined for negative values, which a plain char above
// 0x7F can have.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Position of `needle` (lower case) in `text` from `from`, ignoring ASCII case.
std::size_t find_nocase(std::string_view text, std::string_view needle, std::size_t from) {
    // A start equal to the size is a valid empty range; anything beyond would form an iterator
    // past the end.
    if (from > text.size())
        return std::string_view::npos;
    auto it =
        std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                    needle.end(), [](char a, char b) { return lower(a) == b; });
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

// End of an opening tag: the '>' that is not inside a quoted attribute value.
std::size_t find_tag_end(std::string_view html, std::size_t from) {
    // Zero outside quotes, otherwise the character that opened the value, so an apostrophe inside
    // double quotes does not close it. In data-x="a>b"> only the second '>' ends the tag.
    char quote = 0;
    for (std::size_t i = from; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

// Whether the attribute text of a tag names `wanted` (lower case) as an attribute.
bool has_attribute(std::string_view attrs, std::string_view wanted) {
    std::size_t i = 0;
    // Each round reads one whole name and then skips its value. So neither data-src nor
    // data-x="src" counts as src.
    while (i < attrs.size()) {
        while (i < attrs.size() && (is_space(attrs[i]) || attrs[i] == '/'))
            ++i;
        const std::size_t name_start = i;
        while (i < attrs.size() && !is_space(attrs[i]) && attrs[i] != '=' && attrs[i] != '/')
            ++i;
        std::string name(attrs.substr(name_start, i - name_start));
        std::ranges::transform(name, name.begin(), lower);
        if (!name.empty() && name == wanted)
            return true;
        while (i < attrs.size() && is_space(attrs[i]))
            ++i;
        if (i < attrs.size() && attrs[i] == '=') {
            ++i;
            while (i < attrs.size() && is_space(attrs[i]))
                ++i;
            if (i < attrs.size() && (attrs[i] == '"' || attrs[i] == '\'')) {
                const std::size_t close = attrs.find(attrs[i], i + 1);
                // A value whose quote never closes swallows the rest of the text.
                i = close == std::string_view::npos ? attrs.size() : close + 1;
            } else {
                while (i < attrs.size() && !is_space(attrs[i]))
                    ++i;
            }
        }
        // Keeps the loop moving when a round read neither a name nor a value, as after trailing
        // spaces.
        if (name.empty() && i == name_start)
            ++i;
    }
    return false;
}

}  // namespace

std::vector<std::string> inline_script_bodies(std::string_view html) {
    std::vector<std::string> bodies;
    std::size_t pos = 0;
    while ((pos = find_nocase(html, "<script", pos)) != std::string_view::npos) {
        // 7 is the length of "<script".
        const std::size_t after_name = pos + 7;
        if (after_name < html.size() && !is_space(html[after_name]) && html[after_name] != '>') {
            pos = after_name;  // "<scripts" or similar, not a script element
            continue;
        }
        const std::size_t tag_end = find_tag_end(html, after_name);
        if (tag_end == std::string_view::npos)
            break;
        // The search starts behind the '>', so a "<script" within the body belongs to the body and
        // opens nothing new.
        const std::size_t close = find_nocase(html, "</script", tag_end + 1);
        if (close == std::string_view::npos)
            break;
        // In <script>a()</script> the tag ends at 7 and the close is at 11, so the body is the 3
        // characters from 8.
        if (!has_attribute(html.substr(after_name, tag_end - after_name), "src"))
            bodies.emplace_back(html.substr(tag_end + 1, close - tag_end - 1));
        // 8 is the length of "</script"; the next search passes over the '>' that remains.
        pos = close + 8;
    }
    return bodies;
}

}  // namespace assetgen
