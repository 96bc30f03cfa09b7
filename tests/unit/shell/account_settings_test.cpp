/*
 * Checks the step that creates config.toml in a state directory, or adds the database connection
 * line to a config that still holds an earlier default. Expected contents come from two text
 * constants: a new file ends with the connection line, while a migrated one has it in front. Many
 * tests run the step directly on a temporary directory; others pass hooks that crash it, delay it
 * or change files halfway, with forked children as further launches. The report tests name the
 * directory through the environment and compare what reaches standard error.
 */
#include "account_settings/account_settings.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/unix_socket.hpp"

namespace {

namespace fs = std::filesystem;
using shell_test::bind_unix_socket;
using shell_test::read_text;
using shell_test::TempDir;
using shell_test::write_text;

// Three values feed four expected lines: the audience line repeats the base URL.
const shell::AccountSettingsDefaults DEFAULTS{"https://cloud.test", "auth.test",
                                              "Qm7tLr2VxKp9ZcYe4NsHd8GuAf3JwBo6"};

// This text lacks the connection line, which is what makes a file holding it due for migration.
// Strings at this level are initialized from top to bottom, so it must stay above the constants
// built from it.
const std::string EARLIER_DEFAULT =
    "cloud_base_url = \"https://cloud.test\"\n"
    "cloud_auth_domain = \"auth.test\"\n"
    "cloud_client_id = \"Qm7tLr2VxKp9ZcYe4NsHd8GuAf3JwBo6\"\n"
    "cloud_audience = \"https://cloud.test\"\n";

const std::string CONNECTION = "cloud_database_connection = \"Username-Password-Authentication\"\n";

// The match is looser than the cleanup's own: "config.notauuid.tmp" counts here although the
// cleanup keeps it. The directory must exist, because directory_iterator throws otherwise.
int temporary_file_count(const fs::path& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename();
        if (name.starts_with("config.") && name.ends_with(".tmp")) {
            ++count;
        }
    }
    return count;
}

bool temporary_files_left(const fs::path& dir) {
    return temporary_file_count(dir) > 0;
}

// As a leftover looks once the launch that wrote it is long gone.
void age(const fs::path& file) {
    // An hour has to exceed the age from which the cleanup treats a file as abandoned, or the
    // crash tests would still find their leftovers.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// Ages names the cleanup must keep as well, so that being recent cannot be what saves them.
void age_temporary_files(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != "config.toml") {
            age(entry.path());
        }
    }
}

// Runs `body` in a child process and answers how it ended (the waitpid status).
int in_child(const std::function<void()>& body) {
    // The child works on a copy of the memory: variables it sets and expectations that fail in it
    // do not reach the parent. A body that has something to tell must do so through its exit
    // status.
    const pid_t child = ::fork();
    if (child == 0) {
        // A body that returns counts as exit status 0. Leaving through _exit skips the destructors
        // of the copied stack, TempDir's among them, and keeps the child from going on with the
        // remaining tests.
        body();
        ::_exit(0);
    }
    // The wait has no time limit, so the body must end by itself. Callers decode the answer with
    // WIFEXITED or WIFSIGNALED.
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(AccountSettings, DefaultTextHasFiveLines) {
    EXPECT_EQ(shell::default_config_text(DEFAULTS), EARLIER_DEFAULT + CONNECTION);
    // The key takes 25 characters, " = " takes 3, the quoted value 34 and the newline 1, which
    // makes 63.
    EXPECT_EQ(shell::CONNECTION_LINE.size(), 63u);
}

TEST(AccountSettings, CreatesDirectoryAndDefaultFileWithMode0600) {
    TempDir temp;
    // Neither "a" nor "b" exists yet, so the step has to create the parent directory too.
    const fs::path dir = temp.path() / "a" / "b";
    ASSERT_TRUE(shell::prepare_config_file(dir, DEFAULTS).has_value());
    EXPECT_EQ(read_text(dir / "config.toml"), EARLIER_DEFAULT + CONNECTION);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "config.toml").c_str(), &info), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Equal before and after texts mean that the file must be left alone; the test also uses that
// comparison to decide whether to check the migrated file further.
struct FileCase {
    const char* name;
    std::string before;
    std::string after;
};

class AccountSettingsFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(AccountSettingsFiles, MigratesOnlyAnEarlierDefault) {
    TempDir temp;
    const fs::path config = temp.path() / "config.toml";
    // The file starts out as 0644, so finding 0600 later shows that the migration set the mode
    // rather than kept it.
    write_text(config, GetParam().before);
    ::chmod(config.c_str(), 0644);
    ASSERT_TRUE(shell::prepare_config_file(temp.path(), DEFAULTS).has_value());
    EXPECT_EQ(read_text(config), GetParam().after);
    EXPECT_FALSE(temporary_files_left(temp.path()));
    // Files left alone are not parsed here, since one of them is deliberately not TOML, and
    // nothing is claimed about their mode.
    if (GetParam().after != GetParam().before) {
        struct stat info {};
        ::stat(config.c_str(), &info);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // The agent server must still be able to read what was written.
        toml::table migrated;
        // The table is declared outside the macro because the macro runs its statement in a block
        // of its own.
        ASSERT_NO_THROW(migrated = toml::parse(read_text(config)));
        // The lookup is at the top level, which is why the line goes in front: appended to the
        // nested_connection case it would fall under [extra] and this would find nothing.
        EXPECT_EQ(migrated["cloud_database_connection"].value<std::string>(),
                  std::string(shell::DATABASE_CONNECTION));
    }
}

// Changes the first occurrence only. The searched text must be present: otherwise find gives npos
// and replace throws, which during the initialization of the constants below would end the whole
// test program.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Expects bare newlines as input, since an existing "\r\n" would become "\r\r\n". In the case that
// uses it, the added connection line keeps its bare newline in front of the converted lines.
std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

const std::string COMMENTED = "# mine\n\n" + EARLIER_DEFAULT;
// One changed last character must be enough to make the file count as somebody's own, so the
// client id has to match in full.
const std::string OFF_BY_ONE = replaced(EARLIER_DEFAULT, "Bo6", "Bo7");
// The search text starts at "url", so the base URL line gets the slash while the audience line
// keeps the plain address.
const std::string TRAILING_SLASH =
    replaced(EARLIER_DEFAULT, "url = \"https://cloud.test\"", "url = \"https://cloud.test/\"");
// A connection key at the top level blocks the migration even when it is empty or, as in the next
// constant, has the wrong type.
const std::string EMPTY_CONNECTION = EARLIER_DEFAULT + "cloud_database_connection = \"\"\n";
const std::string NUMBER_CONNECTION = EARLIER_DEFAULT + "cloud_database_connection = 3\n";
// Here the key belongs to the table [extra], so the top level still lacks it and the file is
// migrated.
const std::string NESTED_CONNECTION =
    EARLIER_DEFAULT + "[extra]\ncloud_database_connection = \"x\"\n";
// The values are the right ones but sit under [cloud], so they do not mark the file as an earlier
// default.
const std::string NESTED_IDS =
    "[cloud]\ncloud_base_url = \"https://cloud.test\"\n"
    "cloud_client_id = \"Qm7tLr2VxKp9ZcYe4NsHd8GuAf3JwBo6\"\n";
// The result is valid TOML with an integer as client id, which must be treated as a mismatch and
// not as an error.
const std::string CLIENT_ID_NUMBER =
    replaced(EARLIER_DEFAULT, "\"Qm7tLr2VxKp9ZcYe4NsHd8GuAf3JwBo6\"", "7");
