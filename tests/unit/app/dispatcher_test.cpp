/*
 * Drives the application's command handler through the fake backend and checks command lookup,
 * argument errors, the thread each command runs on, and the answers. A test first calls start(),
 * which builds the services around a fake sign-in, a shell script as keep-awake helper and an
 * update feed that cannot be reached, and then sends commands with call(). State files land in a
 * temporary folder, where tests read them back to see what a command really saved. The fake
 * sign-in is reached through a global pointer that is valid only between SetUp and TearDown.
 */
#include "dispatcher.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "app_fixture.hpp"
#include "desktop/keep_awake.hpp"
#include "dictation.hpp"
#include "fake_audio_layer.hpp"
#include "support/temp_dir.hpp"

namespace {

using framework::Json;
using framework::LOCAL_ORIGIN;
using framework::fake::FakeApp;

// A stand-in for the native sign-in module: records each request and answers
// once `hold_until` requests are in, all at once, so calls overlap.
struct FakeSignIn {
    // Sign-in commands run on pool threads and can overlap, so the entry function changes the
    // request and waiting lists only under this lock.
    std::mutex mutex;
    std::vector<std::string> requests;
    std::vector<std::pair<void*, void (*)(void*, const char*)>> waiting;
    // Set this before the calls begin. A value above the number of calls made would leave them all
    // waiting until their reply time runs out.
    std::size_t hold_until = 1;
    // The keys are deliberately not in alphabetical order, so a test can see whether the reply
    // reaches the page with its order kept.
    std::string reply = R"({"ok":true,"zeta":1,"alpha":"a"})";
};
FakeSignIn* g_sign_in = nullptr;

// Queues the caller and returns without replying until enough calls are in; the last one to arrive
// answers them all. With hold_until at 2, the first call leaves one entry waiting and returns, and
// the second swaps out both entries and replies to each.
void fake_sign_in_entry(const char* request, void* context, void (*reply)(void*, const char*)) {
    std::vector<std::pair<void*, void (*)(void*, const char*)>> ready;
    std::string text;
    {
        std::lock_guard lock(g_sign_in->mutex);
        g_sign_in->requests.emplace_back(request);
        g_sign_in->waiting.emplace_back(context, reply);
        if (g_sign_in->waiting.size() < g_sign_in->hold_until)
            return;
        ready.swap(g_sign_in->waiting);
        text = g_sign_in->reply;
    }
    // The replies go out after the lock is released, from local copies, so a reply that wakes
    // another sign-in call cannot block on this mutex.
    for (auto [waiting_context, waiting_reply] : ready)
        waiting_reply(waiting_context, text.c_str());
}

class DispatcherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The entry is a plain function pointer, and its context argument belongs to the command,
        // so the fixture publishes its fake here.
        g_sign_in = &m_sign_in;
        ::setenv("HELPMATE_STATE_DIR", m_state.path().c_str(), 1);
        // Each launch of the helper adds one line to the starts file, so a test can count
        // launches. The exec turns the shell into the sleep itself, so ending that one process
        // leaves no child behind.
        shell_test::write_script(
            m_state.file("helper"),
            "#!/bin/sh\necho started >> '" + m_state.file("starts") + "'\nexec sleep 30\n");
    }
    void TearDown() override {
        // The application goes first, while the fake sign-in and the state folder that its
        // commands use still exist.
        m_app.reset();
        g_sign_in = nullptr;
    }

    // Passing false leaves out the dictation state as well as the keep-awake state, so commands
    // that need either one fail when they ask for it.
    void start(bool manage_keep_awake = true) {
        shell::CommandServices services;
        services.sign_in.entry = &fake_sign_in_entry;
        services.sign_in.reply_wait = std::chrono::seconds(10);
        services.keep_awake_helper = m_state.file("helper");
        services.release_feed = updates::release_feed();
        // The feed address is on this machine, so an update check fails by itself and never
        // depends on a real release.
        services.release_feed.endpoint = "http://127.0.0.1:9/releases/latest.json";
        m_app = app_test::start_app(
            shell::make_invoke_handler(std::move(services)),
            [this, manage_keep_awake](const framework::AppHandle& app) -> framework::Result<void> {
                if (manage_keep_awake) {
                    app.manage(std::make_shared<shell::KeepAwakeState>(std::nullopt));
                    auto dictation =
                        vyx_stt::Dictation::create(m_state.path() / "models", m_audio->layer());
                    if (!dictation)
                        return std::unexpected(dictation.error());
                    app.manage(std::move(*dictation));
                }
                return app_test::build_page_window(app, "main");
            });
        ASSERT_TRUE(m_app);
    }

    // Sends one JSON call from the application's own origin and waits for its answer. Calls that
    // must overlap therefore need a thread each.
    framework::fake::FakeAnswer call(std::string command,
                                     Json payload = Json::object(),
                                     std::string window = "main") {
        return m_app->backend().invoke_for_testing(std::move(window), std::string(LOCAL_ORIGIN),
                                                   std::move(command), std::move(payload));
    }

    // Tells whether a setting was ever saved, which a stored false could not show by its value
    // alone.
    [[nodiscard]] bool desktop_json_exists() const {
        return std::filesystem::exists(m_state.file("desktop.json"));
    }

    shell_test::TempDir m_state;
    std::shared_ptr<vyx_stt::FakeAudio> m_audio = vyx_stt::FakeAudio::create();
    FakeSignIn m_sign_in;
    std::unique_ptr<FakeApp> m_app;
};

