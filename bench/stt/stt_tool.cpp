// bench_stt_tool verify FILE SHA256
// bench_stt_tool download URL MODEL_DIR BYTES SHA256
// bench_stt_tool tiny-model PATH        (the test suite's generated model)
// bench_stt_tool base-sized-model PATH  (random weights, the base model's sizes)
// bench_stt_tool encode MODEL           (best of three encoder passes over 30 s)
// Prints the wall time of the one operation in seconds.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dictation.hpp"
#include "model_files.hpp"
#include "tiny_whisper_model.hpp"
#include "transcription.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int fail(const std::string& message) {
    fmt::print(stderr, "{}\n", message);
    return 1;
}

// The encoder dominates a short dictation and is where a BLAS backend would
// help; its work does not depend on the weights' values.
int time_encoder(const char* model) {
    (void)vyx_stt::whisper_library();
    whisper_context* context =
        whisper_init_from_file_with_params_no_state(model, vyx_stt::transcription_context_params());
    if (context == nullptr) {
        return fail("cannot load the model");
    }
    whisper_state* state = whisper_init_state(context);
    const int threads = vyx_stt::transcription_params(vyx_stt::whisper_library()).n_threads;
    std::vector<float> silence(16000 * 30, 0.0f);
    whisper_pcm_to_mel_with_state(context, state, silence.data(), static_cast<int>(silence.size()),
                                  threads);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        if (whisper_encode_with_state(context, state, 0, threads) != 0) {
            return fail("encoder failed");
        }
        best = std::min(best, seconds_since(start));
    }
    whisper_free_state(state);
    whisper_free(context);
    fmt::print("{:.3f}\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "verify" && argc == 4) {
        std::uint64_t bytes = std::filesystem::file_size(argv[2]);
        auto start = Clock::now();
        auto result = vyx_stt::verify_model_file(argv[2], vyx_stt::ModelSpec{"", bytes, argv[3]});
        double took = seconds_since(start);
        if (!result) {
            return fail(result.error());
        }
        fmt::print("{:.3f}\n", took);
        return 0;
    }
    if (mode == "download" && argc == 6) {
        vyx_stt::DictationSettings settings;
        settings.model = vyx_stt::ModelSpec{argv[2], std::strtoull(argv[4], nullptr, 10), argv[5]};
        auto dictation =
            vyx_stt::Dictation::create(argv[3], vyx_stt::make_portaudio_layer(), settings);
        if (!dictation) {
            return fail(dictation.error());
        }
        auto start = Clock::now();
        auto result = (*dictation)->download_default_model([](std::uint64_t) {});
        double took = seconds_since(start);
        if (!result) {
            return fail(result.error());
        }
        fmt::print("{:.3f}\n", took);
        return 0;
    }
    if (mode == "encode" && argc == 3) {
        return time_encoder(argv[2]);
    }
    if (mode == "tiny-model" && argc == 3) {
        fmt::print("{}\n", stt_fixtures::write_tiny_whisper_model(argv[2]));
        return 0;
    }
    if (mode == "base-sized-model" && argc == 3) {
        fmt::print("{}\n",
                   stt_fixtures::write_tiny_whisper_model(argv[2], 7, stt_fixtures::base_dims()));
        return 0;
    }
    return fail("usage: bench_stt_tool verify|download|encode|tiny-model|base-sized-model ...");
}
