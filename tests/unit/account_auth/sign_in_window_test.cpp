// One real sign-in under a display: the command, the module and the WebKit
// window against a local HTTPS page whose test certificate only this test trusts.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "account_auth/account_authenticate.hpp"
#include "auth_module.hpp"
#include "brimly/account_auth.h"
#include "gtk/gtk_platform.hpp"
#include "stand_in_provider.hpp"
#include "xtest_keyboard.hpp"

namespace account_auth {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using Outcome = std::expected<Json, std::string>;
using account_auth_native::AuthModule;
using account_auth_native::GtkPlatform;

// Shorter than the 60 second guard below, so a command that gives up waiting can still report its
// own outcome before the guard stops the main loop.
constexpr auto COMMAND_WAIT = 45s;
constexpr guint GUARD_MS = 60'000;

// The native entry is a plain function pointer and its context argument belongs to the caller, so
// the module under test has to be reached through a global. SetUp sets it and TearDown clears it;
// test_entry uses it unchecked, so it may be called only while a test is running.
AuthModule* g_module = nullptr;

void test_entry(const char* request, void* context, void (*reply)(void*, const char*)) {
    g_module->authenticate(request, context, reply);
}

// One provider serves the whole suite, while the main window, platform and module are new for each
// test. The module holds on to the platform's behaviour through its constructor argument, so
// m_platform must stay declared before m_module: it is then built first and destroyed last.
class SignInWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // GTK has to be initialised before SetUp creates the first widget.
        gtk_init(nullptr, nullptr);
        auto provider = testing::StandInProvider::start();
        ASSERT_TRUE(provider) << provider.error();
        s_provider = std::move(*provider);
    }

    static void TearDownTestSuite() { s_provider.reset(); }

    void SetUp() override {
        m_main_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(m_main_window), "main");
        gtk_widget_show(m_main_window);
        m_platform.allow_tls_certificate_for_host_ForTesting(s_provider->certificate(),
                                                             "127.0.0.1");
        g_module = &m_module;
    }

    void TearDown() override {
        gtk_widget_destroy(m_main_window);
        g_module = nullptr;
    }

    static std::string address(const std::string& path) { return s_provider->address(path); }

    // Runs the command on a worker while the main loop runs here; `on_tick`
    // runs every 100 ms on the main thread.
    Outcome sign_in(
        AccountAuthArgs args,
        native::NativeEntry entry,
        std::function<void()> on_tick = [] {}) {
        // The command blocks its thread until the module replies, and the module needs the GTK
        // main loop to show its window. Running both on one thread would therefore deadlock, so
        // the command gets the worker and the loop stays here, on the thread that initialised GTK.
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        std::optional<Outcome> outcome;
        std::thread worker([&] {
            outcome = account_authenticate(args, NativeBridge{entry, COMMAND_WAIT});
            g_main_loop_quit(loop);
        });
        guint guard = g_timeout_add(GUARD_MS, quit_loop, loop);
        // The tick receives the address of the on_tick parameter, which is valid only until this
        // function returns; the source is removed before that.
        guint tick = g_timeout_add(100, run_tick, &on_tick);
        g_main_loop_run(loop);
        g_source_remove(tick);
        g_source_remove(guard);
        // Joining comes before the outcome is read, because the worker writes it without a lock,
        // and before the loop is released, because the worker still calls quit on it.
        worker.join();
        g_main_loop_unref(loop);
        return outcome.value_or(std::unexpected("test guard passed"));
    }

    // Recognises the sign-in window by its parent: it is the toplevel that is transient for the
    // main window. Returns null while no such window exists, so tick callbacks must expect null on
    // early ticks, and tests use the same null to check that the window has gone.
    GtkWindow* sign_in_window() const {
        GList* toplevels = gtk_window_list_toplevels();
        GtkWindow* found = nullptr;
        for (GList* item = toplevels; item; item = item->next) {
            auto* window = GTK_WINDOW(item->data);
            if (gtk_window_get_transient_for(window) == GTK_WINDOW(m_main_window)) {
                found = window;
            }
        }
        // Frees the list only; the windows in it still belong to GTK.
        g_list_free(toplevels);
        return found;
    }

    static gboolean quit_loop(gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }
    static gboolean run_tick(gpointer on_tick) {
        (*static_cast<std::function<void()>*>(on_tick))();
        // Keeps the timer running, so callbacks see many ticks and must guard steps that may
        // happen only once.
        return G_SOURCE_CONTINUE;
    }

    static inline std::unique_ptr<testing::StandInProvider> s_provider;

    GtkWidget* m_main_window = nullptr;
    GtkPlatform m_platform;
    AuthModule m_module{m_platform};
};

