/*
 * Exercises the on-disk state of a voice model: the model file, the partial download, and the two
 * marker files that record a matching checksum and a passed test. The fixture builds a Dictation
 * on fake audio with a spec computed from a 16-byte string, so size and digest are cheap to match
 * or break. Tests lay files down through the support helpers and then look at status(), at error
 * texts or at the disk. The modification time links the parts: the verified marker stores it, and
 * a passed test counts only while that marker still fits the model.
 */
#include "model_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "stt_test_support.hpp"

namespace {

using stt_test::read_file;
using stt_test::write_file;

// Exactly 16 bytes; the expected "of 16 bytes" error texts depend on this length.
constexpr std::string_view MODEL = "0123456789abcdef";

// m_dir is declared first and so destroyed last, after m_fake has let go of the Dictation that
// works inside it.
class ModelFilesTest : public ::testing::Test {
  protected:
    // The spec has to be in m_settings before the Dictation is made, because the settings are
    // passed by value and later changes would not reach it. The models directory is made
    // afterwards, so creating a Dictation must not require it to exist.
    void SetUp() override {
        m_settings.model = stt_test::spec_for(MODEL);
        m_fake = stt_test::make_fake_dictation(m_dir.path() / "models", m_settings);
        std::filesystem::create_directories(m_dir.path() / "models");
    }

    vyx_stt::Dictation& dictation() { return *m_fake.dictation; }
    const vyx_stt::ModelSpec& spec() { return m_settings.model; }

    // Writing a file renews its modification time, so the time is set after the content.
    // 1700000000 s and 123456789 ns make 1700000000123 ms, the number a marker must carry to
    // match.
    void install_with_marker(std::string_view marker) {
        write_file(dictation().model_path(), MODEL);
        stt_test::set_mtime(dictation().model_path(), 1700000000, 123456789);
        write_file(dictation().verified_marker_path(), marker);
    }

