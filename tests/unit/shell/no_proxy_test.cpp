/*
 * Checks how the proxy exceptions for a launched command are put together. Values come from the
 * command's own environment first and from the application's second, and the lower-case and
 * upper-case lists are merged into one that also names the loopback hosts. The result is written
 * back under both spellings.
 */
#include "agent_server/no_proxy.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/scoped_env.hpp"

namespace {

using shell_test::ScopedEnv;

TEST(MergedNoProxy, Table) {
    struct Case {
        std::string lower;
        std::string upper;
        std::string expected;
    };
    // In the second row blanks and empty entries go, the repeated a.com is dropped, and B.com
    // stays because case counts. Brackets come off a plain IPv6 address, so "[::1]" already covers
    // the ::1 that would be appended. With a zone or a port the entry is kept as written.
    const Case cases[] = {
        {"", "", "localhost,127.0.0.1,::1"},
        {" a.com , ,b.com", "B.com,a.com", "a.com,b.com,B.com,localhost,127.0.0.1,::1"},
        {"[::1]", "", "::1,localhost,127.0.0.1"},
        {"[fe80::1]", "fe80::1", "fe80::1,localhost,127.0.0.1,::1"},
        {"[fe80::1%en0],[::1]:8080", "", "[fe80::1%en0],[::1]:8080,localhost,127.0.0.1,::1"},
        {"[]", "[", "[],[,localhost,127.0.0.1,::1"},
        {"[not-ipv6]", "", "[not-ipv6],localhost,127.0.0.1,::1"},
        {"127.0.0.1,localhost", "", "127.0.0.1,localhost,::1"},
        {"\xC2\xA0x.org\t", "", "x.org,localhost,127.0.0.1,::1"},
        // Only the whole text between the brackets counts as an address.
        {std::string("[::1\0 x]", 8), "", std::string("[::1\0 x],localhost,127.0.0.1,::1", 32)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::merged_no_proxy(c.lower, c.upper), c.expected)
            << c.lower << " | " << c.upper;
    }
}

TEST(MergeNoProxy, CommandValuesBeforeTheApplications) {
    ScopedEnv lower("no_proxy", "app.lower");
    ScopedEnv upper("NO_PROXY", "app.upper");
    shell::LaunchCommand command;
    // The command sets the upper-case name alone, so it hides app.upper while no_proxy still comes
    // from the application.
    command.env["NO_PROXY"] = "captured.upper";
    shell::merge_no_proxy(command);
    const std::string expected = "app.lower,captured.upper,localhost,127.0.0.1,::1";
    EXPECT_EQ(command.env.at("no_proxy"), expected);
    EXPECT_EQ(command.env.at("NO_PROXY"), expected);
}

TEST(CommandEnvVar, CommandThenApplicationThenEmpty) {
    ScopedEnv own("BRIMLY_TEST_VAR", "own");
    ScopedEnv bad("BRIMLY_TEST_BAD", "\xff");
    shell::LaunchCommand command;
    EXPECT_EQ(shell::command_env_var(command, "BRIMLY_TEST_VAR"), "own");
    EXPECT_EQ(shell::command_env_var(command, "BRIMLY_TEST_BAD"), "");
    EXPECT_EQ(shell::command_env_var(command, "BRIMLY_TEST_UNSET"), "");
    // An invalid byte in the command's value becomes U+FFFD, written EF BF BD, whereas the
    // application's invalid value above reads as empty.
    command.env["BRIMLY_TEST_VAR"] = "set\xff";
    EXPECT_EQ(shell::command_env_var(command, "BRIMLY_TEST_VAR"), "set\xEF\xBF\xBD");
}

}  // namespace
