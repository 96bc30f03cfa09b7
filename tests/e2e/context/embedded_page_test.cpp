// The embedded web interface in a real webview: the page from the asset table runs under
// the application's policy and grants, its scripts are not blocked, and other inline
// scripts and ungranted commands are.

#include <glib.h>
#include <gtest/gtest.h>

#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "framework/app.hpp"
#include "gtk/gtk_backend.hpp"

namespace context {
namespace {

// The limit has to stay well above the 1.5 seconds the probe lets the page settle and the 200 ms
// it gives the injected script.
constexpr guint TIME_LIMIT_S = 30;
constexpr int TIMED_OUT = 99;

// Runs at document start, before the page's own scripts, and reports once the page has
// settled.
constexpr const char* PROBE = R"(
(() => {
  const violations = [];
  document.addEventListener('securitypolicyviolation', (e) => {
    violations.push({ directive: e.violatedDirective, blocked: e.blockedURI, sample: e.sample });
  });
  window.addEventListener('load', () => setTimeout(async () => {
    const pageViolations = violations.slice();
    const injected = document.createElement('script');
    injected.textContent = 'window.__INJECTED_RAN__ = true;';
    document.body.appendChild(injected);
    await new Promise((resolve) => setTimeout(resolve, 200));
    const invoke = window.__BRIMLY__.core.invoke;
    const settle = (p) => p.then((value) => ({ value }), (error) => ({ error }));
    await invoke('report', {
      pageViolations,
      injectedRan: window.__INJECTED_RAN__ === true,
      injectedViolations: violations.length - pageViolations.length,
      rendered: document.getElementById('root')?.childElementCount ?? -1,
      title: document.title,
      policy: (await fetch('/')).headers.get('content-security-policy'),
      granted: await settle(invoke('plugin:window|is_visible')),
      openPath: await settle(invoke('plugin:opener|open_path', { path: '/' })),
      maximize: await settle(invoke('plugin:window|maximize')),
    });
  }, 1500));
})();
)";

// The handler captures `this`, so the object has to stay in place until start() returns; after
// that `report` holds what the page sent.
struct PageRun {
    framework::Json report;

    int start() {
        framework::AppBuilder builder;
        builder.invoke_handler([this](framework::CommandCall& call) {
            // False tells the framework that this handler does not take the command.
            if (call.name != "report")
                return false;
            if (const auto* args = std::get_if<framework::Json>(&call.payload))
                report = *args;
            // The page's promise is answered before the exit is requested, so the call is not left
            // open by the handler.
            call.responder.resolve(nullptr);
            call.app.exit(0);
            return true;
        });
        builder.setup([](const framework::AppHandle& app) -> framework::Result<void> {
            framework::WindowOptions options;
            options.label = "main";
            options.url = framework::WebviewUrl::app("index.html");
            options.title = "Brimly Tessaro";
            // The probe has to listen before the page's scripts run, or an early violation would
            // go unseen. It copies the list before injecting its own script, so the difference
            // belongs to the injection: none before and one after gives injectedViolations = 1.
            options.init_scripts = {PROBE};
            if (auto window = app.build_window(std::move(options)); !window)
                return framework::fail(window.error());
            // The callbacks are plain C functions and cannot capture, so a heap copy of the handle
            // travels as data and the destroy callback deletes it. If no report comes, the run
            // ends with 99 instead of hanging.
            g_timeout_add_seconds_full(
                G_PRIORITY_DEFAULT, TIME_LIMIT_S,
                [](gpointer data) {
                    static_cast<framework::AppHandle*>(data)->exit(TIMED_OUT);
                    return G_SOURCE_REMOVE;
                },
                new framework::AppHandle(app),
                [](gpointer data) { delete static_cast<framework::AppHandle*>(data); });
            return {};
        });
        auto app = std::move(builder).build(build_app_context(embedded_asset_table()),
                                            framework::make_gtk_backend());
        // EXPECT is used because ASSERT needs a function returning void; -1 then tells a failed
        // build from a timeout.
        EXPECT_TRUE(app) << app.error();
        return app ? app->run_return({}) : -1;
    }
};

TEST(EmbeddedPage, RunsUnderThePolicyAndGrants) {
    PageRun run;
    // Fatal, because without a report the lookups below would have nothing to read.
    ASSERT_EQ(run.start(), 0) << "the page never reported";
    const framework::Json& r = run.report;
    SCOPED_TRACE(r.dump(2));
    EXPECT_EQ(r["pageViolations"], framework::Json::array()) << "the page's own scripts pass";
    // The probe sends -1 when there is no root element, which fails here just as an empty one
    // does.
    EXPECT_GT(r["rendered"].get<int>(), 0) << "the module script drew into the root element";
    EXPECT_EQ(r["title"], "Brimly Tessaro");
    EXPECT_EQ(r["injectedRan"], false);
    EXPECT_GE(r["injectedViolations"].get<int>(), 1);
    // The opening quote and prefix of a hash directly after 'self' show that the policy lists
    // script hashes as well as the origin.
    EXPECT_NE(r["policy"].get<std::string>().find("script-src 'self' 'sha256-"), std::string::npos);
    EXPECT_EQ(r["granted"], framework::Json({{"value", true}}));
    // The probe passes the error on unconverted, so this equality also shows that the promise
    // rejects with a plain string.
    EXPECT_EQ(r["openPath"],
              framework::Json({{"error", "Command plugin:opener|open_path not allowed by ACL"}}));
    EXPECT_EQ(r["maximize"],
              framework::Json({{"error", "Command plugin:window|maximize not allowed by ACL"}}));
}

}  // namespace
}  // namespace context