// The provider's redirect carries c0de%2B1 and the result must be c0de+1: the code is
// percent-decoded exactly once, and the decoded plus sign is not turned into a space.
TEST_F(SignInWindowTest, RedirectToTheCallbackResolvesWithTheCode) {
    auto outcome =
        sign_in({"web", "st-1", address("/authorize?state=st-1&code=c0de%2B1")}, test_entry);
    EXPECT_EQ(outcome, (Json{{"ok", true}, {"code", "c0de+1"}}));
    EXPECT_EQ(sign_in_window(), nullptr);
}

TEST_F(SignInWindowTest, EveryAddressTheRequestCheckAcceptsOpens) {
    // The address without its "https://", spelled the other ways the parser reads.
    const std::string target =
        address("/authorize?state=st-3&code=spelled").substr(std::string_view("https://").size());
    // With the eight characters of the scheme and slashes cut off, the target starts at the host.
    // The three spellings then have no slash, one slash and two backslashes before it, and each
    // has to load the same page and return the same code.
    for (const std::string& spelling :
         {"https:" + target, "https:/" + target, "https:\\\\" + target}) {
        auto outcome = sign_in({"web", "st-3", spelling}, test_entry);
        EXPECT_EQ(outcome, (Json{{"ok", true}, {"code", "spelled"}})) << spelling;
    }
}

TEST_F(SignInWindowTest, ScriptNavigationToTheCallbackResolves) {
    auto outcome =
        sign_in({"web", "st-2", address("/script?state=st-2&code=from-script")}, test_entry);
    EXPECT_EQ(outcome, (Json{{"ok", true}, {"code", "from-script"}}));
}

// The request was made with state st-1 but the callback brings the state other, so its code must
// be dropped and the caller gets only the general failure.
TEST_F(SignInWindowTest, CallbackWithAnotherStateFails) {
    auto outcome = sign_in({"web", "st-1", address("/authorize?state=other&code=c")}, test_entry);
    EXPECT_EQ(outcome, std::unexpected("sign_in_failed"));
}

TEST_F(SignInWindowTest, ClosingTheWindowCancels) {
    bool was_ephemeral = false;
    auto outcome = sign_in({"web", "st-1", address("/page")}, test_entry, [&] {
        GtkWindow* window = sign_in_window();
        if (!window) {
            return;
        }
        auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
        const char* title = webkit_web_view_get_title(view);
        // Closed only once the page has shown, so the test certificate was accepted.
        if (!title || std::string_view(title) != "Sign in test") {
            return;
        }
        // Read before closing, since the view goes away with its window.
        was_ephemeral = webkit_web_view_is_ephemeral(view);
        gtk_window_close(window);
    });
    EXPECT_EQ(outcome, std::unexpected("cancelled"));
    EXPECT_TRUE(was_ephemeral);
    EXPECT_EQ(sign_in_window(), nullptr);
}

// A loopback port that nobody listens on.
int closed_port() {
    // Binding to port 0 makes the system pick a free port. The socket never listens and is closed
    // before the number is returned, so a connection to that port is refused.
    GSocket* probe =
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
    g_socket_bind(probe, any_port, FALSE, nullptr);
    GSocketAddress* bound = g_socket_get_local_address(probe, nullptr);
    const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(any_port);
    g_object_unref(loopback);
    g_object_unref(probe);  // closes it
    return port;
}

// Runs on the main loop some time after the script was started. On failure the optional stays
// empty, which keeps the test from moving on to the focus step; an empty page text would still
// count as arrived.
void store_page_text(GObject* view, GAsyncResult* result, gpointer text) {
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (!value) {
        return;
    }
    char* body = jsc_value_to_string(value);
    *static_cast<std::optional<std::string>*>(text) = body;
    g_free(body);
    g_object_unref(value);
}

