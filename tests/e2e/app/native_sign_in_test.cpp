// The native sign-in from the page, end to end: the account view's button
// opens the shell's private sign-in window on a local HTTPS stand-in identity
// provider, which redirects to the callback; the page completes the sign-in
// with the code on the development agent server and shows the account signed in.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "account_auth/account_authenticate.hpp"
#include "auth_module.hpp"
#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "desktop/setup.hpp"
#include "dispatcher.hpp"
#include "framework/app.hpp"
#include "gtk/gtk_backend.hpp"
#include "gtk/gtk_platform.hpp"
#include "page_test_support.hpp"
#include "stand_in_provider.hpp"
#include "startup/startup_init_script.hpp"
#include "util/process.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using framework::Json;
using page_test::eventually;
using page_test::Reports;

constexpr auto SIGN_IN_LIMIT = 45s;
// Goes to both the agent server's environment and the page's init script, so the two sides hold
// the same value.
const std::string TOKEN = std::string(64, 'a');
// The agent server learns this code from its environment, and the test later looks for it in the
// provider's list of requests.
const std::string PROVIDER_CODE = "stand-in-code-7f3a";

// `test_entry` is a plain function pointer and cannot capture anything, so it finds the module
// here. It must be set before the page can start a sign-in.
account_auth_native::AuthModule* g_module = nullptr;

void test_entry(const char* request, void* context, void (*reply)(void*, const char*)) {
    g_module->authenticate(request, context, reply);
}

// The development agent server's record of the requests it answered.
std::vector<Json> recorded_requests(const std::filesystem::path& record) {
    std::vector<Json> requests;
    std::ifstream lines(record);
    for (std::string line; std::getline(lines, line);) {
        // Parsing with exceptions off turns a malformed or half-written line into a discarded
        // value, which is not an object and is skipped. A record that does not exist yet gives an
        // empty list.
        Json entry = Json::parse(line, nullptr, false);
        if (entry.is_object() && entry.value("event", "") == "http")
            requests.push_back(std::move(entry));
    }
    return requests;
}

// The first match decides. 0 means that no such request was recorded, which the test also uses to
// prove that a request was never made.
int status_of(const std::vector<Json>& requests,
              const std::string& method,
              const std::string& path) {
    for (const Json& request : requests)
        if (request.value("method", "") == method && request.value("path", "") == path)
            return request.value("status", 0);
    return 0;
}

class NativeSignIn : public page_test::ServedPageTest {
  protected:
    void SetUp() override {
        // The provider starts before the agent server because its address goes into that server's
        // environment.
        auto provider = account_auth::testing::StandInProvider::start();
        ASSERT_TRUE(provider) << provider.error();
        m_provider = std::move(*provider);

        // The server gets a copy of this process's environment with the test's entries added,
        // leaving the process's own environment unchanged.
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
            environment.emplace_back(*entry);
        environment.push_back("HELPMATE_API_TOKEN=" + TOKEN);
        environment.push_back("TASKHAND_FIXTURE_RECORD=" +
                              (m_dir.path() / "record.jsonl").string());
        environment.push_back("TASKHAND_FIXTURE_AUTHORIZE_URL=" +
                              m_provider->address("/authorize"));
        environment.push_back("TASKHAND_FIXTURE_NATIVE_CODE=" + PROVIDER_CODE);
        serve({AGENT_SERVER,
               {"--host", "127.0.0.1", "--port", std::to_string(m_port)},
               environment,
               util::Stdio::null(),
               util::Stdio::null(),
               util::Stdio::inherit()});
    }
    // The reverse of `SetUp`: the base class tears down while the provider is still running.
    void TearDown() override {
        ServedPageTest::TearDown();
        m_provider.reset();
    }

    std::unique_ptr<account_auth::testing::StandInProvider> m_provider;
};

// Runs `body` in the main page once its page API is there.
std::string when_ready(const std::string& body) {
    // Does nothing while the page's API is missing, so callers have to try again. The async
    // wrapper lets `body` use `await`, and `invoke` is defined for it.
    return "(async () => { if (!window.__BRIMLY__) return; "
           "const invoke = window.__BRIMLY__.core.invoke; " +
           body + " })();";
}

// Whether a window transient for the main window (the sign-in window) is open.
bool sign_in_window_open(const framework::AppHandle& app) {
    return page_test::on_main<bool>(
        app, [] { return !page_test::visible_windows_over("Brimly Tessaro").empty(); });
}

