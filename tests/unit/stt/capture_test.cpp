/*
 * Drives dictation capture through a fake audio layer, so no microphone is needed. Tests script
 * the fake's device, start a recording, feed sample blocks by hand and then look at the status,
 * the input level and the fake's stream counters. The fixture installs a verified model first,
 * since start refuses to run without one. The last tests cover the worker behind the requests:
 * what callers get when it has ended, and that its stream is released with the dictation object. A
 * lock that remembers a failed holder is checked at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "stt_test_support.hpp"

namespace {

using vyx_stt::InputConfig;
using vyx_stt::SampleFormat;

constexpr std::string_view MODEL = "tiny model bytes";

class CaptureTest : public ::testing::Test {
  protected:
    // The model specification is derived from the same bytes that are installed afterwards, so the
    // two agree and each test begins in a state where start is allowed.
    void SetUp() override {
        vyx_stt::DictationSettings settings;
        settings.model = stt_test::spec_for(MODEL);
        m_fake = stt_test::make_fake_dictation(m_dir.path(), settings);
        stt_test::install_verified_model(dictation(), MODEL);
    }

    vyx_stt::Dictation& dictation() { return *m_fake.dictation; }
    vyx_stt::FakeAudio& audio() { return *m_fake.audio; }
    bool recording() { return dictation().status().recording; }

    stt_test::TempDir m_dir;
    stt_test::FakeDictation m_fake;
};

TEST_F(CaptureTest, StartRecordStopHandsOverTheSamples) {
    audio().set_default_config(InputConfig{2, 48000, SampleFormat::F32});
    ASSERT_TRUE(dictation().start());
    EXPECT_TRUE(recording());
    EXPECT_TRUE(audio().stream_running());
    // The stream has to be opened with the device's own default format, not with one the recorder
    // prefers.
    EXPECT_EQ(audio().last_stream_config()->channels, 2);
    EXPECT_EQ(audio().last_stream_config()->sample_rate, 48000u);

    // Two stereo frames, which mix down to 0.375 and 1.0. The level is scaled up by 8 and capped,
    // so samples this loud read as 1.
    const float block[] = {0.5f, 0.25f, 1.0f, 1.0f};
    ASSERT_TRUE(audio().feed_f32(block));
    // Fewer samples than the window: the level uses all of them.
    EXPECT_EQ(dictation().input_level(), 1.0f);

    // Too short to transcribe: an empty text, and the recording is gone.
    auto text = dictation().stop_and_transcribe();
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, "");
    EXPECT_FALSE(recording());
    EXPECT_EQ(audio().streams_released(), 1);
    EXPECT_EQ(dictation().input_level(), 0.0f);
    // The first stop consumed the recording, so a second one finds nothing to hand over.
    EXPECT_EQ(dictation().stop_and_transcribe().error(), "Dictation is not recording.");
}

TEST_F(CaptureTest, StopWithoutRecordingStillClearsTheState) {
    EXPECT_EQ(dictation().stop_and_transcribe().error(), "Dictation is not recording.");
    EXPECT_FALSE(recording());
    dictation().cancel();
    EXPECT_FALSE(recording());
}

TEST_F(CaptureTest, StartWhileRecordingLeavesTheCaptureAlone) {
    ASSERT_TRUE(dictation().start());
    EXPECT_EQ(dictation().start().error(), "Dictation is already recording.");
    // The refusal comes before any new stream is built; the count stays at the one that is still
    // running.
    EXPECT_EQ(audio().streams_built(), 1);
    EXPECT_TRUE(audio().stream_running());
    EXPECT_TRUE(recording());
}

TEST_F(CaptureTest, CancelDiscardsTheRecording) {
    ASSERT_TRUE(dictation().start());
    const float block[] = {0.5f};
    audio().feed_f32(block);
    dictation().cancel();
    EXPECT_FALSE(recording());
    EXPECT_FALSE(audio().stream_running());
    EXPECT_EQ(dictation().input_level(), 0.0f);
    // Cancel leaves nothing behind for a later stop to transcribe.
    EXPECT_EQ(dictation().stop_and_transcribe().error(), "Dictation is not recording.");
}

TEST_F(CaptureTest, EveryFailingStartStepHasItsMessage) {
    struct Case {
        // Changes the fake so that exactly one step of start fails.
        std::function<void(vyx_stt::FakeAudio&)> script;
        std::string message;
    };
    // The rows follow the steps of start: find the device, read its format, accept the format,
    // build the stream, start it. The layer's own text is appended to the sentence for the step
    // where it has one.
    const std::vector<Case> cases = {
        {[](auto& a) { a.set_device_present(false); },
         "No microphone is available. Check your sound settings."},
        {[](auto& a) {
             a.set_default_config(std::unexpected(
                 std::string("The requested stream type is not supported by the device.")));
         },
         "Could not open the microphone: The requested stream type is not supported by the "
         "device."},
        {[](auto& a) {
             a.set_default_config(InputConfig{1, 48000, SampleFormat::I32});
         },
         "Unsupported microphone sample format: I32"},
        {[](auto& a) {
             a.set_default_config(InputConfig{1, 48000, SampleFormat::F64});
         },
         "Unsupported microphone sample format: F64"},
        {[](auto& a) { a.fail_build("Adding a new stream ID would cause an overflow"); },
         "Could not create microphone stream: Adding a new stream ID would cause an overflow"},
        {[](auto& a) {
             a.fail_start("the device associated with the stream is no longer available");
         },
         "Could not start microphone recording: the device associated with the stream is no "
         "longer available"},
    };
    // Each case gets its own folder and fake, so a scripted failure cannot carry over into the
    // next one.
    for (const Case& c : cases) {
        stt_test::TempDir dir;
        vyx_stt::DictationSettings settings;
        settings.model = stt_test::spec_for(MODEL);
        auto fake = stt_test::make_fake_dictation(dir.path(), settings);
        stt_test::install_verified_model(*fake.dictation, MODEL);
        c.script(*fake.audio);
        EXPECT_EQ(fake.dictation->start().error(), c.message);
        EXPECT_FALSE(fake.dictation->status().recording);
        EXPECT_EQ(fake.dictation->input_level(), 0.0f);
        EXPECT_EQ(fake.dictation->stop_and_transcribe().error(), "Dictation is not recording.");
        // A failure in the last step comes after the stream was built, so it must be released
        // again; when no stream was built both counts are 0.
        EXPECT_EQ(fake.audio->streams_built(), fake.audio->streams_released()) << c.message;
    }
}

TEST_F(CaptureTest, StartNeedsAVerifiedModelAndSendsNothingOtherwise) {
    // Emptying the marker makes the model unverified although its file is still there. No stream
    // may be built, so the microphone stays untouched.
    stt_test::write_file(dictation().verified_marker_path(), "");
    EXPECT_EQ(dictation().start().error(), "Set up and verify Voice Input in Settings first.");
    EXPECT_EQ(audio().streams_built(), 0);
}

TEST_F(CaptureTest, IntegerDevicesAreMixedToMono) {
    // A channel count of 0 must not upset the mixing: the block is still accepted.
    audio().set_default_config(InputConfig{0, 16000, SampleFormat::I16});
    ASSERT_TRUE(dictation().start());
    const std::int16_t block[] = {-32768, 0};
    ASSERT_TRUE(audio().feed_i16(block));
    // The stream was built for 16-bit integers, so the fake refuses float samples.
    ASSERT_FALSE(audio().feed_f32(std::vector<float>{0.0f}));
    dictation().cancel();

    audio().set_default_config(InputConfig{1, 16000, SampleFormat::U16});
    ASSERT_TRUE(dictation().start());
    // Unsigned samples have silence in the middle of their range, so 65535 is close to full scale
    // and the level reaches its cap.
    const std::uint16_t u16[] = {65535, 65535};
    ASSERT_TRUE(audio().feed_u16(u16));
    EXPECT_EQ(dictation().input_level(), 1.0f);
}

TEST_F(CaptureTest, LevelReadsTheLastTenthOfASecond) {
    // A rate of 100 Hz makes a tenth of a second 10 samples, small enough to fill by hand.
    audio().set_default_config(InputConfig{1, 100, SampleFormat::F32});
    ASSERT_TRUE(dictation().start());
    EXPECT_EQ(dictation().input_level(), 0.0f);
    // Window of 10 samples: loud samples before it do not count.
    std::vector<float> block(20, 1.0f);
    std::fill(block.begin() + 10, block.end(), 0.01f);
    audio().feed_f32(block);
    // Only the ten quiet samples count: 0.01 times 8 is 0.08. If the ten loud ones were included,
    // the result would hit the cap of 1.
    EXPECT_FLOAT_EQ(dictation().input_level(), 0.08f);
}

TEST_F(CaptureTest, RateBelowTwentyHertzUsesOneSample) {
    audio().set_default_config(InputConfig{1, 19, SampleFormat::F32});
    ASSERT_TRUE(dictation().start());
    const float block[] = {1.0f, 0.05f};
    audio().feed_f32(block);
    // 19 divided by 10 rounds down to a window of one sample, so just the last value is read: 0.05
    // times 8 is 0.4.
    EXPECT_FLOAT_EQ(dictation().input_level(), 0.4f);
}

TEST_F(CaptureTest, StreamErrorChangesNothing) {
    ASSERT_TRUE(dictation().start());
    testing::internal::CaptureStderr();
    // The error is written to stderr and nothing more; the recording goes on until the user stops
    // or cancels it.
    ASSERT_TRUE(audio().report_stream_error(
        "The requested device is no longer available. For example, it has been unplugged."));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vyx-stt] microphone stream error: The requested device is no longer available. "
              "For example, it has been unplugged.\n");
    EXPECT_TRUE(recording());
    EXPECT_TRUE(audio().stream_running());
}

TEST_F(CaptureTest, ConcurrentStopsGetOneRecordingBetweenThem) {
    ASSERT_TRUE(dictation().start());
    // Each thread writes only its own result, and both are read after the joins.
    std::expected<std::string, std::string> first, second;
    std::thread a([&] { first = dictation().stop_and_transcribe(); });
    std::thread b([&] { second = dictation().stop_and_transcribe(); });
    a.join();
    b.join();
    EXPECT_NE(first.has_value(), second.has_value());
    // Picks whichever call failed, since either thread may win the race.
    EXPECT_EQ((first ? second : first).error(), "Dictation is not recording.");
}

TEST(CaptureWorkerGoneTest, RequestsFailWithTheWorkerMessage) {
    // A worker whose channel has no receiver behaves like one that has ended.
    auto [sender, receiver] = vyx_stt::make_channel<vyx_stt::CaptureCommand>();
    { auto dropped = std::move(receiver); }
    auto [reply_tx, reply_rx] = vyx_stt::make_channel<vyx_stt::StartReply>();
    // The failed send also discards the command with the reply sender inside it. That closes the
    // reply channel, so recv returns empty at once instead of waiting for ever.
    EXPECT_FALSE(sender.send(vyx_stt::StartCommand{std::move(reply_tx)}));
    EXPECT_FALSE(reply_rx.recv().has_value());
}

TEST(CaptureWorkerGoneTest, FaultInsideTheWorkerEndsIt) {
    // A layer that throws makes the worker fail; every later request then
    // answers with the fixed sentence and cancel returns quietly.
    class ThrowingLayer final : public vyx_stt::AudioLayer {
      public:
        std::unique_ptr<vyx_stt::InputDevice> default_input_device() override {
            // Reached by the first start, when the worker asks for a device.
            throw std::runtime_error("audio system fault");
        }
    };
    stt_test::TempDir dir;
    vyx_stt::DictationSettings settings;
    settings.model = stt_test::spec_for(MODEL);
    auto dictation =
        vyx_stt::Dictation::create(dir.path(), std::make_unique<ThrowingLayer>(), settings);
    ASSERT_TRUE(dictation);
    stt_test::install_verified_model(**dictation, MODEL);
    EXPECT_EQ((*dictation)->start().error(),
              "Dictation is unavailable because its audio worker stopped.");
    // The first start meets the throw itself, while this one finds the worker already gone.
    // Callers must see the same sentence in both cases.
    EXPECT_EQ((*dictation)->start().error(),
              "Dictation is unavailable because its audio worker stopped.");
    EXPECT_EQ((*dictation)->stop_and_transcribe().error(),
              "Dictation is unavailable because its audio worker stopped.");
    (*dictation)->cancel();
    EXPECT_FALSE((*dictation)->status().recording);
}

TEST(CaptureWorkerGoneTest, ReleasingTheDictationReleasesTheStream) {
    stt_test::TempDir dir;
    vyx_stt::DictationSettings settings;
    settings.model = stt_test::spec_for(MODEL);
    auto fake = stt_test::make_fake_dictation(dir.path(), settings);
    stt_test::install_verified_model(*fake.dictation, MODEL);
    ASSERT_TRUE(fake.dictation->start());
    fake.dictation.reset();
    // The release is awaited instead of checked at once, so it may happen shortly after reset
    // returns.
    EXPECT_TRUE(stt_test::wait_until([&] { return fake.audio->streams_released() == 1; }));
}

TEST(LockableTest, FailingHolderMarksTheLock) {
    vyx_stt::Lockable<int> value(1);
    EXPECT_FALSE(value.lock().broken());
    try {
        // The exception destroys this guard while it still holds the lock, and that is what marks
        // the value as broken.
        auto guard = value.lock();
        *guard = 2;
        throw std::runtime_error("fails while holding");
    } catch (const std::runtime_error&) {
    }
    // A broken lock can still be taken and keeps the last value written. The mark only tells the
    // next holder that an earlier one failed midway.
    auto guard = value.lock();
    EXPECT_TRUE(guard.broken());
    EXPECT_EQ(*guard, 2);
}

}  // namespace
