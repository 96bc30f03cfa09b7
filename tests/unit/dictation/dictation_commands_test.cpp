/*
 * Drives the dictation commands against a fake set-up in a temporary folder and checks the JSON or
 * error text each one answers with. The fixture supplies a Dictation object and a replaceable
 * compatibility check. Tests then take it through the states the commands depend on: no model,
 * model present, verified, tested, recording and deleted. Downloads come from a local HTTP server,
 * with progress collected through an emitter callback.
 */
#include "dictation/dictation_commands.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "comma_locale.hpp"
#include "dictation/dictation_state.hpp"
#include "local_http_server.hpp"
#include "stt_test_support.hpp"

namespace {

using dictation::Json;
using dictation::VoiceInputCompatibility;

constexpr std::string_view MODEL = "model bytes for the commands";

VoiceInputCompatibility supported() {
    return {"Test OS \u00b7 x86_64", true, std::nullopt};
}
// The third field is the reason shown to the user; it is empty when the device is supported.
VoiceInputCompatibility unsupported() {
    return {"Test OS \u00b7 i686", false, "Voice Input requires a processor with AVX2."};
}

class DictationCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The model description must be derived from MODEL before the fake is made from the
        // settings, so that a file with these bytes can pass verification.
        m_settings.model = stt_test::spec_for(MODEL);
        m_fake = stt_test::make_fake_dictation(m_dir.path() / "models", m_settings);
    }

    vyx_stt::Dictation& dictation() { return *m_fake.dictation; }

    // Members are destroyed in reverse order, so m_fake goes before the folder that its model path
    // lies in.
    stt_test::TempDir m_dir;
    vyx_stt::DictationSettings m_settings;
    stt_test::FakeDictation m_fake;
    // The commands take the check as a callable, which lets the tests decide the answer whatever
    // processor they run on.
    dictation::CompatibilityCheck m_supported = supported;
};

TEST_F(DictationCommandsTest, StatusWithoutModelHasTenKeysInOrder) {
    auto state = dictation::get_dictation_status(dictation(), m_supported);
    ASSERT_TRUE(state);
    // Comparing the dumped text fixes the order of the keys as well as their values. model_bytes
    // is the fixed figure for the named model, not the size of the short test model.
    EXPECT_EQ(state->dump(),
              "{\"recording\":false,\"model_installed\":false,\"model_verified\":false,"
              "\"test_passed\":false,\"download_in_progress\":false,"
              "\"model_name\":\"Whisper Base English (local)\",\"model_bytes\":147964211,"
              "\"supported\":true,\"device_summary\":\"Test OS \u00b7 x86_64\","
              "\"compatibility_reason\":null}");

    auto refused = dictation::get_dictation_status(dictation(), unsupported);
    EXPECT_EQ((*refused)["compatibility_reason"], "Voice Input requires a processor with AVX2.");
    EXPECT_EQ((*refused)["supported"], false);
}

// A reason supplied by the check is passed on as the error. When support is missing and no reason
// is given, a general sentence takes its place.
TEST_F(DictationCommandsTest, StartGate) {
    EXPECT_TRUE(dictation::start_dictation_gate(supported()));
    EXPECT_EQ(dictation::start_dictation_gate(unsupported()).error(),
              "Voice Input requires a processor with AVX2.");
    EXPECT_EQ(
        dictation::start_dictation_gate(VoiceInputCompatibility{"x", false, std::nullopt}).error(),
        "Voice Input is not supported on this device.");
}

