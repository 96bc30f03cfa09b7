/*
 * Tests transcribe_recording from its early refusals to the freeing of Whisper's objects. One
 * group runs the real library on a tiny generated model, another checks the conditions that are
 * decided before any model is loaded, and the last swaps in FakeWhisper through the WhisperApi
 * table to force results the real library rarely gives. The fake keeps its state in static
 * members, so it must be reset between scenarios.
 */
#include "transcription.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stt_test_support.hpp"
#include "tiny_whisper_model.hpp"

namespace {

using vyx_stt::Recording;
using vyx_stt::transcribe_recording;
using vyx_stt::WhisperApi;

// The sine advances 0.05 radians per sample whatever the rate, so its pitch rises with the rate.
// The count is cut to whole samples: 16000 Hz for 0.5 s gives 8000.
Recording tone(std::uint32_t rate, double seconds) {
    Recording recording{{}, rate};
    auto count = static_cast<std::size_t>(rate * seconds);
    for (std::size_t i = 0; i < count; ++i) {
        recording.samples.push_back(0.3f *
                                    static_cast<float>(std::sin(0.05 * static_cast<double>(i))));
    }
    return recording;
}

class TinyModelTest : public ::testing::Test {
  protected:
    // The writer returns the file's size, which the tests pass on as the expected size;
    // transcription refuses a model of any other length.
    void SetUp() override {
        m_model = m_dir.path() / "ggml-base.en.bin";
        m_model_bytes = stt_fixtures::write_tiny_whisper_model(m_model);
    }

    stt_test::TempDir m_dir;
    std::filesystem::path m_model;
    std::uint64_t m_model_bytes = 0;
};

TEST_F(TinyModelTest, RealWhisperLoadsRunsCollectsAndFrees) {
    auto result = transcribe_recording(tone(16000, 1.0), m_model, m_model_bytes);
    // Random weights make random tokens: a transcript, or a lone byte token
    // that is not valid UTF-8. Either way the whole path ran.
    if (!result) {
        EXPECT_EQ(result.error().rfind("Could not read the transcript: Invalid UTF-8", 0), 0u)
            << result.error();
    }
}

TEST_F(TinyModelTest, ModelOfAnotherSizeIsNeverLoaded) {
    // A truncated file can abort the process inside the loader.
    for (std::uint64_t expected : {m_model_bytes - 1, m_model_bytes + 1}) {
        auto result = transcribe_recording(tone(16000, 0.5), m_model, expected);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "The local voice model is not installed yet.");
    }
    // Here the file itself is cut short, and the expected size is one byte more than what is left.
    std::filesystem::resize_file(m_model, 4096);
    auto result = transcribe_recording(tone(16000, 0.5), m_model, 4096 + 1);
    EXPECT_EQ(result.error(), "The local voice model is not installed yet.");
}

TEST(TranscriptionTest, ShortRecordingIsEmptyWithoutLookingAtTheModel) {
    stt_test::TempDir dir;
    const auto missing = dir.path() / "ggml-base.en.bin";
    struct Case {
        std::uint32_t rate;
        std::size_t samples;
        bool empty_text;
    };
    // The limit is a quarter of a second: 12000 samples at 48000 Hz, 4000 at 16000 Hz, and 11025
    // at 44100 Hz, so 11024 is still too short. The model path does not exist, so an empty text
    // instead of an error proves that the length is checked first.
    for (Case c : {Case{48000, 11999, true}, Case{48000, 12000, false}, Case{44100, 11024, true},
                   Case{16000, 3999, true}, Case{16000, 4000, false}}) {
        Recording recording{std::vector<float>(c.samples, 0.1f), c.rate};
        auto result = transcribe_recording(recording, missing, 100);
        if (c.empty_text) {
            ASSERT_TRUE(result) << c.rate << " " << c.samples;
            EXPECT_EQ(*result, "");
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), "The local voice model is not installed yet.");
        }
    }
}

TEST(TranscriptionTest, MissingModelOrDirectoryIsNotInstalled) {
    stt_test::TempDir dir;
    const auto model = dir.path() / "ggml-base.en.bin";
    // Half a second of sound, long enough to get past the check for short recordings and reach the
    // model.
    Recording recording{std::vector<float>(8000, 0.0f), 16000};
    EXPECT_EQ(transcribe_recording(recording, model, 10).error(),
              "The local voice model is not installed yet.");
    std::filesystem::create_directory(model);
    EXPECT_EQ(transcribe_recording(recording, model, 10).error(),
              "The local voice model is not installed yet.");
}

TEST(TranscriptionTest, PathThatIsNotUtf8IsRefused) {
    stt_test::TempDir dir;
    // The byte 0xff never occurs in UTF-8. The file exists and its 5 bytes match the expected
    // size, so only the path is left to object to.
    const auto model = dir.path() / std::string("model-\xff.bin");
    stt_test::write_file(model, "12345");
    Recording recording{std::vector<float>(8000, 0.0f), 16000};
    EXPECT_EQ(transcribe_recording(recording, model, 5).error(),
              "The local voice model path is not valid text.");
}

