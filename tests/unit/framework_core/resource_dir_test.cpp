/*
 * Checks how an executable's path is mapped to its resource directory, using a table of cases over
 * a temporary tree.
 */
#include "framework/resource_dir.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

namespace framework {
namespace {

namespace fs = std::filesystem;

TEST(ResourceDir, FollowsTheExecutableAndNeverTheWorkingDirectory) {
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable
    // array.
    char pattern[] = "/tmp/brimly-resource-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "usr" / "bin");
    fs::create_directories(root / "usr" / "share" / "brimly-tessaro");
    fs::create_directories(root / "opt" / "bin");

    struct Case {
        fs::path executable;
        std::optional<fs::path> expected;
    };
    // Under usr the matching share directory exists and is chosen; opt has none, so the
    // executable's own directory is used. A bare name or empty path has no directory and gives
    // nothing.
    const Case cases[] = {
        {root / "build" / "brimly-tessaro", root / "build"},
        {root / "usr" / "bin" / "brimly-tessaro", root / "usr" / "share" / "brimly-tessaro"},
        {root / "opt" / "bin" / "brimly-tessaro", root / "opt" / "bin"},
        {"/brimly-tessaro", fs::path("/")},
        {"brimly-tessaro", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resource_dir_of_executable(c.executable), c.expected) << c.executable;
    fs::remove_all(root);
}

}  // namespace
}  // namespace framework