// The callback works as a small state machine across ticks: wait for a title, ask for the page
// text, present the window once the text is there, then press Escape once the window has focus.
// The flags let each step happen once, although the ticks continue until the command returns.
TEST_F(SignInWindowTest, UnreachableProviderShowsOurPageAndEscapeCancels) {
    const std::string unreachable =
        "https://127.0.0.1:" + std::to_string(closed_port()) + "/authorize?state=st-1";
    std::string shown_title;
    std::optional<std::string> shown_text;
    bool focused = false;
    bool escaped = false;
    auto outcome = sign_in({"web", "st-1", unreachable}, test_entry, [&] {
        GtkWindow* window = sign_in_window();
        if (!window || escaped) {
            return;
        }
        auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
        const char* title = webkit_web_view_get_title(view);
        if (shown_title.empty() && title && *title) {
            shown_title = title;
            webkit_web_view_evaluate_javascript(view, "document.body.innerText", -1, nullptr,
                                                nullptr, nullptr, store_page_text, &shown_text);
        }
        if (shown_text && !focused) {
            // Now that it is on screen, the window can take the keyboard focus.
            gtk_window_present(window);
            focused = true;
        } else if (focused && gtk_window_has_toplevel_focus(window)) {
            // The key press is synthetic and goes to whichever window holds the keyboard focus, so
            // sending it before the focus check passes could deliver it elsewhere.
            framework::gtk::testing::press_and_release_key(GDK_KEY_Escape);
            escaped = true;
        }
    });
    EXPECT_EQ(outcome, std::unexpected("cancelled"));
    EXPECT_EQ(shown_title, "Sign-in page unavailable");
    EXPECT_NE(shown_text.value_or("").find("The sign-in page could not be reached."),
              std::string::npos)
        << shown_text.value_or("");
    EXPECT_EQ(sign_in_window(), nullptr);
}

TEST_F(SignInWindowTest, SecondCallWhileOneRunsFailsAtOnce) {
    std::thread second;
    std::atomic<bool> second_done = false;
    std::optional<Outcome> second_outcome;
    auto first = sign_in({"web", "st-1", address("/page")}, test_entry, [&] {
        GtkWindow* window = sign_in_window();
        if (!window) {
            return;
        }
        // A thread that has not been started is not joinable, so this starts the second call on
        // the first tick that finds the window and on no later one.
        if (!second.joinable()) {
            second = std::thread([&] {
                second_outcome = account_authenticate({"web", "st-2", address("/page")},
                                                      NativeBridge{test_entry, COMMAND_WAIT});
                second_done = true;
            });
        }
        // The first window is closed only after the second call has returned, which proves that
        // the second was refused while the first was still open, not after it ended.
        if (second_done) {
            gtk_window_close(window);
        }
    });
    second.join();
    EXPECT_EQ(second_outcome, std::unexpected("sign_in_failed"));
    EXPECT_EQ(first, std::unexpected("cancelled"));
}

void record_reply(void* context, const char* text) {
    static_cast<std::vector<std::string>*>(context)->push_back(text);
}

TEST_F(SignInWindowTest, AppleProviderFailsAtOnce) {
    std::vector<std::string> replies;
    // Calls the module directly on the main thread, without the command or its worker, so the test
    // has to turn the main context itself until the reply is in. This also shows the raw reply
    // text that the module hands back.
    m_module.authenticate(R"({"operation":"apple","state":"st-1"})", &replies, record_reply);
    GMainContext* main_context = g_main_context_default();
    for (int spins = 0; replies.empty() && spins < 1000; ++spins) {
        g_main_context_iteration(main_context, TRUE);
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(Json::parse(replies[0]), (Json{{"ok", false}, {"code", "sign_in_failed"}}));
}

// The exported C function takes the place of test_entry, so g_module plays no part in this test.
TEST_F(SignInWindowTest, ExportedEntryAnswersThroughTheMainLoop) {
    // The library's own module: a "web" request without an address is refused.
    auto outcome = sign_in({"web", "st-1", std::nullopt}, brimly_account_authenticate);
    EXPECT_EQ(outcome, std::unexpected("sign_in_failed"));
}

}  // namespace
}  // namespace account_auth