TEST_F(NativeSignIn, AccountViewSignsInThroughThePrivateWindow) {
    // The platform and the module are declared before the app, so they are destroyed after it.
    account_auth_native::GtkPlatform platform;
    // Has to come before the sign-in window loads the provider's HTTPS page, which presents this
    // certificate on the loopback host.
    platform.allow_tls_certificate_for_host_ForTesting(m_provider->certificate(), "127.0.0.1");
    account_auth_native::AuthModule module{platform};
    g_module = &module;

    Reports reports;
    shell::CommandServices services;
    // The bridge gets the same limit as the wait for the signed-in state further down.
    services.sign_in = account_auth::NativeBridge{test_entry, SIGN_IN_LIMIT};
    const std::string script = shell::build_init_script(static_cast<uint16_t>(m_port), TOKEN, "12");
    auto app =
        page_test::build_shell_app(std::move(services), reports,
                                   [&](const framework::AppHandle& app) -> framework::Result<void> {
                                       return shell::build_main_window(app, script);
                                   });
    ASSERT_TRUE(app) << app.error();
    framework::AppHandle handle = app->handle();

    page_test::Failures failures;
    auto check = [&](bool ok, const std::string& what) { return failures.check(ok, what); };
    const int code = page_test::run_driven(*app, failures, [&] {
        // Looked up anew on every use; a try made while there is no main window simply does
        // nothing.
        auto main = [&] { return handle.get_window("main"); };
        auto run = [&](const std::string& body) {
            if (auto window = main())
                (void)window->eval(when_ready(body));
        };
        // The account view, then its sign-in button once the page knows it is signed out.
        const bool clicked =
            check(eventually([&] {
                      // Each try goes on from where the page stands. The first may only switch to
                      // the account view; a later one clicks, once the view says it is signed out
                      // and the button is enabled. The report is sent only after a click.
                      run("if (location.hash !== '#/settings/account') location.hash = "
                          "'#/settings/account';"
                          "const view = document.querySelector('[data-testid=account]');"
                          "const button = view && view.dataset.signedIn === 'false' && "
                          "view.querySelector('button.primary');"
                          "if (button && !button.disabled) { button.click(); "
                          "await invoke('report', {clicked: true}); }");
                      return reports.has("clicked", true);
                  }),
                  "the account view offered no sign-in");
        if (clicked) {
            check(eventually(
                      [&] {
                          // Data attributes are strings, so the check compares with "true" in
                          // quotes, unlike the boolean `clicked`. The alert's text travels in the
                          // same report, but this condition does not look at it.
                          run("const view = document.querySelector('[data-testid=account]');"
                              "await invoke('report', {signed_in: view && view.dataset.signedIn, "
                              "error: (view && view.querySelector('[role=alert]') || "
                              "{}).textContent || null});");
                          return reports.has("signed_in", "true");
                      },
                      SIGN_IN_LIMIT),
                  "the account view never showed the account signed in");
        }
        // The comparison covers the whole address with its query, so a visit with another state or
        // code does not count. This check and those below also run when the button was never
        // clicked.
        const std::string asked = "/authorize?state=fixture-native-state&code=" + PROVIDER_CODE;
        const auto provider_requests = m_provider->requests();
        check(std::find(provider_requests.begin(), provider_requests.end(), asked) !=
                  provider_requests.end(),
              "the sign-in window did not load the provider's page");
        // Read after the wait for the signed-in page, by which time a successful run has made both
        // its start and complete requests.
        const auto requests = recorded_requests(m_dir.path() / "record.jsonl");
        check(status_of(requests, "POST", "/v1/cloud/native/start") == 200,
              "the page did not start a native sign-in");
        check(status_of(requests, "POST", "/v1/cloud/native/complete") == 200,
              "the page did not complete the sign-in with the provider's code");
        check(status_of(requests, "POST", "/v1/cloud/native/cancel") == 0,
              "the page cancelled the sign-in");
        check(status_of(requests, "POST", "/v1/cloud/login") == 0,
              "the page took the browser sign-in instead");
        // Polled, because the window may close a little after the page shows the account as signed
        // in.
        check(eventually([&] { return !sign_in_window_open(handle); }),
              "the sign-in window stayed open");
    });
    // Cleared while the module still exists, so the global never points at a destroyed one.
    g_module = nullptr;
    // Passing checks are not enough by themselves; the driven run must also have ended with this
    // code.
    EXPECT_EQ(code, page_test::FINISHED);
}

}  // namespace