// A stand-in library that records what transcription asks of it.
struct FakeWhisper {
    // The lambdas in api() capture nothing, so what they read and record has to be static. A test
    // sets the first group before a run and reads the counters and seen values after it.
    static inline int full_result = 0;
    static inline bool null_context = false;
    static inline bool null_state = false;
    static inline bool throw_in_full = false;
    static inline std::vector<const char*> segments;
    static inline int states_freed = 0;
    static inline int contexts_freed = 0;
    static inline whisper_full_params seen_params{};
    static inline int seen_sample_count = 0;

    // seen_params is not cleared here, so it is meaningful only after a run that got as far as the
    // full call.
    static void reset() {
        full_result = 0;
        null_context = null_state = throw_in_full = false;
        segments.clear();
        states_freed = contexts_freed = 0;
        seen_sample_count = 0;
    }

    // The entries follow the member order of WhisperApi. The default parameters come from the real
    // library, so the tests see what transcription changes on top of genuine defaults.
    static WhisperApi api() {
        return WhisperApi{
            [](const char*, whisper_context_params) {
                // The address of a counter serves as a handle that is not null. It points to no
                // real context, so it may only be handed back to these functions and never to the
                // real library.
                return null_context ? nullptr : reinterpret_cast<whisper_context*>(&contexts_freed);
            },
            [](whisper_context*) {
                return null_state ? nullptr : reinterpret_cast<whisper_state*>(&states_freed);
            },
            vyx_stt::whisper_library().full_default_params,
            [](whisper_context*, whisper_state*, whisper_full_params params, const float*,
               int count) {
                // Recorded before the throw, so the arguments can be inspected after a failed call
                // too.
                seen_params = params;
                seen_sample_count = count;
                if (throw_in_full) {
                    throw std::out_of_range("map::at");
                }
                return full_result;
            },
            [](whisper_state*) { return static_cast<int>(segments.size()); },
            [](whisper_state*, int i) { return segments[static_cast<std::size_t>(i)]; },
            [](whisper_state*) { ++states_freed; },
            [](whisper_context*) { ++contexts_freed; },
        };
    }
};

class FakeWhisperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeWhisper::reset();
        m_model = m_dir.path() / "ggml-base.en.bin";
        // The text "model" is 5 bytes long, the size that run() passes as expected.
        stt_test::write_file(m_model, "model");
    }

    // The default is one second of silence at 48 kHz, long enough to be transcribed.
    std::expected<std::string, std::string> run(Recording recording = {
                                                    std::vector<float>(48000, 0.0f), 48000}) {
        return transcribe_recording(recording, m_model, 5, FakeWhisper::api());
    }

    stt_test::TempDir m_dir;
    std::filesystem::path m_model;
};

TEST_F(FakeWhisperTest, JoinsSegmentsTrimsAndFreesBoth) {
    // Segments are joined without a separator, as they bring their own spaces, and only the ends
    // of the whole text are trimmed. U+3000 is a space outside ASCII, so trimming must know
    // Unicode white space.
    FakeWhisper::segments = {"\u3000 Hello", " world.", " Again \n"};
    auto result = run();
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, "Hello world. Again");
    EXPECT_EQ(FakeWhisper::states_freed, 1);
    EXPECT_EQ(FakeWhisper::contexts_freed, 1);
    // 48000 samples at 48 kHz arrive as 16000, so the recording was resampled before the call.
    EXPECT_EQ(FakeWhisper::seen_sample_count, 16000);
    const whisper_full_params& params = FakeWhisper::seen_params;
    EXPECT_EQ(params.strategy, WHISPER_SAMPLING_GREEDY);
    EXPECT_EQ(params.greedy.best_of, 1);
    // The saved parameters hold just a pointer, so the language text must outlive the
    // transcription call for this to be readable.
    EXPECT_STREQ(params.language, "en");
    EXPECT_FALSE(params.translate);
    EXPECT_FALSE(params.print_progress);
    EXPECT_FALSE(params.print_realtime);
    EXPECT_FALSE(params.print_special);
    EXPECT_TRUE(params.suppress_blank);
}

TEST_F(FakeWhisperTest, WhiteSpaceOnlyTranscriptIsEmpty) {
    // U+00A0, the no-break space, counts as white space too. Nothing is left after trimming, and
    // that is a success with an empty text.
    FakeWhisper::segments = {"  ", "\t\u00a0"};
    EXPECT_EQ(*run(), "");
}