// Begins with the complete earlier default, so comparing text alone would accept it; the file has
// to parse as a whole before it is changed.
const std::string NOT_TOML = EARLIER_DEFAULT + "this is = = not toml\n";
// These three bytes are a byte order mark only at the very start of a file, so the migration has
// to insert its line after them.
const std::string BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The last argument takes the test names from the cases, so a name must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    AccountSettingsFiles,
    ::testing::Values(FileCase{"earlier_default", EARLIER_DEFAULT, CONNECTION + EARLIER_DEFAULT},
                      FileCase{"with_comment", COMMENTED, CONNECTION + COMMENTED},
                      FileCase{"windows_line_endings", with_crlf(EARLIER_DEFAULT),
                               CONNECTION + with_crlf(EARLIER_DEFAULT)},
                      FileCase{"byte_order_mark_stays_first", BYTE_ORDER_MARK + EARLIER_DEFAULT,
                               BYTE_ORDER_MARK + CONNECTION + EARLIER_DEFAULT},
                      FileCase{"nested_connection_does_not_count", NESTED_CONNECTION,
                               CONNECTION + NESTED_CONNECTION},
                      FileCase{"current_default", EARLIER_DEFAULT + CONNECTION,
                               EARLIER_DEFAULT + CONNECTION},
                      FileCase{"client_id_off_by_one", OFF_BY_ONE, OFF_BY_ONE},
                      FileCase{"base_url_trailing_slash", TRAILING_SLASH, TRAILING_SLASH},
                      FileCase{"empty_connection", EMPTY_CONNECTION, EMPTY_CONNECTION},
                      FileCase{"number_connection", NUMBER_CONNECTION, NUMBER_CONNECTION},
                      FileCase{"ids_inside_a_table", NESTED_IDS, NESTED_IDS},
                      FileCase{"client_id_not_a_string", CLIENT_ID_NUMBER, CLIENT_ID_NUMBER},
                      FileCase{"not_toml", NOT_TOML, NOT_TOML},
                      FileCase{"empty_file", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the start-up step against a directory and returns what it wrote to standard error.
std::string run_prepare_in(const std::string& dir) {
    const char* old = std::getenv("HELPMATE_STATE_DIR");
    // The value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid afterwards. From then on the pointer serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("HELPMATE_STATE_DIR", dir.c_str(), 1);
    ::testing::internal::CaptureStderr();
    shell::prepare_account_settings();
    std::string output = ::testing::internal::GetCapturedStderr();
    // A variable that was not set is removed again, as an empty one would not be the same state.
    if (old) {
        ::setenv("HELPMATE_STATE_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("HELPMATE_STATE_DIR");
    }
    return output;
}

TEST(AccountSettingsReport, SilentForSymbolicLinkAndBrokenToml) {
    TempDir temp;
    const fs::path target = temp.path() / "elsewhere.toml";
    // The target holds text that would be migrated in a regular file, so finding it unchanged
    // shows that the link was not followed for writing.
    write_text(target, EARLIER_DEFAULT);
    fs::create_symlink(target, temp.path() / "config.toml");
    EXPECT_EQ(run_prepare_in(temp.path()), "");
    EXPECT_EQ(read_text(target), EARLIER_DEFAULT);
    EXPECT_TRUE(fs::is_symlink(temp.path() / "config.toml"));

    TempDir dangling;
    // A dangling link must not pass for a missing config, or the default text would be created at
    // the place it points to.
    fs::create_symlink(dangling.path() / "nowhere", dangling.path() / "config.toml");
    EXPECT_EQ(run_prepare_in(dangling.path()), "");
    EXPECT_FALSE(fs::exists(dangling.path() / "nowhere"));
}

TEST(AccountSettingsReport, OneLineForDirectoryNotUtf8AndUncreatableFiles) {
    TempDir temp;
    fs::create_directory(temp.path() / "config.toml");
    EXPECT_EQ(run_prepare_in(temp.path()),
              "Could not prepare Brimly account settings: Is a directory (os error 21)\n");

    TempDir latin1;
    // The byte E9 opens a three-byte sequence in UTF-8, but a quotation mark follows it, so the
    // text cannot be decoded.
    write_text(latin1.path() / "config.toml", "cloud_base_url = \"caf\xe9\"\n");
    EXPECT_EQ(run_prepare_in(latin1.path()),
              "Could not prepare Brimly account settings: stream did not contain valid UTF-8\n");

    // No file can be created here, not even by root.
    const std::string report = run_prepare_in("/proc/self");
    EXPECT_TRUE(report.starts_with("Could not prepare Brimly account settings: ")) << report;
    // The first newline must also be the last character, so the report is exactly one line. An
    // empty report would satisfy this through wraparound, but the check above already fails for
    // it.
    EXPECT_EQ(report.find('\n'), report.size() - 1);
}

TEST(AccountSettingsReport, FifoAndSocketAreRefusedWithoutBlocking) {
    TempDir fifo;
    // Opening a pipe for reading normally waits for a writer, and there is none, so a plain
    // blocking open would hang the test here.
    ASSERT_EQ(::mkfifo((fifo.path() / "config.toml").c_str(), 0600), 0);
    EXPECT_EQ(run_prepare_in(fifo.path()),
              "Could not prepare Brimly account settings: not a regular file\n");
    EXPECT_TRUE(fs::is_fifo(fifo.path() / "config.toml"));

    TempDir socket_dir;
    // On Linux, opening a socket's path fails instead of blocking, yet the report must be the same
    // as for the pipe.
    const int listener = bind_unix_socket(socket_dir.path() / "config.toml");
    ASSERT_GE(listener, 0);
    EXPECT_EQ(run_prepare_in(socket_dir.path()),
              "Could not prepare Brimly account settings: not a regular file\n");
    ::close(listener);
}

TEST(AccountSettingsReport, DirectoryThatCannotBeCreated) {
    TempDir temp;
    // A regular file in the middle of the path makes creating the directory fail with ENOTDIR,
    // number 20 on Linux.
    write_text(temp.path() / "file", "");
    const std::string report = run_prepare_in(temp.path() / "file" / "state");
    EXPECT_EQ(report, "Could not prepare Brimly account settings: Not a directory (os error 20)\n");
}

}  // namespace

namespace {

TEST(AccountSettingsMigration, FileChangedMeanwhileIsLeftToTheOtherWriter) {
    TempDir temp;
    const fs::path config = temp.path() / "config.toml";
    write_text(config, EARLIER_DEFAULT);
    // The edited text still counts as an earlier default. It stays without the connection line
    // because this run must give way once the file differs from what it read.
    const std::string theirs = EARLIER_DEFAULT + "# edited meanwhile\n";
    auto result = shell::prepare_config_file_for_testing(
        temp.path(), DEFAULTS, {.before_recheck = [&] { write_text(config, theirs); }});
    EXPECT_TRUE(result.has_value());
    EXPECT_EQ(read_text(config), theirs);
    EXPECT_FALSE(temporary_files_left(temp.path()));
}

TEST(AccountSettingsMigration, FileGoneMeanwhileIsReported) {
    TempDir temp;
    const fs::path config = temp.path() / "config.toml";
    write_text(config, EARLIER_DEFAULT);
    auto result = shell::prepare_config_file_for_testing(
        temp.path(), DEFAULTS, {.before_recheck = [&] { fs::remove(config); }});
    ASSERT_FALSE(result.has_value());
    // A config that vanishes is an error, unlike one that was edited: the run neither recreates it
    // nor puts its migrated text there.
    EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
    EXPECT_FALSE(fs::exists(config));
    EXPECT_FALSE(temporary_files_left(temp.path()));
}

}  // namespace

namespace {

// The two expected texts differ in where the connection line stands: last in a created file, first
// in a migrated one.
struct CrashCase {
    const char* name;
    std::optional<std::string> before;  // config.toml before the crash, if any
    std::string after_restart;
};

TEST(AccountSettingsCrash, KilledBetweenCreateAndWriteLeavesTheFileAbsentOrWhole) {
    const CrashCase cases[] = {
        {"creating", std::nullopt, EARLIER_DEFAULT + CONNECTION},
        {"migrating", EARLIER_DEFAULT, CONNECTION + EARLIER_DEFAULT},
    };
    for (const CrashCase& c : cases) {
        TempDir temp;
        const fs::path config = temp.path() / "config.toml";
        if (c.before) {
            write_text(config, *c.before);
        }
        // SIGKILL cannot be caught, so no cleanup code runs in the child and the directory stays
        // just as a crash would leave it.
        const int status = in_child([&] {
            (void)shell::prepare_config_file_for_testing(
                temp.path(), DEFAULTS, {.after_create = [] { ::kill(::getpid(), SIGKILL); }});
        });
        // A normal exit would mean that the hook never ran, and the checks below would then prove
        // nothing about a crash.
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
        EXPECT_EQ(fs::exists(config), c.before.has_value()) << c.name;
        if (c.before) {
            EXPECT_EQ(read_text(config), *c.before) << c.name;
        }
        EXPECT_EQ(temporary_file_count(temp.path()), 1) << c.name;

        // Without this the restart would keep the leftover, because a recent file may belong to a
        // launch that is still running.
        age_temporary_files(temp.path());
        ASSERT_TRUE(shell::prepare_config_file(temp.path(), DEFAULTS).has_value()) << c.name;
        EXPECT_EQ(read_text(config), c.after_restart) << c.name;
        EXPECT_FALSE(temporary_files_left(temp.path())) << c.name << ": the leftover stays";
    }
}

TEST(AccountSettingsCrash, OnlyLeftoversOfTheTemporaryNameSchemeAreRemoved) {
    TempDir temp;
    write_text(temp.path() / "config.toml", EARLIER_DEFAULT + CONNECTION);
    // Each name misses the scheme, a lower-case version 4 UUID between "config." and ".tmp", in
    // one way. The third group shows the version: "469f" is version 4, "169f" is version 1.
    const std::vector<std::string> kept = {
        "config.notauuid.tmp",
        "config.0F8FAD5B-D9CB-469F-A165-70867728950E.tmp",  // upper case
        "config.0f8fad5b-d9cb-169f-a165-70867728950e.tmp",  // version 1
        "config.0f8fad5b-d9cb-469f-a165-70867728950e.tmp.bak",
        "myconfig.0f8fad5b-d9cb-469f-a165-70867728950e.tmp",
    };
    for (const auto& name : kept) {
        write_text(temp.path() / name, "mine");
    }
    // This file and the next do fit the scheme. One is empty and one partly written, since a crash
    // can leave either, and both must go.
    write_text(temp.path() / "config.0f8fad5b-d9cb-469f-a165-70867728950e.tmp", "");
    write_text(temp.path() / "config.7c9e6679-7425-40de-944b-e07fc1f90ae7.tmp", "half");
    age_temporary_files(temp.path());
    ASSERT_TRUE(shell::prepare_config_file(temp.path(), DEFAULTS).has_value());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temp.path())) {
        if (entry.path().filename() != "config.toml") {
            left.push_back(entry.path().filename());
        }
    }
    // Directory iteration has no defined order, so both lists are sorted before they are compared.
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

TEST(AccountSettingsCrash, TheTemporaryFileOfARunningLaunchIsKept) {
    TempDir temp;
    const fs::path config = temp.path() / "config.toml";
    write_text(config, EARLIER_DEFAULT);
    // A count is never negative, so -1 would show that the hook did not run.
    int during_second_launch = -1;
    auto result = shell::prepare_config_file_for_testing(
        temp.path(), DEFAULTS, {.before_recheck = [&] {
            // A second launch while this one holds the lock with its file written.
            const int status = in_child([&] {
                // The first launch is itself waiting for this child and cannot release the lock,
                // so the second must give up after 50 ms. Giving up still has to count as success.
                auto second = shell::prepare_config_file_for_testing(
                    temp.path(), DEFAULTS, {.lock_wait = std::chrono::milliseconds(50)});
                ::_exit(second ? 0 : 1);
            });
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            during_second_launch = temporary_file_count(temp.path());
        }});
    EXPECT_TRUE(result.has_value());
    EXPECT_EQ(during_second_launch, 1) << "the second launch removed a file in use";
    // The connection line appears once although two launches handled the same file.
    EXPECT_EQ(read_text(config), CONNECTION + EARLIER_DEFAULT);
    EXPECT_FALSE(temporary_files_left(temp.path()));
}

}  // namespace

namespace {

TEST(AccountSettingsLeftovers, OnlyOldFilesThatNobodyHoldsAreRemoved) {
    struct Case {
        const char* name;
        bool old;
        bool held;  // locked by a launch that is alive but stopped
        bool removed;
    };
    // Age and lock are varied so that each can save a file: an old one nobody holds goes, a fresh
    // one stays, and an old one that is held stays.
    const Case cases[] = {
        {"config.0f8fad5b-d9cb-469f-a165-70867728950e.tmp", true, false, true},
        {"config.7c9e6679-7425-40de-944b-e07fc1f90ae7.tmp", false, false, false},
        {"config.16fd2706-8baf-433b-82eb-8c7fada847da.tmp", true, true, false},
    };
    TempDir temp;
    write_text(temp.path() / "config.toml", EARLIER_DEFAULT + CONNECTION);
    std::vector<int> held;
    for (const Case& c : cases) {
        const fs::path file = temp.path() / c.name;
        write_text(file, "half");
        if (c.held) {
            // A flock lock belongs to the opened file description, so it also conflicts with a
            // descriptor that prepare_config_file opens in this same process. No child is needed
            // to hold it.
            held.push_back(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
        }
        // Ageing comes after the write, which would otherwise set the time back to now.
        if (c.old) {
            age(file);
        }
    }
    ASSERT_TRUE(shell::prepare_config_file(temp.path(), DEFAULTS).has_value());
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(temp.path() / c.name), !c.removed) << c.name;
    }
    for (int fd : held) {
        ::close(fd);
    }
}

TEST(AccountSettingsLeftovers, ALaunchThatGaveUpWaitingForTheLockKeepsItsFile) {
    TempDir temp;
    // Another launch holds the state directory's lock past this launch's wait.
    const int holder = ::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // WIFEXITED is false for -1, so the check below fails if the hook never runs.
    int later_launch = -1;
    auto result = shell::prepare_config_file_for_testing(
        temp.path(), DEFAULTS,
        {.after_create =
             [&] {
                 // With this launch's file created, the holder ends and a later
                 // launch takes the lock.
                 ::close(holder);
                 // The holder is closed before this fork on purpose: a child that inherited the
                 // descriptor would keep the lock held, and the later launch could not take it.
                 later_launch = in_child(
                     [&] { ::_exit(shell::prepare_config_file(temp.path(), DEFAULTS) ? 0 : 1); });
             },
         .lock_wait = std::chrono::milliseconds(50)});
    EXPECT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(WIFEXITED(later_launch) && WEXITSTATUS(later_launch) == 0);
    EXPECT_EQ(read_text(temp.path() / "config.toml"), EARLIER_DEFAULT + CONNECTION);
    EXPECT_FALSE(temporary_files_left(temp.path()));
}

}  // namespace

