/*
 * Tests reading the os-release format and picking the OS version from a list of candidate files.
 * The parser is given text directly, while the version lookup gets real files that the fixture
 * writes into a directory of its own and removes afterwards. The order of the paths matters, as
 * the first file that can be read decides the result.
 */
#include "platform/os_release.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(OsRelease, ParsesQuotedAndBareValues) {
    // Covers both quote styles, a carriage return at the line end and backslash escapes inside
    // double quotes.
    const auto values = platform::parse_os_release(
        "# comment\n"
        "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
        "NAME='Debian'\r\n"
        "VERSION_ID=12\n"
        "QUOTED=\"a \\\"b\\\" \\\\c\"\n"
        "not a line\n"
        "=empty\n");
    EXPECT_EQ(values.at("PRETTY_NAME"), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(values.at("NAME"), "Debian");
    EXPECT_EQ(values.at("VERSION_ID"), "12");
    EXPECT_EQ(values.at("QUOTED"), "a \"b\" \\c");
    // The comment, the line without "=" and the one with an empty name add no entries.
    EXPECT_EQ(values.size(), 4u);
}

class OsVersionFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pid keeps test processes that run at the same time out of each other's files.
        m_dir = std::filesystem::temp_directory_path() /
                ("os-release-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string write(const std::string& name, const std::string& text) {
        const auto path = m_dir / name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path m_dir;
};

TEST_F(OsVersionFiles, FirstReadableFileWinsAndTheValueIsTrimmed) {
    const std::string fallback = write("usr-lib", "VERSION_ID=\"11\"\n");
    const std::string missing = (m_dir / "missing").string();
    EXPECT_EQ(platform::os_version({missing, fallback}), "11");
    const std::string primary = write("etc", "VERSION_ID=\" 24.04\t\"\n");
    // The blank and the tab lie inside the quotes, so trimming has to happen after unquoting.
    EXPECT_EQ(platform::os_version({primary, fallback}), "24.04");
    const std::string without = write("rolling", "NAME=Arch\n");
    // The first file is readable but has no VERSION_ID. The search ends there and does not go on
    // to the 11 in the fallback.
    EXPECT_EQ(platform::os_version({without, fallback}), "");
    EXPECT_EQ(platform::os_version({missing}), "");
    const std::string broken = write("broken", "VERSION_ID=1\xff\n");
    // The invalid byte FF is replaced by U+FFFD and the rest of the value is kept.
    EXPECT_EQ(platform::os_version({broken}), "1\xEF\xBF\xBD");
}

}  // namespace