TEST_F(FakeWhisperTest, ResultCodesMapToTheirTexts) {
    struct Case {
        int code;
        const char* text;
    };
    // Only -1, 7 and 8 have a text of their own; the others share a general one that ends with the
    // code.
    const Case cases[] = {
        {-1, "Failed to calculate the spectrogram for some reason."},
        {7, "Failed to run the encoder."},
        {8, "Failed to run the decoder."},
        {-2, "Generic whisper error. Varies depending on the function. Error code: -2"},
        {-6, "Generic whisper error. Varies depending on the function. Error code: -6"},
        {-8, "Generic whisper error. Varies depending on the function. Error code: -8"},
        {-9, "Generic whisper error. Varies depending on the function. Error code: -9"},
        {3, "Generic whisper error. Varies depending on the function. Error code: 3"},
    };
    for (const Case& c : cases) {
        // The counters add up over runs, so without this the checks for exactly one free would
        // fail from the second case on.
        FakeWhisper::reset();
        FakeWhisper::full_result = c.code;
        auto result = run();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), std::string("Could not transcribe the recording: ") + c.text);
        EXPECT_EQ(FakeWhisper::states_freed, 1) << c.code;
        EXPECT_EQ(FakeWhisper::contexts_freed, 1) << c.code;
    }
}

TEST_F(FakeWhisperTest, KvCacheFailureLeavesTheFreedStateAlone) {
    // With -7 the library has already freed the state before returning, so freeing it again would
    // be a double free. The context still belongs to the caller and is freed once.
    FakeWhisper::full_result = -7;
    auto result = run();
    EXPECT_EQ(result.error(),
              "Could not transcribe the recording: Generic whisper error. Varies depending on the "
              "function. Error code: -7");
    EXPECT_EQ(FakeWhisper::states_freed, 0);
    EXPECT_EQ(FakeWhisper::contexts_freed, 1);
}

TEST_F(FakeWhisperTest, ThrowingLibraryBecomesAnError) {
    // An exception from inside the library must not escape: its what() text ends up in the error,
    // and both objects are still freed.
    FakeWhisper::throw_in_full = true;
    auto result = run();
    EXPECT_EQ(result.error(), "Could not transcribe the recording: map::at");
    EXPECT_EQ(FakeWhisper::states_freed, 1);
    EXPECT_EQ(FakeWhisper::contexts_freed, 1);
}

TEST_F(FakeWhisperTest, LoadAndStateFailures) {
    FakeWhisper::null_context = true;
    EXPECT_EQ(run().error(),
              "Could not load the local voice model: Failed to create a new whisper context.");
    // No context was created, so there is none to free.
    EXPECT_EQ(FakeWhisper::contexts_freed, 0);

    // Clears null_context as well; otherwise loading would fail again before a state is asked for.
    FakeWhisper::reset();
    FakeWhisper::null_state = true;
    EXPECT_EQ(run().error(),
              "Could not prepare transcription: Failed to create a new whisper context.");
    // The context was already loaded when the state failed, so it alone has to be freed.
    EXPECT_EQ(FakeWhisper::contexts_freed, 1);
    EXPECT_EQ(FakeWhisper::states_freed, 0);
}

TEST_F(FakeWhisperTest, BadSegmentTexts) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Index is the first bad byte, and Length is how many bytes are bad. A sequence cut off by the
    // end of the text has no Length, while one broken by a later byte, here z, does. ED A0 80
    // would encode a surrogate and is already wrong at its second byte, hence Length 1. The first
    // literal is split because "\xffcd" would be read as one long hex escape.
    const Case cases[] = {
        {nullptr, "Whisper returned a null pointer."},
        {"ab\xff"
         "cd",
         "Invalid UTF-8 detected in a string from Whisper. Index: 2, Length: 1."},
        {"a\xe2\x82", "Invalid UTF-8 detected in a string from Whisper. Index: 1."},
        {"a\xe2\x82z", "Invalid UTF-8 detected in a string from Whisper. Index: 1, Length: 2."},
        {"\xed\xa0\x80", "Invalid UTF-8 detected in a string from Whisper. Index: 0, Length: 1."},
    };
    for (const Case& c : cases) {
        FakeWhisper::reset();
        // The good segment comes first: a later bad one still fails the whole transcript, and
        // Index counts within that segment and not in the joined text.
        FakeWhisper::segments = {"fine", c.text};
        auto result = run();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), std::string("Could not read the transcript: ") + c.error);
        EXPECT_EQ(FakeWhisper::states_freed, 1);
    }
}

TEST_F(FakeWhisperTest, EmptyResampledBufferIsRefusedBeforeWhisper) {
    // At a rate of zero a quarter of a second is zero samples, so three samples are not too short.
    // Resampling then yields nothing, and that is what gets refused.
    auto result = run(Recording{std::vector<float>(3, 0.0f), 0});
    EXPECT_EQ(result.error(), "Could not transcribe the recording: Input sample buffer was empty.");
    EXPECT_EQ(FakeWhisper::seen_sample_count, 0);
}

}  // namespace
