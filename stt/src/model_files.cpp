/*
 * Checks a model file against its expected size and SHA-256, and keeps a short text marker by
 * which a passed check can be recognised without hashing again. The marker holds the digest and
 * the model's modification time in milliseconds, written by write_verification_marker and compared
 * by marker_matches. The writer does not check the model itself, so verify_model_file has to
 * succeed first. A model whose modification time has changed since no longer fits its marker.
 */
#include "model_files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "file_io.hpp"
#include "util/fd.hpp"

namespace vyx_stt {

std::expected<void, std::string> verify_model_file(const std::filesystem::path& path,
                                                   const ModelSpec& spec) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::unexpected(
            fmt::format("Could not read the local voice model: {}", util::os_error_text(errno)));
    }
    // The size is compared first because it costs one stat call, while the digest needs the whole
    // file read.
    if (static_cast<std::uint64_t>(info.st_size) != spec.bytes) {
        return std::unexpected(fmt::format("The local voice model is incomplete ({} of {} bytes).",
                                           info.st_size, spec.bytes));
    }
    util::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        return std::unexpected(
            fmt::format("Could not read the local voice model: {}", util::os_error_text(errno)));
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!hash || EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) != 1) {
        return std::unexpected("Could not verify the local voice model: SHA-256 is unavailable");
    }
    std::vector<unsigned char> buffer(VERIFY_READ_BYTES);
    while (true) {
        // An interrupted read ends the check too: it is not retried.
        ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
        if (count < 0) {
            return std::unexpected(fmt::format("Could not verify the local voice model: {}",
                                               util::os_error_text(errno)));
        }
        // Zero bytes means end of file. When each read fills the buffer, the default model of
        // 147964211 bytes takes 1128 reads of 131072, one of 114995, and then this one.
        if (count == 0) {
            break;
        }
        EVP_DigestUpdate(hash.get(), buffer.data(), static_cast<std::size_t>(count));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_length = 0;
    EVP_DigestFinal_ex(hash.get(), digest, &digest_length);
    std::string hex;
    hex.reserve(digest_length * 2);
    for (unsigned int i = 0; i < digest_length; ++i) {
        // Two digits per byte keep leading zeros, so 10 becomes 0a and the text is 64 characters
        // long. The comparison below is exact, so spec.sha256 must be in lower case.
        hex += fmt::format("{:02x}", digest[i]);
    }
    if (hex != spec.sha256) {
        return std::unexpected(
            "The local voice model failed its checksum. Repair the download in Settings.");
    }
    return {};
}

std::optional<Millis128> model_modified_millis(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0) {
        return std::nullopt;
    }
    // Widened before the multiplication, so a large time cannot overflow. Nanoseconds are cut, not
    // rounded: 5 s and 123999999 ns give 5123.
    return static_cast<Millis128>(info.st_mtim.tv_sec) * 1000u +
           static_cast<Millis128>(info.st_mtim.tv_nsec / 1000000);
}

std::string millis_to_string(Millis128 value) {
    if (value == 0) {
        return "0";
    }
    std::string digits;
    while (value != 0) {
        // Digits come out lowest first, 1234 as 4321, hence the reversal; zero is handled above
        // because the loop would leave it empty.
        digits += static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::optional<Millis128> parse_marker_millis(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    constexpr Millis128 max = ~Millis128{0};
    Millis128 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        auto digit = static_cast<Millis128>(c - '0');
        // Tests for overflow before it happens. The same sum with a maximum of 255: at value 25
        // the digit 5 passes, as 250 / 10 is 25, while 6 fails, as 249 / 10 is 24.
        if (value > (max - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

namespace {

// The next line of `text` from `at`: "\n" ends it and a "\r" right before the
// "\n" belongs to the line end. Nothing once the text is used up.
std::optional<std::string_view> next_line(std::string_view text, std::size_t& at) {
    // For "ab\r\ncd" the calls give "ab" with at moved to 4, "cd" with at moved to 6, then
    // nothing. A closing "\n" adds no empty last line.
    if (at >= text.size()) {
        return std::nullopt;
    }
    std::size_t end = text.find('\n', at);
    std::string_view line;
    if (end == std::string_view::npos) {
        line = text.substr(at);
        at = text.size();
        return line;
    }
    line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

// Looks at the first two lines only; whatever follows them is ignored.
bool marker_matches(std::string_view marker,
                    std::string_view expected_sha256,
                    std::optional<Millis128> modified) {
    std::size_t at = 0;
    std::optional<std::string_view> digest = next_line(marker, at);
    if (!digest || *digest != expected_sha256) {
        return false;
    }
    std::optional<std::string_view> millis_line = next_line(marker, at);
    std::optional<Millis128> recorded =
        millis_line ? parse_marker_millis(*millis_line) : std::nullopt;
    return recorded == modified;
}

std::expected<void, std::string> write_verification_marker(const std::filesystem::path& model_path,
                                                           const std::filesystem::path& marker_path,
                                                           const ModelSpec& spec) {
    std::optional<Millis128> modified = model_modified_millis(model_path);
    if (!modified) {
        return std::unexpected("Could not read the installed voice model timestamp.");
    }
    std::string text = fmt::format("{}\n{}\n", spec.sha256, millis_to_string(*modified));
    if (auto written = write_file_in_place(marker_path, text); !written) {
        return std::unexpected(
            fmt::format("Could not record voice model verification: {}", written.error()));
    }
    return {};
}

// The dot is added here, so pass the extension without one. Only the last extension goes:
// base.en.bin with part gives base.en.part, and with bin.part it gives base.en.bin.part.
std::filesystem::path with_extension(const std::filesystem::path& model_path,
                                     std::string_view extension) {
    std::filesystem::path result = model_path;
    result.replace_extension(fmt::format(".{}", extension));
    return result;
}

}  // namespace vyx_stt
