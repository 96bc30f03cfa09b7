/*
 * Reads os-release files into a map of keys to unquoted values and picks the version out of it.
 * read_os_release chooses the file, parse_os_release splits it into lines, and is_key and unquote
 * handle the two sides of each "=".
 */
#include "platform/os_release.hpp"

#include <cctype>

#include "util/file_io.hpp"
#include "util/utf8.hpp"

namespace platform {
namespace {

bool is_key(std::string_view key) {
    if (key.empty()) {
        return false;
    }
    for (char c : key) {
        // The cast is needed because isalnum is undefined for negative char values.
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
            return false;
        }
    }
    return true;
}

std::string unquote(std::string_view value) {
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
        std::string out;
        for (size_t i = 0; i < value.size(); ++i) {
            // A backslash is dropped and the character after it kept, so "a\"b" in double quotes
            // becomes a"b.
            if (value[i] == '\\' && i + 1 < value.size()) {
                ++i;
            }
            out += value[i];
        }
        return out;
    }
    return std::string(value);
}

}  // namespace

std::map<std::string, std::string> parse_os_release(std::string_view text) {
    std::map<std::string, std::string> values;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without the npos case, end + 1 would wrap to 0 and the last line would repeat forever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        const size_t equals = line.find('=');
        if (line.starts_with('#') || equals == std::string_view::npos ||
            !is_key(line.substr(0, equals))) {
            continue;
        }
        // A repeated key takes its last value.
        values[std::string(line.substr(0, equals))] = unquote(line.substr(equals + 1));
    }
    return values;
}

std::map<std::string, std::string> read_os_release(const std::vector<std::string>& paths) {
    // The first readable file wins, even if it yields no keys; files are not merged.
    for (const auto& path : paths) {
        if (auto text = util::read_file(path)) {
            return parse_os_release(*text);
        }
    }
    return {};
}

std::string os_version(const std::vector<std::string>& paths) {
    const auto values = read_os_release(paths);
    const auto found = values.find("VERSION_ID");
    if (found == values.end()) {
        return {};
    }
    return std::string(util::trim_unicode_whitespace(util::utf8_lossy(found->second)));
}

}  // namespace platform
