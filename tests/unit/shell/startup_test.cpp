/*
 * Checks the decisions made while the application starts: where state is kept, which port the
 * server gets, what the API token looks like and how the context thread runs or fails. The path
 * and port tests feed tables of inputs, or real loopback sockets, to functions that fall back step
 * by step when a value is absent or unusable. The thread tests turn each error into a startup
 * failure with a message and an exit status. Sleeping is injected into the port search, so its
 * retries cost no real time.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "startup/startup_context_thread.hpp"
#include "startup/startup_port.hpp"
#include "startup/startup_state_dir.hpp"
#include "startup/startup_token.hpp"
#include "support/scoped_env.hpp"
#include "util/fd.hpp"

namespace {

using shell_test::ScopedEnv;

// A variable that is present and valid UTF-8 is taken as it is, even when empty. Otherwise HOME is
// used, and "." replaces a HOME that is unset or not valid UTF-8.
TEST(StateDir, FollowsTheVariableOrFallsBackToHome) {
    struct Case {
        const char* state_dir;
        const char* home;
        std::string expected;
    };
    // An empty HOME is not the same as an absent one: it gives ".config/helpmate" with no leading
    // "./" or slash. A trailing slash in HOME is not doubled.
    const Case cases[] = {
        {"/data/state", "/home/u", "/data/state"},
        {"", "/home/u", ""},
        {"/bad\xff", "/home/u", "/home/u/.config/helpmate"},
        {nullptr, "/home/u", "/home/u/.config/helpmate"},
        {nullptr, "/home/u/", "/home/u/.config/helpmate"},
        {nullptr, nullptr, "./.config/helpmate"},
        {nullptr, "\xfe", "./.config/helpmate"},
        {nullptr, "", ".config/helpmate"},
    };
    for (const auto& c : cases) {
        // nullptr stands for an unset variable, which the tables keep apart from an empty one.
        ScopedEnv state("HELPMATE_STATE_DIR", c.state_dir);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(shell::state_dir(), c.expected)
            << (c.state_dir ? c.state_dir : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

TEST(DefaultStateDir, UsesDataHomeOrHome) {
    struct Case {
        const char* home;
        const char* xdg_data_home;
        std::string expected;
    };
    // An absolute data home replaces the whole path under HOME; a relative one is ignored. The
    // HOME fallbacks match those of state_dir.
    const Case cases[] = {
        {"/home/u", nullptr, "/home/u/.local/share/com.lumora.brimly.tessaro"},
        {"/home/u", "/xdg", "/xdg/com.lumora.brimly.tessaro"},
        {"/home/u", "relative", "/home/u/.local/share/com.lumora.brimly.tessaro"},
        {nullptr, nullptr, "./.local/share/com.lumora.brimly.tessaro"},
        {"\xff", nullptr, "./.local/share/com.lumora.brimly.tessaro"},
        {"", nullptr, ".local/share/com.lumora.brimly.tessaro"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::default_state_dir_for(c.home, c.xdg_data_home), c.expected);
    }
}

TEST(DefaultStateDir, SetsOnlyAnAbsentVariable) {
    {
        ScopedEnv state("HELPMATE_STATE_DIR", nullptr);
        ScopedEnv home("HOME", "/home/u");
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        // This writes the variable, and state_dir then reads it, so it has to run before the first
        // use of the state folder for the default to apply.
        shell::default_state_dir_env();
        EXPECT_EQ(shell::state_dir(), "/home/u/.local/share/com.lumora.brimly.tessaro");
    }
    // Presence alone counts here, not validity: "/bad\xff" stays in place although state_dir would
    // pass over it.
    for (const char* present : {"", "/kept", "/bad\xff"}) {
        ScopedEnv state("HELPMATE_STATE_DIR", present);
        shell::default_state_dir_env();
        EXPECT_STREQ(std::getenv("HELPMATE_STATE_DIR"), present);
    }
}

// One leading plus and any number of zeros are allowed, but no spaces, minus sign or hex prefix.
// The value must fit 16 bits: 65535 passes and 65536 does not, and a number too long for 64 bits
// is refused instead of wrapping round.
TEST(ParsePort, AcceptsOnlyPlainDecimal) {
    const std::pair<std::string, std::optional<uint16_t>> cases[] = {
        {"8080", 8080},
        {"+8080", 8080},
        {"08080", 8080},
        {"0", 0},
        {"65535", 65535},
        {"000000000001", 1},
        {"8080 ", std::nullopt},
        {" 8080", std::nullopt},
        {"-1", std::nullopt},
        {"65536", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"++1", std::nullopt},
        {"0x10", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(shell::parse_port(text), expected) << '"' << text << '"';
    }
}

// Holds a loopback port for the test's lifetime, as another process would.
struct HeldPort {
    util::UniqueFd socket;
    uint16_t port = 0;
};

// The port stays taken as long as the returned object lives, because it owns the listening socket.
HeldPort hold_loopback_port() {
    HeldPort held{util::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(held.socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(held.socket.get(), 1), 0);
    // The bind left the port at 0, so the kernel chose one; getsockname is what reveals the
    // number.
    socklen_t length = sizeof address;
    ::getsockname(held.socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    held.port = ntohs(address.sin_port);
    return held;
}

// The default port is busy, so any probing would end in a sleep. The count of 0 shows that a valid
// variable is returned unprobed, and "0" counts as valid.
TEST(ChoosePort, ValidVariableSkipsProbing) {
    HeldPort busy = hold_loopback_port();
    int sleeps = 0;
    shell::PortProbeOptions options{busy.port, 10, std::chrono::milliseconds(500),
                                    [&](auto) { ++sleeps; }};
    EXPECT_EQ(shell::choose_port("+9001", options), 9001);
    EXPECT_EQ(shell::choose_port("0", options), 0);
    EXPECT_EQ(sleeps, 0);
}

TEST(ChoosePort, FreeDefaultPortIsUsedAtOnce) {
    uint16_t free_port = 0;
    {
        // The kernel hands out a port that is free at this moment, and the end of this scope
        // closes the socket, so the number can serve as a free default.
        HeldPort probe = hold_loopback_port();
        free_port = probe.port;
    }
    int sleeps = 0;
    shell::PortProbeOptions options{free_port, 10, std::chrono::milliseconds(500),
                                    [&](auto) { ++sleeps; }};
    // Text that does not parse is treated like a missing variable and leads to the default port.
    EXPECT_EQ(shell::choose_port("not a port", options), free_port);
    EXPECT_EQ(sleeps, 0);
}

TEST(ChoosePort, BusyDefaultPortLeadsToAnAssignedPort) {
    HeldPort busy = hold_loopback_port();
    std::vector<std::chrono::milliseconds> pauses;
    shell::PortProbeOptions options{busy.port, 10, std::chrono::milliseconds(500),
                                    [&](auto pause) { pauses.push_back(pause); }};
    const uint16_t chosen = shell::choose_port(nullptr, options);
    EXPECT_NE(chosen, busy.port);
    EXPECT_NE(chosen, 0);
    // The options' 10 and 500 ms appear here as ten equal pauses, 5 seconds in real use, before
    // the search gives up on the default port.
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(10, std::chrono::milliseconds(500)));
    // The probe released the assigned port again.
    util::UniqueFd again(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(chosen);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int on = 1;
    ::setsockopt(again.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    EXPECT_EQ(::bind(again.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

// Each UUID is 32 hex digits without hyphens, so two make 64. The version digit sits at index 12
// and the variant digit at index 16, where the two fixed top bits allow only 8, 9, a or b. The
// second UUID repeats both 32 places later, at 44 and 48.
TEST(ApiToken, TwoVersionFourUuids) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        auto token = shell::generate_api_token();
        ASSERT_TRUE(token.has_value());
        ASSERT_EQ(token->size(), 64u);
        EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ((*token)[12], '4');
        EXPECT_EQ((*token)[44], '4');
        EXPECT_NE(std::string("89ab").find((*token)[16]), std::string::npos);
        EXPECT_NE(std::string("89ab").find((*token)[48]), std::string::npos);
        seen.insert(*token);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(ContextThread, RunsWithTheLargeStackAndName) {
    auto observed = shell::build_on_context_thread<std::pair<size_t, std::string>>([] {
        // Asks the running thread for its real attributes, so the test sees the stack it received
        // and not just the size requested.
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        size_t size = 0;
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
        // Linux limits a thread name to 15 characters and a terminator, so 16 bytes hold any name.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        return std::make_pair(size, std::string(name));
    });
    ASSERT_TRUE(observed.has_value());
    EXPECT_GE(observed->first, shell::CONTEXT_THREAD_STACK_BYTES);
    EXPECT_EQ(observed->second, shell::CONTEXT_THREAD_NAME);
}

TEST(ContextThread, AbnormalEndBecomesStatus101) {
    // An exception that left a thread's function would terminate the process. Here it must come
    // back as an error, and its own text "boom" is replaced by a fixed sentence.
    auto result =
        shell::build_on_context_thread<int>([]() -> int { throw std::runtime_error("boom"); });
    ASSERT_FALSE(result.has_value());
    const auto failure = shell::to_startup_failure(result.error());
    EXPECT_EQ(failure.exit_status, 101);
    EXPECT_EQ(failure.message, "the generated application context failed during creation");
}

TEST(ContextThread, SpawnFailureNamesTheStack) {
    // A stack below the minimum cannot be set, which is reported like a failed spawn.
    auto result = shell::run_on_context_thread([] {}, 1);
    ASSERT_FALSE(result.has_value());
    const auto failure = shell::to_startup_failure(result.error());
    EXPECT_TRUE(failure.message.starts_with("unable to create thread with 8MiB stack: "));
    EXPECT_NE(failure.exit_status, 0);
}

TEST(StartupFailures, Texts) {
    EXPECT_EQ(shell::build_failure("plugin x").message,
              "error while building Brimly Tessaro: plugin x");
    EXPECT_EQ(shell::setup_failure("no tray").message, "Failed to setup app: no tray");
    EXPECT_NE(shell::random_source_failure("e").exit_status, 0);
}

}  // namespace
