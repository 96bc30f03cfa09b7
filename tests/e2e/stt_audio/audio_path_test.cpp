// Records the default input device through PortAudio while the suite speaks a
// sentence into a PulseAudio null sink whose monitor is that input, then
// transcribes it. BRIMLY_AUDIO_E2E_SPEAK names the program that speaks;
// BRIMLY_TEST_WHISPER_MODEL, when set, is a real ggml-base.en.bin and the
// transcript must then hold the spoken words.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "dictation.hpp"
#include "model_files.hpp"
#include "stt_test_support.hpp"
#include "tiny_whisper_model.hpp"

// POSIX leaves this declaration to the program; run_program passes it on so that the child
// inherits the test's environment.
extern char** environ;

namespace {

std::string lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, so each char, which may be
    // signed, goes through unsigned char first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Hands the text to the shell, so it may carry arguments, and blocks until the shell ends. An exit
// with status 3 returns 3; a failed spawn or a death by signal returns -1.
int run_program(const char* program) {
    pid_t pid = 0;
    char shell[] = "/bin/sh";
    char flag[] = "-c";
    std::string command = program;
    char* argv[] = {shell, flag, command.data(), nullptr};
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AudioPathTest, SpokenSentenceIsRecordedAndTranscribed) {
    const char* speak = std::getenv("BRIMLY_AUDIO_E2E_SPEAK");
    if (speak == nullptr) {
        GTEST_SKIP() << "run through tests/suites/stt_audio.sh";
    }
    stt_test::TempDir dir;
    vyx_stt::DictationSettings settings;
    std::filesystem::create_directories(dir.path() / "models");
    const auto model_path = dir.path() / "models" / "ggml-base.en.bin";
    const char* real_model = std::getenv("BRIMLY_TEST_WHISPER_MODEL");
    if (real_model != nullptr && *real_model != '\0') {
        // settings.model keeps its defaults on this branch, so the linked file has to match them
        // to pass the check below.
        std::filesystem::create_symlink(real_model, model_path);
    } else {
        // The spec is computed from the file just written, so the generated model passes the same
        // check as a real one.
        auto bytes = stt_fixtures::write_tiny_whisper_model(model_path);
        settings.model = stt_test::spec_for(stt_test::read_file(model_path));
        ASSERT_EQ(settings.model.bytes, bytes);
    }
    ASSERT_TRUE(vyx_stt::verify_model_file(model_path, settings.model));
    ASSERT_TRUE(vyx_stt::write_verification_marker(
        model_path, dir.path() / "models" / "ggml-base.en.bin.verified", settings.model));

    auto dictation = vyx_stt::Dictation::create(dir.path() / "models",
                                                vyx_stt::make_portaudio_layer(), settings);
    ASSERT_TRUE(dictation);
    auto started = (*dictation)->start();
    ASSERT_TRUE(started) << started.error();
    EXPECT_TRUE((*dictation)->status().recording);

    float loudest = 0.0f;
    // run_program blocks, so it gets its own thread while this one samples the level. No ASSERT
    // may stand between here and the join: its early return would destroy a joinable thread and
    // terminate the process.
    std::thread speaker([&] { EXPECT_EQ(run_program(speak), 0); });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    // Runs the full eight seconds even if the speaker finishes sooner, at most about 80 samples.
    // The peak is kept because a single sample may fall in a pause.
    while (std::chrono::steady_clock::now() < until) {
        loudest = std::max(loudest, (*dictation)->input_level());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    speaker.join();
    EXPECT_GT(loudest, 0.05f) << "the spoken sentence did not reach the recording";

    auto text = (*dictation)->stop_and_transcribe();
    EXPECT_FALSE((*dictation)->status().recording);
    // With the tiny model any transcript passes, and a failure passes only if its message starts
    // with the expected prefix.
    if (real_model != nullptr && *real_model != '\0') {
        ASSERT_TRUE(text) << text.error();
        EXPECT_NE(lower(*text).find("weather"), std::string::npos) << *text;
        EXPECT_NE(lower(*text).find("today"), std::string::npos) << *text;
    } else if (!text) {
        // The tiny model's random tokens may be lone bytes.
        EXPECT_EQ(text.error().rfind("Could not read the transcript: ", 0), 0u) << text.error();
    }
}

}  // namespace
