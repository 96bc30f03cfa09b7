// bench_stt_transcribe MODEL WAV   (16-bit PCM mono WAV)
// Transcribes the file as stop_and_transcribe does and prints the call's wall time in
// seconds, then the part of it spent freeing the state and the context (whisper-cli's
// own "total time" stops before it frees); on standard error the text, then each
// segment's times (in 10 ms units) and token count, which show that another program
// decoded the same tokens.
// A tool of its own, linking only what transcription needs, so a whole-process timing
// pays for no other library's start-up.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "transcription.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The samples and rate of a canonical 16-bit PCM mono WAV file.
bool read_wav(const char* path, vyx_stt::Recording& recording) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) {
        return false;
    }
    std::size_t at = 12;
    std::uint32_t rate = 0;
    while (at + 8 <= bytes.size()) {
        std::uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            std::memcpy(&rate, &bytes[at + 12], 4);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            std::size_t count = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
            for (std::size_t i = 0; i < count; ++i) {
                std::int16_t sample = 0;
                std::memcpy(&sample, &bytes[at + 8 + 2 * i], 2);
                recording.samples.push_back(static_cast<float>(sample) / 32767.0f);
            }
            recording.sample_rate = rate;
            return rate != 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// Filled while the transcript is collected, read after the call has freed the state.
std::vector<std::string> g_segments;

const char* segment_text_noting_tokens(whisper_state* state, int segment) {
    g_segments.push_back(fmt::format("[{} --> {}] {} tokens",
                                     whisper_full_get_segment_t0_from_state(state, segment),
                                     whisper_full_get_segment_t1_from_state(state, segment),
                                     whisper_full_n_tokens_from_state(state, segment)));
    return whisper_full_get_segment_text_from_state(state, segment);
}

double g_release_seconds = 0;

template <auto free_function, typename Handle>
void timed_release(Handle* handle) {
    const auto start = Clock::now();
    free_function(handle);
    g_release_seconds += std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    vyx_stt::Recording recording;
    if (argc != 3 || !read_wav(argv[2], recording)) {
        fmt::print(stderr, "usage: bench_stt_transcribe MODEL WAV (16-bit PCM mono)\n");
        return 1;
    }
    vyx_stt::WhisperApi whisper = vyx_stt::whisper_library();
    whisper.segment_text = segment_text_noting_tokens;
    whisper.free_state = timed_release<whisper_free_state, whisper_state>;
    whisper.free_context = timed_release<whisper_free, whisper_context>;
    const auto start = Clock::now();
    auto text = vyx_stt::transcribe_recording(recording, argv[1],
                                              std::filesystem::file_size(argv[1]), whisper);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    if (!text) {
        fmt::print(stderr, "{}\n", text.error());
        return 1;
    }
    fmt::print(stderr, "{}\n", *text);
    for (const std::string& segment : g_segments) {
        fmt::print(stderr, "{}\n", segment);
    }
    fmt::print("{:.4f}\n{:.4f}\n", took, g_release_seconds);
    return 0;
}
