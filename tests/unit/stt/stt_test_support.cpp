/*
 * Gives the speech tests their common setup: a Dictation wired to fake audio, model specs computed
 * from content, and small file and timing helpers. Failed setup steps throw, which ends the test
 * at the cause instead of at a later expectation.
 */
#include "stt_test_support.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "model_files.hpp"

namespace stt_test {

// The caller gets both handles, so a test can steer the same fake audio that the Dictation uses.
FakeDictation make_fake_dictation(const std::filesystem::path& model_dir,
                                  vyx_stt::DictationSettings settings) {
    auto audio = vyx_stt::FakeAudio::create();
    auto dictation = vyx_stt::Dictation::create(model_dir, audio->layer(), std::move(settings));
    if (!dictation) {
        throw std::runtime_error(dictation.error());
    }
    return {audio, *dictation};
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    std::string hex;
    for (unsigned char byte : digest) {
        // Two digits with a leading zero, so byte 10 becomes "0a" and the text is always 64
        // characters long.
        hex += fmt::format("{:02x}", byte);
    }
    return hex;
}

vyx_stt::ModelSpec spec_for(std::string_view content, std::string url) {
    return vyx_stt::ModelSpec{std::move(url), content.size(), sha256_hex(content)};
}

// Replaces the old content. The parent directory must exist, otherwise the stream does not open
// and this throws.
void write_file(const std::filesystem::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// A file that cannot be opened reads as an empty string, so check for existence separately where
// that matters.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void install_verified_model(const vyx_stt::Dictation& dictation, std::string_view content) {
    std::filesystem::create_directories(dictation.model_path().parent_path());
    write_file(dictation.model_path(), content);
    // The marker takes the model's modification time, so it must come after the write. It records
    // the digest from the spec, so the content has to be what that spec describes.
    auto marked = vyx_stt::write_verification_marker(
        dictation.model_path(), dictation.verified_marker_path(), dictation.model_spec());
    if (!marked) {
        throw std::runtime_error(marked.error());
    }
}

void set_mtime(const std::filesystem::path& path, long seconds, long nanoseconds) {
    // The first entry is the access time, the second the modification time; both get the same
    // value.
    struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        throw std::runtime_error("utimensat failed");
    }
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look catches a condition that came true during the final sleep, and makes a limit
    // of zero still check once.
    return done();
}

}  // namespace stt_test