namespace {

// Imitates a file system without support for a rename that refuses to replace, in the way of a
// system call: -1 as result and the reason in errno.
int without_no_replace_rename(const char*, const char*) {
    errno = EINVAL;
    return -1;
}

// EPERM is what link reports on a file system that has no hard links.
int without_hard_links(const char*, const char*) {
    errno = EPERM;
    return -1;
}

// The other launch's file appears just as the link is tried. errno is set last because writing the
// file may change it.
int without_hard_links_after_another_launch(const char*, const char* to) {
    write_text(to, "# theirs\n");
    errno = EPERM;
    return -1;
}

TEST(AccountSettingsPlacement, WithoutNoReplaceRenameOrHardLinksTheFileIsCreatedInPlace) {
    struct Case {
        const char* name;
        int (*hard_link)(const char*, const char*);
        std::string expected;
    };
    const std::string default_text = EARLIER_DEFAULT + CONNECTION;
    // With both ways of placing the file refused, it is created directly under its final name.
    // That must not overwrite a file which appeared in the meantime, so the second case keeps "#
    // theirs".
    const Case cases[] = {
        {"created", without_hard_links, default_text},
        {"another_launch_created_it_first", without_hard_links_after_another_launch, "# theirs\n"},
    };
    for (const Case& c : cases) {
        TempDir temp;
        const fs::path config = temp.path() / "config.toml";
        auto result = shell::prepare_config_file_for_testing(
            temp.path(), DEFAULTS,
            {.rename_no_replace = without_no_replace_rename, .hard_link = c.hard_link});
        ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
        EXPECT_EQ(read_text(config), c.expected) << c.name;
        EXPECT_FALSE(temporary_files_left(temp.path())) << c.name;
        // The mode is checked only where this launch wrote the file; in the other case it comes
        // from write_text.
        if (c.expected == default_text) {
            struct stat info {};
            ASSERT_EQ(::stat(config.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
    }
}

}  // namespace