TEST_F(DispatcherTest, NamesMatchOnlyAsAWholeAndByCase) {
    start();
    using namespace std::string_literals;
    // Covers wrong case, a space on either side, a missing last letter and an empty name. The name
    // with a zero byte needs the s suffix to keep all 13 characters; a comparison that stopped at
    // the zero would see app_version and match.
    for (std::string name : {"App_version"s, "app_version "s, " app_version"s, "app_versio"s,
                             "APP_VERSION"s, "app_version\0x"s, ""s}) {
        auto answer = call(name);
        ASSERT_FALSE(answer) << name;
        EXPECT_EQ(answer.error(), "Command " + name + " not found");
    }
    EXPECT_EQ(call("app_version"), Json("1.0.6"));
}

// Every row of the command table and where it runs: on the main thread before the call
// returns, as a task on the runtime's workers, or, for the rows whose whole work is
// blocking (recording, transcription, model files, the sign-in wait), on the blocking
// pool. A command that blocks must never run on the main thread.
enum class Place { main, workers, blocking };
struct RowPlace {
    const char* name;
    Place place;
};
constexpr RowPlace COMMAND_TABLE[] = {
    {"app_version", Place::main},
    {"get_autostart", Place::main},
    {"set_autostart", Place::main},
    {"get_keep_awake", Place::main},
    {"set_keep_awake", Place::main},
    {"start_window_drag", Place::main},
    {"pick_folder", Place::workers},
    {"open_creation_studio", Place::workers},
    {"close_creation_studio", Place::main},
    {"get_dictation_status", Place::main},
    {"dictation_level", Place::main},
    {"cancel_dictation", Place::main},
    {"delete_dictation_model", Place::main},
    {"mark_dictation_test_passed", Place::main},
    {"cancel_dictation_model_download", Place::main},
    {"start_dictation", Place::blocking},
    {"stop_dictation", Place::blocking},
    {"download_dictation_model", Place::blocking},
    {"verify_dictation_model", Place::blocking},
    {"account_authenticate", Place::blocking},
    {"check_for_update", Place::workers},
    {"install_update", Place::workers},
    {"download_update", Place::workers},
    {"clear_pending_update", Place::main},
};

TEST(DispatcherTable, LengthsAndNamesAreFound) {
    for (const RowPlace& place : COMMAND_TABLE) {
        const std::string_view name = place.name;
        const shell::CommandRow* row = shell::find_command(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->name, name);
    }
    // Same length as set_keep_awake and different only in the last letter, so a lookup that
    // settles for the length or a prefix would wrongly find a row.
    EXPECT_EQ(shell::find_command("set_keep_awakf"), nullptr);
}