    stt_test::TempDir m_dir;
    vyx_stt::DictationSettings m_settings;
    stt_test::FakeDictation m_fake;
};

TEST_F(ModelFilesTest, PathsAndConstants) {
    EXPECT_EQ(dictation().model_path(), m_dir.path() / "models" / "ggml-base.en.bin");
    EXPECT_EQ(dictation().verified_marker_path().filename(), "ggml-base.en.bin.verified");
    EXPECT_EQ(dictation().ready_marker_path().filename(), "ggml-base.en.bin.ready");
    EXPECT_EQ(dictation().part_path().filename(), "ggml-base.en.bin.part");
    auto status = dictation().status();
    EXPECT_EQ(status.model_name, "Whisper Base English (local)");
    // This is not the fixture's 16-byte spec: status reports a fixed size whatever model the
    // settings describe.
    EXPECT_EQ(status.model_bytes, 147964211u);
    EXPECT_FALSE(status.model_installed || status.model_verified || status.test_passed ||
                 status.recording || status.download_in_progress);
}

// A file of the wrong length also has the wrong digest, so getting the "incomplete" text shows
// that the size is compared before anything is hashed.
TEST_F(ModelFilesTest, VerifyChecksSizeThenDigest) {
    const auto path = dictation().model_path();
    auto missing = vyx_stt::verify_model_file(path, spec());
    EXPECT_EQ(missing.error(),
              "Could not read the local voice model: No such file or directory (os error 2)");

    write_file(path, MODEL.substr(1));
    EXPECT_EQ(vyx_stt::verify_model_file(path, spec()).error(),
              "The local voice model is incomplete (15 of 16 bytes).");
    write_file(path, std::string(MODEL) + "x");
    EXPECT_EQ(vyx_stt::verify_model_file(path, spec()).error(),
              "The local voice model is incomplete (17 of 16 bytes).");

    // The length stays at 16 and one byte differs, which leaves the digest as the only check that
    // can fail.
    std::string changed(MODEL);
    changed[3] = 'X';
    write_file(path, changed);
    EXPECT_EQ(vyx_stt::verify_model_file(path, spec()).error(),
              "The local voice model failed its checksum. Repair the download in Settings.");

    write_file(path, MODEL);
    EXPECT_TRUE(vyx_stt::verify_model_file(path, spec()));
}

TEST_F(ModelFilesTest, VerifyHashesAcrossManyReads) {
    // Three full read buffers plus 17 bytes: the hash must carry over from read to read, and the
    // last read must count only the bytes it got. The spec comes from this content and not from
    // the fixture.
    std::string big(vyx_stt::VERIFY_READ_BYTES * 3 + 17, 'm');
    write_file(dictation().model_path(), big);
    EXPECT_TRUE(vyx_stt::verify_model_file(dictation().model_path(), stt_test::spec_for(big)));
}

TEST_F(ModelFilesTest, MarkerRecordsDigestAndMillis) {
    write_file(dictation().model_path(), MODEL);
    stt_test::set_mtime(dictation().model_path(), 1700000000, 123456789);
    // The nanoseconds are cut to whole milliseconds, not rounded: 123456789 ns becomes 123 ms.
    EXPECT_EQ(*vyx_stt::model_modified_millis(dictation().model_path()), 1700000000123u);
    ASSERT_TRUE(vyx_stt::write_verification_marker(dictation().model_path(),
                                                   dictation().verified_marker_path(), spec()));
    EXPECT_EQ(read_file(dictation().verified_marker_path()), spec().sha256 + "\n1700000000123\n");
    EXPECT_TRUE(dictation().status().model_verified);

    // Without a model there is no time to record, so this is an error and not a marker that lacks
    // its number.
    EXPECT_EQ(vyx_stt::write_verification_marker(m_dir.path() / "nothing",
                                                 dictation().verified_marker_path(), spec())
                  .error(),
              "Could not read the installed voice model timestamp.");
}

TEST_F(ModelFilesTest, MarkerRules) {
    const std::string digest = spec().sha256;
    // sha256_hex writes lower-case digits; this copy shows that the digest comparison is
    // case-sensitive.
    std::string upper = digest;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    struct Case {
        std::string marker;
        bool verified;
    };
    // The first line must equal the digest exactly, and the second is compared as a number, so a
    // plus sign or leading zeros do no harm. Lines may end in \n or \r\n, but a final \r with no
    // \n after it stays part of the number and spoils it. Spaces, a minus, a lone plus and a value
    // too large for 128 bits all leave no usable number. Anything after the second line is
    // ignored.
    const std::vector<Case> cases = {
        {digest + "\n1700000000123\n", true},
        {digest + "\r\n1700000000123\r\n", true},
        {digest + "\n1700000000123", true},
        {digest + "\n+1700000000123\n", true},
        {digest + "\n0001700000000123\n", true},
        {digest + "\n1700000000123\nmore lines\n", true},
        {digest + "\n 1700000000123\n", false},
        {digest + "\n1700000000123\r", false},
        {digest + "\n1700000000124\n", false},
        {digest + "\n+\n", false},
        {digest + "\n-1700000000123\n", false},
        {digest + "\n", false},
        {digest, false},
        {digest + " \n1700000000123\n", false},
        {upper + "\n1700000000123\n", false},
        {"", false},
        {"\n1700000000123\n", false},
        {digest + "\n99999999999999999999999999999999999999999999\n", false},
    };
    // Model, time and marker are all written anew on each pass, so no case depends on the one
    // before it.
    for (const Case& c : cases) {
        install_with_marker(c.marker);
        EXPECT_EQ(dictation().status().model_verified, c.verified) << c.marker;
    }
}

TEST_F(ModelFilesTest, ParseMarkerMillisLimits) {
    // The complement of zero is 2^128 - 1, the largest value the type holds. The next number up
    // must be refused, since wrapping would turn it into 0.
    EXPECT_EQ(vyx_stt::parse_marker_millis("340282366920938463463374607431768211455"),
              ~vyx_stt::Millis128{0});
    EXPECT_FALSE(vyx_stt::parse_marker_millis("340282366920938463463374607431768211456"));
    EXPECT_FALSE(vyx_stt::parse_marker_millis(""));
    EXPECT_FALSE(vyx_stt::parse_marker_millis("++1"));
    EXPECT_EQ(vyx_stt::millis_to_string(~vyx_stt::Millis128{0}),
              "340282366920938463463374607431768211455");
    EXPECT_EQ(vyx_stt::millis_to_string(0), "0");
}

// A missing second line and an unreadable one both count as "no number", which equals only a model
// whose time is unknown too. A number on just one side is a mismatch.
TEST_F(ModelFilesTest, MarkerWithoutNumberMatchesOnlyAModelWithoutTime) {
    EXPECT_TRUE(vyx_stt::marker_matches("d\n", "d", std::nullopt));
    EXPECT_TRUE(vyx_stt::marker_matches("d\nx\n", "d", std::nullopt));
    EXPECT_FALSE(vyx_stt::marker_matches("d\n5\n", "d", std::nullopt));
    EXPECT_FALSE(vyx_stt::marker_matches("d\n", "d", vyx_stt::Millis128{5}));
}

TEST_F(ModelFilesTest, TouchingTheModelUnverifiesUntilCheckedAgain) {
    stt_test::install_verified_model(dictation(), MODEL);
    ASSERT_TRUE(dictation().mark_test_passed());
    EXPECT_EQ(read_file(dictation().ready_marker_path()), "ready");
    EXPECT_TRUE(dictation().status().test_passed);

    // The content is unchanged. Status goes by the recorded time instead of hashing the model
    // again, so a new time alone is enough to lose the verified state.
    stt_test::set_mtime(dictation().model_path(), 1600000000, 0);
    auto touched = dictation().status();
    EXPECT_TRUE(touched.model_installed);
    EXPECT_FALSE(touched.model_verified);
    EXPECT_FALSE(touched.test_passed);

    // The ready marker was never removed, so recording the new time brings test_passed back
    // without another call to mark_test_passed.
    ASSERT_TRUE(vyx_stt::write_verification_marker(dictation().model_path(),
                                                   dictation().verified_marker_path(), spec()));
    EXPECT_TRUE(dictation().status().test_passed);
}

TEST_F(ModelFilesTest, WrongSizeOrDirectoriesDoNotCount) {
    stt_test::install_verified_model(dictation(), MODEL);
    // A directory in the place of the ready marker must not pass for the marker file.
    std::filesystem::create_directory(dictation().ready_marker_path());
    auto status = dictation().status();
    EXPECT_TRUE(status.model_verified);
    EXPECT_FALSE(status.test_passed);

    // Same time, wrong size.
    auto millis = vyx_stt::model_modified_millis(dictation().model_path());
    write_file(dictation().model_path(), "short");
    // Writing the short content changed the time, so the old one is put back to leave the size as
    // the only difference. The milliseconds are split in two: 5123 would give 5 s and 123000000
    // ns. What is lost below a millisecond does not matter, as the marker does not hold it.
    stt_test::set_mtime(dictation().model_path(), static_cast<long>(*millis / 1000),
                        static_cast<long>(*millis % 1000) * 1000000);
    EXPECT_FALSE(dictation().status().model_verified);

    // The file has to go first, since create_directory does not replace an existing file.
    std::filesystem::remove(dictation().model_path());
    std::filesystem::create_directory(dictation().model_path());
    EXPECT_FALSE(dictation().status().model_installed);
}

// The content is right but no verified marker exists. mark_test_passed relies on the marker and
// does not hash the model itself, and a refusal leaves no ready marker behind.
TEST_F(ModelFilesTest, MarkTestPassedNeedsVerification) {
    write_file(dictation().model_path(), MODEL);
    EXPECT_EQ(dictation().mark_test_passed().error(),
              "Verify the local voice model before testing it.");
    EXPECT_FALSE(std::filesystem::exists(dictation().ready_marker_path()));
}

TEST_F(ModelFilesTest, DeleteRemovesEverythingAndCancels) {
    // Nothing has been installed yet: deleting files that are absent counts as success.
    EXPECT_TRUE(dictation().delete_default_model());

    stt_test::install_verified_model(dictation(), MODEL);
    ASSERT_TRUE(dictation().mark_test_passed());
    write_file(dictation().part_path(), "partial");
    // A recording is running when the delete comes, and the delete has to end it as well as remove
    // the files.
    ASSERT_TRUE(dictation().start());
    ASSERT_TRUE(dictation().delete_default_model());
    EXPECT_FALSE(dictation().status().recording);
    for (const auto& path : {dictation().model_path(), dictation().part_path(),
                             dictation().verified_marker_path(), dictation().ready_marker_path()}) {
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dictation().model_path().parent_path()));
}

TEST_F(ModelFilesTest, DeleteStopsAtTheFirstFileItCannotRemove) {
    // A directory with something in it cannot be removed as a single file, which makes the removal
    // of the model fail.
    std::filesystem::create_directory(dictation().model_path());
    write_file(dictation().model_path() / "inside", "x");
    write_file(dictation().part_path(), "partial");
    write_file(dictation().verified_marker_path(), "marker");
    auto deleted = dictation().delete_default_model();
    ASSERT_FALSE(deleted);
    // rfind with position 0 tests for a prefix. The text after the colon is the reason for the
    // failure and is left open.
    EXPECT_EQ(
        deleted.error().rfind("Could not remove " + dictation().model_path().string() + ": ", 0),
        0u)
        << deleted.error();
    // Both files survive, so the model is tried first and its failure ends the deletion.
    EXPECT_TRUE(std::filesystem::exists(dictation().part_path()));
    EXPECT_TRUE(std::filesystem::exists(dictation().verified_marker_path()));
}

}  // namespace