// Follows one recording from refusal to its end. Starting needs a verified model, so the first
// call must fail before the model is installed.
TEST_F(DictationCommandsTest, StartStopCancelAndLevel) {
    EXPECT_EQ(dictation::start_dictation_job(dictation(), m_supported).error(),
              "Set up and verify Voice Input in Settings first.");
    stt_test::install_verified_model(dictation(), MODEL);

    auto started = dictation::start_dictation_job(dictation(), m_supported);
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ((*started)["recording"], true);
    EXPECT_EQ((*started)["model_verified"], true);
    EXPECT_EQ(*dictation::dictation_level(dictation()), 0.0);

    auto stopped = dictation::stop_dictation_job(dictation());
    ASSERT_TRUE(stopped);
    // The answer is the transcript as a JSON string, empty here, hence the pair of quotes.
    EXPECT_EQ(stopped->dump(), "\"\"");
    // Stopping twice is an error, whereas cancelling with nothing being recorded succeeds and
    // answers null.
    EXPECT_EQ(dictation::stop_dictation_job(dictation()).error(), "Dictation is not recording.");
    EXPECT_EQ(dictation::cancel_dictation(dictation())->dump(), "null");
}

// Shared by two tests, so that the same values are checked in the default locale and in one with a
// decimal comma.
void expect_shortest_levels() {
    struct Case {
        float level;
        const char* json;
    };
    // The digits must be the fewest that identify the float. Widened to double, 0.4f would print
    // as 0.4000000059604645 instead of 0.4. Whole numbers keep their \".0\", and NaN and infinity
    // become null because JSON has no number for them.
    const Case cases[] = {
        {0.4f, "0.4"},    {1.0f, "1.0"},           {0.0f, "0.0"},      {0.1234567f, "0.1234567"},
        {1e-7f, "1e-07"}, {std::nanf(""), "null"}, {INFINITY, "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dictation::level_json(c.level).dump(), c.json) << c.level;
    }
}

TEST_F(DictationCommandsTest, LevelIsTheShortestFloatOrNull) {
    expect_shortest_levels();
}

// GTK applies the desktop's locale at start, so the level must not depend on it.
TEST_F(DictationCommandsTest, LevelIgnoresACommaLocale) {
    test_support::CommaLocale comma;
    // The locale may be unavailable on the machine; the test is then reported as skipped, since a
    // pass would prove nothing.
    if (!comma.ok()) {
        GTEST_SKIP() << comma.why_not();
    }
    expect_shortest_levels();
}

// Takes the model file through its stages in order: missing, present, verified, tested, deleted.
// Each command depends on the stage before it.
TEST_F(DictationCommandsTest, VerifyMarkAndDelete) {
    EXPECT_EQ(dictation::verify_dictation_model_job(dictation(), m_supported).error(),
              "Could not read the local voice model: No such file or directory (os error 2)");
    std::filesystem::create_directories(dictation().model_path().parent_path());
    stt_test::write_file(dictation().model_path(), MODEL);
    // The file exists now, but being present is not enough: the test mark is refused until
    // verification has succeeded.
    EXPECT_EQ(dictation::mark_dictation_test_passed(dictation(), m_supported).error(),
              "Verify the local voice model before testing it.");

    auto verified = dictation::verify_dictation_model_job(dictation(), m_supported);
    ASSERT_TRUE(verified) << verified.error();
    EXPECT_EQ((*verified)["model_verified"], true);
    // Verification says nothing about the user's own test, so this flag stays false until it is
    // marked separately.
    EXPECT_EQ((*verified)["test_passed"], false);

    auto marked = dictation::mark_dictation_test_passed(dictation(), m_supported);
    EXPECT_EQ((*marked)["test_passed"], true);

    auto deleted = dictation::delete_dictation_model(dictation(), m_supported);
    ASSERT_TRUE(deleted);
    EXPECT_EQ((*deleted)["model_installed"], false);
}

TEST_F(DictationCommandsTest, DownloadSendsProgressEventsAndAnswersWithTheState) {
    // Pseudo-random content makes a lost or misplaced piece change the file, which a run of equal
    // bytes could hide. The fixed seed repeats it on each run.
    std::string served(1'200'000, '\0');
    std::mt19937 random(3);
    for (char& c : served) {
        c = static_cast<char>(random() & 0xFF);
    }
    stt_test::write_file(m_dir.path() / "served.bin", served);
    stt_fixtures::LocalModelServer server(m_dir.path() / "served.bin");
    // Separate settings are needed because the fixture's describe MODEL, while this description
    // must match the served bytes and carry the server's address.
    vyx_stt::DictationSettings settings;
    settings.model = stt_test::spec_for(served, server.url("/model"));
    // A folder of its own keeps this download apart from the fixture's model.
    auto fake = stt_test::make_fake_dictation(m_dir.path() / "other" / "models", settings);

    std::vector<std::pair<std::string, Json>> events;
    // Keeps a copy of each payload, since the emitter receives it only by reference.
    dictation::EventEmitter emit = [&](std::string_view event, const Json& payload) {
        events.emplace_back(std::string(event), payload);
    };
    auto state = dictation::download_dictation_model_job(*fake.dictation, emit, m_supported);
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ((*state)["model_verified"], true);
    EXPECT_EQ((*state)["download_in_progress"], false);
    // Only a lower bound is checked here; the first and last events are examined for their
    // content.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().first, "dictation-download-progress");
    // The first event reports zero bytes. Its total is the fixed figure 147964211, although the
    // server sends only 1,200,000 bytes.
    EXPECT_EQ(events.front().second.dump(), "{\"downloaded_bytes\":0,\"total_bytes\":147964211}");
    // The last event must account for every byte served.
    EXPECT_EQ(events.back().second["downloaded_bytes"], served.size());

    // Already verified: answers at once and sends nothing.
    events.clear();
    EXPECT_TRUE(dictation::download_dictation_model_job(*fake.dictation, emit, m_supported));
    EXPECT_TRUE(events.empty());
}

// Cancelling when no download is running succeeds and answers null, so a caller need not ask
// first.
TEST_F(DictationCommandsTest, CancelDownloadWithoutOneIsNull) {
    EXPECT_EQ(dictation::cancel_dictation_model_download(dictation())->dump(), "null");
}

TEST_F(DictationCommandsTest, FailingEmitterIsIgnored) {
    // There is no assertion because an exception leaving this call would itself fail the test. A
    // window that has closed must not break a running download.
    dictation::emit_download_progress(
        [](std::string_view, const Json&) { throw std::runtime_error("window gone"); }, 5);
}

// An exception thrown inside a job must come back as an error result whose opening words depend on
// the command name, followed by the exception's text.
TEST_F(DictationCommandsTest, BlockingJobThatEndsWithoutResult) {
    struct Case {
        const char* command;
        const char* text;
    };
    const Case cases[] = {
        {"start_dictation", "Dictation failed to start: boom"},
        {"stop_dictation", "Dictation stopped unexpectedly: boom"},
        {"download_dictation_model", "Voice model download stopped unexpectedly: boom"},
        {"verify_dictation_model", "Voice model verification stopped unexpectedly: boom"},
    };
    for (const Case& c : cases) {
        // The return type is spelled out because a body that only throws would otherwise be
        // deduced as void.
        auto result = dictation::run_blocking_job(
            c.command, []() -> dictation::CommandResult { throw std::runtime_error("boom"); });
        EXPECT_EQ(result.error(), c.text);
    }
    // A job that ends normally has its result passed through unchanged.
    auto passed = dictation::run_blocking_job(
        "stop_dictation", []() -> dictation::CommandResult { return Json("hi"); });
    EXPECT_EQ(*passed, "hi");
}

// Creating the object only works out the model path below the state folder. The models folder must
// not appear on disk merely because the application was started.
TEST(DictationSetupTest, StateLivesInTheModelsFolderAndCreatesNothing) {
    stt_test::TempDir dir;
    auto created = dictation::create_dictation_for_state_dir(dir.path());
    ASSERT_TRUE(created);
    EXPECT_EQ((*created)->model_path(), dir.path() / "models" / "ggml-base.en.bin");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "models"));
}

}  // namespace