// Without managed state and without arguments each row that would do real work fails at
// extraction instead, and that failure is answered from wherever the row runs.
TEST_F(DispatcherTest, EachRowRunsWhereTheCommandTableSays) {
    start(/*manage_keep_awake=*/false);
    for (const RowPlace& row : COMMAND_TABLE) {
        auto placed =
            m_app->backend().invoke_placed_for_testing("main", std::string(LOCAL_ORIGIN), row.name);
        // An error counts as an answer here, since most rows are expected to fail without state or
        // arguments. Only the time-out text means that the call was lost.
        ASSERT_TRUE(placed.answer || placed.answer.error() != "no answer within the time limit")
            << row.name;
        const bool on_main = row.place == Place::main;
        EXPECT_EQ(placed.on_main_thread, on_main)
            << row.name
            << (on_main ? " must answer before the call returns"
                        : " must not hold the main thread");
        // The pool is compared only for rows that leave the main thread. For example,
        // stop_dictation must report the blocking pool, while app_version has no pool to check.
        if (!on_main) {
            const auto pool = row.place == Place::workers ? framework::PoolKind::workers
                                                          : framework::PoolKind::blocking;
            EXPECT_EQ(placed.pool, pool) << row.name;
        }
    }
}

// Covers a missing key, a string and an integer. Neither the text true nor the number 1 is
// converted to a boolean.
TEST_F(DispatcherTest, SetKeepAwakeArgumentErrorsChangeNothing) {
    start();
    struct Case {
        Json payload;
        std::string error;
    };
    const Case cases[] = {
        {Json::object(),
         "invalid args `enabled` for command `set_keep_awake`: command set_keep_awake missing "
         "required key enabled"},
        {Json{{"enabled", "true"}},
         "invalid args `enabled` for command `set_keep_awake`: invalid type: string \"true\", "
         "expected a boolean"},
        {Json{{"enabled", 1}},
         "invalid args `enabled` for command `set_keep_awake`: invalid type: integer `1`, "
         "expected a boolean"},
    };
    for (const Case& c : cases) {
        auto answer = call("set_keep_awake", c.payload);
        ASSERT_FALSE(answer) << c.payload.dump();
        EXPECT_EQ(answer.error(), c.error);
    }
    // After all the refused calls the setting is still off and no file was written, so arguments
    // are checked before any state is touched.
    EXPECT_EQ(call("get_keep_awake"), Json(false));
    EXPECT_FALSE(desktop_json_exists());
}

// A bytes payload has no keys, so a command that needs one must refuse it, while
// clear_pending_update takes no arguments and answers null as usual.
TEST_F(DispatcherTest, BytesPayloadIsAnArgumentErrorOnlyForCommandsWithArguments) {
    start();
    auto answer = m_app->backend().invoke_bytes_for_testing("main", std::string(LOCAL_ORIGIN),
                                                            "set_keep_awake", {1, 2, 3});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              "invalid args `enabled` for command `set_keep_awake`: command set_keep_awake "
              "expected a value for key enabled but the IPC call used a bytes payload");
    EXPECT_EQ(m_app->backend().invoke_bytes_for_testing("main", std::string(LOCAL_ORIGIN),
                                                        "clear_pending_update", {1}),
              Json(nullptr));
}

TEST_F(DispatcherTest, ExtraMembersAreIgnored) {
    start();
    EXPECT_EQ(call("get_keep_awake", Json{{"enabled", true}}), Json(false));
    // The number would be a type error for a command that reads url, as account_authenticate does;
    // here the key is not read, so its type does not matter.
    EXPECT_EQ(call("download_update", Json{{"url", 5}}), Json(nullptr));
}

TEST_F(DispatcherTest, KeepAwakeThroughTheTable) {
    start();
    EXPECT_EQ(call("set_keep_awake", Json{{"enabled", true}, {"other", 1}}), Json(true));
    // Switching on twice must not launch a second helper. The single line expected in the starts
    // file below proves it, because each launch appends one.
    EXPECT_EQ(call("set_keep_awake", Json{{"enabled", true}}), Json(true));
    EXPECT_EQ(call("get_keep_awake"), Json(true));
    EXPECT_EQ(shell_test::read_text(m_state.file("desktop.json")), R"({"keep_awake":true})");
    // The helper writes its mark soon after it starts.
    for (int i = 0; i < 200 && shell_test::read_text(m_state.file("starts")).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above waits at most 200 times 10 ms, about two seconds; if the helper never ran,
    // this comparison fails with an empty text.
    EXPECT_EQ(shell_test::read_text(m_state.file("starts")), "started\n");
    EXPECT_EQ(call("set_keep_awake", Json{{"enabled", false}}), Json(false));
    // The saved file is replaced as a whole on each change, not appended to.
    EXPECT_EQ(shell_test::read_text(m_state.file("desktop.json")), R"({"keep_awake":false})");
}

TEST_F(DispatcherTest, UnmanagedStateIsRejectedWithTheFrameworkText) {
    start(/*manage_keep_awake=*/false);
    // The first command needs the keep-awake state and the other two need dictation. The last one
    // runs on the blocking pool, so the text must be the same wherever the command runs.
    for (std::string command : {"get_keep_awake", "get_dictation_status", "stop_dictation"}) {
        auto answer = call(command);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), "state not managed for field `state` on command `" + command +
                                      "`. You must call `.manage()` before using this command");
    }
}

