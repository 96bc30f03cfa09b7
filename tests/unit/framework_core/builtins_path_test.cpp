/*
 * Checks the path commands by calling them from the main page of a fake application. The first
 * test covers operations that work on the text of a path alone; the second covers base
 * directories, which depend on environment variables and a user-dirs file. That test therefore
 * prepares its directory tree and variables before it starts the application.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "builtins_fixture.hpp"

namespace framework {
namespace {

using fake::FakeAnswer;
using testing::call_from_main;

const std::vector<std::string> PATH_GRANTS = {
    "plugin:path|resolve_directory", "plugin:path|resolve",
    "plugin:path|normalize",         "plugin:path|join",
    "plugin:path|dirname",           "plugin:path|extname",
    "plugin:path|basename",          "plugin:path|is_absolute"};

TEST(PathCommands, LexicalOperations) {
    auto app = testing::start_with_main(PATH_GRANTS);
    ASSERT_TRUE(app);
    struct Case {
        const char* command;
        Json payload;
        // Holds either a value or an error, so successful and failing rows go through the same
        // comparison.
        FakeAnswer answer;
    };
    // Empty parts are skipped by join, and an empty result is written as ".". In resolve an
    // absolute part starts over: "/tmp/x" is discarded at "/etc", and "y/.." then cancels itself
    // out. The extension is what follows the last dot, "gz" for "archive.tar.gz", but a leading
    // dot as in ".profile" does not begin one.
    const Case cases[] = {
        {"normalize", {{"path", "/a/./b/../c/"}}, Json("/a/c")},
        {"normalize", {{"path", ""}}, Json(".")},
        {"normalize", {{"path", "/"}}, Json("/")},
        {"join", {{"paths", {"/usr", "", "lib", "x.so"}}}, Json("/usr/lib/x.so")},
        {"join", {{"paths", Json::array()}}, Json(".")},
        {"dirname", {{"path", "/a/b/c.txt"}}, Json("/a/b")},
        {"dirname", {{"path", "c.txt"}}, Json(".")},
        {"dirname", {{"path", "/"}}, fail("the path `/` has no parent")},
        {"extname", {{"path", "/a/archive.tar.gz"}}, Json("gz")},
        {"extname", {{"path", "/a/.profile"}}, fail("the path `/a/.profile` has no extension")},
        {"basename", {{"path", "/a/b/report.pdf"}}, Json("report.pdf")},
        {"basename", {{"path", "/a/b/report.pdf"}, {"ext", ".pdf"}}, Json("report")},
        {"basename", {{"path", "/a/b/"}}, Json("b")},
        {"is_absolute", {{"path", "relative/x"}}, Json(false)},
        {"resolve", {{"paths", {"/tmp", "x", "/etc", "y/.."}}}, Json("/etc")},
        {"join",
         {{"paths", "not a list"}},
         fail("invalid args `paths` for command `plugin:path|join`: invalid type: string "
              "\"not a list\", expected a sequence")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call_from_main(*app, std::string("plugin:path|") + c.command, c.payload),
                  c.answer)
            << c.command << " " << c.payload.dump();
    }
}

TEST(PathCommands, DirectoriesFollowTheXdgVariables) {
    const auto root = std::filesystem::temp_directory_path() / "builtins_path_test";
    std::filesystem::create_directories(root / "config");
    // The stream is a temporary, so the file is closed and fully written at the end of this
    // statement, before the application starts.
    std::ofstream(root / "config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
    // The home directory is named but not created, as the expected answers need just its path. A
    // relative XDG_DATA_HOME is ignored, so appData falls back to ".local/share" under home; the
    // unset cache variable leads to ".cache" in the same way.
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    unsetenv("XDG_CACHE_HOME");

    auto app = testing::start_with_main(PATH_GRANTS);
    ASSERT_TRUE(app);
    const std::string home = (root / "home").string();
    struct Case {
        const char* directory;
        Json path;
        FakeAnswer answer;
    };
    // The user-dirs file sets the download directory alone. Desktop then falls back to "Desktop"
    // under home, while document has no fallback and fails. Application directories add the
    // identifier before the given path, and an absolute path is refused instead of replacing the
    // base.
    const Case cases[] = {
        {"home", nullptr, Json(home)},
        {"download", nullptr, Json(home + "/Fetched")},
        {"desktop", nullptr, Json(home + "/Desktop")},
        {"document", nullptr, fail("the document directory is not set on this system")},
        {"appConfig", "settings.json",
         Json((root / "config" / "org.example.test/settings.json").string())},
        {"appData", nullptr, Json(home + "/.local/share/org.example.test")},
        {"appCache", nullptr, Json(home + "/.cache/org.example.test")},
        {"resource", "icons", Json("/fake/resources/icons")},
        {"appData", "/etc/passwd", fail("the path `/etc/passwd` is not relative")},
        {"nowhere", nullptr, fail("unknown base directory `nowhere`")},
    };
    for (const Case& c : cases) {
        // A null path asks for the base directory itself.
        EXPECT_EQ(call_from_main(*app, "plugin:path|resolve_directory",
                                 {{"directory", c.directory}, {"path", c.path}}),
                  c.answer)
            << c.directory;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace framework