TEST_F(DispatcherTest, WindowDragNeedsAWindow) {
    start();
    EXPECT_EQ(call("start_window_drag"), Json(true));
    EXPECT_EQ(m_app->backend().window_record("main")->requests.back(), "start_move_drag");
    // An empty label stands for a call that comes from no window, so there is nothing to drag and
    // the command must fail instead of answering false.
    auto detached = call("start_window_drag", Json::object(), "");
    ASSERT_FALSE(detached);
    EXPECT_EQ(detached.error(), "current webview is not a WebviewWindow");
}

TEST_F(DispatcherTest, SignInUrlArgument) {
    start();
    // Comparing the dumped text checks the key order too: zeta stays ahead of alpha, as in the
    // fake's reply.
    EXPECT_EQ(call("account_authenticate", Json{{"operation", "web"}, {"state", "s1"}})->dump(),
              R"({"ok":true,"zeta":1,"alpha":"a"})");
    EXPECT_TRUE(call("account_authenticate",
                     Json{{"operation", "web"}, {"state", "s2"}, {"url", nullptr}}));
    auto numeric =
        call("account_authenticate", Json{{"operation", "web"}, {"state", "s3"}, {"url", 5}});
    ASSERT_FALSE(numeric);
    EXPECT_EQ(numeric.error(),
              "invalid args `url` for command `account_authenticate`: invalid type: integer `5`, "
              "expected a string");
    std::lock_guard lock(m_sign_in.mutex);
    // A missing url and an explicit null reach the module as the same request. The call with state
    // s3 is absent because its url of 5 was refused before the module was asked.
    EXPECT_EQ(m_sign_in.requests,
              (std::vector<std::string>{R"({"operation":"web","state":"s1","url":null})",
                                        R"({"operation":"web","state":"s2","url":null})"}));
}

TEST_F(DispatcherTest, TwoTaskCallsInFlightAreBothAnswered) {
    // Neither call is answered until both have reached the fake. If the handler ran them one after
    // the other, the first would wait out its ten seconds and fail.
    m_sign_in.hold_until = 2;
    start();
    framework::fake::FakeAnswer first, second;
    std::thread a([&] {
        first = call("account_authenticate", Json{{"operation", "web"}, {"state", "a"}});
    });
    std::thread b([&] {
        second = call("account_authenticate", Json{{"operation", "web"}, {"state", "b"}});
    });
    a.join();
    b.join();
    EXPECT_TRUE(first) << first.error();
    EXPECT_TRUE(second) << second.error();
}

TEST_F(DispatcherTest, DictationRowsReachTheSharedState) {
    start();
    auto status = call("get_dictation_status");
    ASSERT_TRUE(status) << status.error();
    ASSERT_TRUE(status->is_object());
    // The fallback is true, so a status without the recording key fails this check just like one
    // that reports a recording.
    EXPECT_EQ(status->value("recording", true), false);
    EXPECT_EQ(call("cancel_dictation_model_download"), Json(nullptr));
    EXPECT_TRUE(call("dictation_level"));
}

TEST_F(DispatcherTest, TwoStopDictationCallsAreBothAnswered) {
    start();
    framework::fake::FakeAnswer first, second;
    // Each thread writes its own answer, and both are read only after the joins, so no lock is
    // needed.
    std::thread a([&] { first = call("stop_dictation"); });
    std::thread b([&] { second = call("stop_dictation"); });
    a.join();
    b.join();
    // Nothing is recording: each call gets its own answer, not a time-out.
    for (const auto& answer : {first, second}) {
        ASSERT_FALSE(answer);
        EXPECT_NE(answer.error(), "no answer within the time limit");
    }
}

// The refused connection to the local feed must come back as the lookup's own error code,
// unchanged by the task that carried it.
TEST_F(DispatcherTest, UpdateLookupRunsAsATaskAndPassesItsErrorOn) {
    start();
    auto answer = call("check_for_update");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "UPDATE_NETWORK");
}

}  // namespace
