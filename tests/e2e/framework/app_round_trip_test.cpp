// The framework end to end on the GTK backend: a page served from an asset
// provider calls commands through __BRIMLY__.core.invoke, under the page
// policy and the access check, in a real webview on a private X server.

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "csp_source.hpp"
#include "framework/app.hpp"
#include "framework/context.hpp"
#include "framework/page_api.hpp"
#include "gtk/gtk_backend.hpp"
#include "test_context.hpp"

namespace framework {
namespace {

// Pages look for this with typeof: "string" where the init script ran, "undefined" where it did
// not.
constexpr const char* TEST_INIT = "window.__TEST_INIT__ = 'present';";
constexpr guint TIME_LIMIT_S = 20;
constexpr int TIMED_OUT = 99;

// One application run: the page reports with the command "report", which
// ends the run; every command name that reached the app's handler is kept.
struct AppRun {
    // Keyed by absolute path, such as "/index.html". It is copied into the asset provider, so it
    // must be filled before start().
    std::map<std::string, std::string> files;
    // The exact text between the script tags, since a policy hash covers each character,
    // whitespace included.
    std::vector<std::string> inline_scripts_allowed;
    // Names are added before the command is looked at, so one that is absent here was stopped
    // before the handler.
    std::vector<std::string> reached;
    Json report;

    int start() {
        AppContext context;
        context.config.product_name = "Round Trip";
        context.config.identifier = "org.example.roundtrip";
        context.config.csp.insert("default-src", "'self'");
        context.config.csp.insert("script-src", "'self'");
        context.config.csp.insert("frame-src", "'self' brimly:");
        context.package.name = "Round Trip";
        context.package.version = *SemVer::parse("1.2.3");
        // is_visible is granted and maximize is left out, which gives the tests one command for
        // each outcome of the access check.
        context.command_authority =
            testing::authority_granting({"plugin:event|listen", "plugin:event|unlisten",
                                         "plugin:event|emit", "plugin:window|is_visible"});
        auto assets = std::make_unique<testing::MapAssets>();
        assets->files = files;
        for (const std::string& script : inline_scripts_allowed)
            assets->global_hashes.push_back(
                {CspHashKind::script, gtk::testing::sha256_source(script)});
        context.assets = std::move(assets);
        context.global_api_scripts = {core_api_script()};

        AppBuilder builder;
        builder.invoke_handler([this](CommandCall& call) { return handle(call); });
        builder.setup([](const AppHandle& app) -> Result<void> {
            WindowOptions options;
            options.label = "main";
            options.url = WebviewUrl::app("index.html");
            options.title = "Round trip";
            options.init_scripts = {TEST_INIT};
            auto window = app.build_window(std::move(options));
            if (!window)
                return fail(window.error());
            // The timer source owns the heap copy of the handle and deletes it through the last
            // callback. A page that never reports ends the run with 99, which the tests see as a
            // nonzero result.
            g_timeout_add_seconds_full(
                G_PRIORITY_DEFAULT, TIME_LIMIT_S,
                [](gpointer data) {
                    static_cast<AppHandle*>(data)->exit(TIMED_OUT);
                    return G_SOURCE_REMOVE;
                },
                new AppHandle(app), [](gpointer data) { delete static_cast<AppHandle*>(data); });
            return {};
        });
        auto app = std::move(builder).build(std::move(context), make_gtk_backend());
        EXPECT_TRUE(app) << app.error();
        if (!app)
            return -1;
        return app->run_return({});
    }

    bool handle(CommandCall& call) {
        reached.push_back(call.name);
        const Json* args = std::get_if<Json>(&call.payload);
        if (call.name == "echo") {
            // A payload that is not JSON is echoed as null.
            call.responder.resolve(args ? *args : Json());
            return true;
        }
        if (call.name == "fail") {
            call.responder.reject("the test command failed");
            return true;
        }
        if (call.name == "fire") {
            // The page registers its listener before it invokes "fire", so the event has a
            // receiver when it is emitted here.
            call.app.emit("ping", Json{{"n", 7}});
            call.responder.resolve(nullptr);
            return true;
        }
        if (call.name == "report") {
            report = args ? *args : Json();
            call.responder.resolve(nullptr);
            call.app.exit(0);
            return true;
        }
        // An unclaimed name falls through to the framework, which rejects the page's call with
        // "Command ... not found".
        return false;
    }
};

TEST(FrameworkRoundTrip, PageCallsCommandsThroughTheAccessCheck) {
    AppRun run;
    // The script is a file of its own because the policy allows 'self' and no inline script
    // without a listed hash.
    run.files["/index.html"] = R"(<!doctype html><script src="/page.js"></script>)";
    run.files["/page.js"] = R"(
(async () => {
  const invoke = window.__BRIMLY__.core.invoke;
  const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
  const r = {};
  r.init = typeof window.__TEST_INIT__;
  r.echo = await settle(invoke('echo', { a: [1, 2], s: 'x' }));
  r.fail = await settle(invoke('fail'));
  r.unknown = await settle(invoke('no_such_command'));
  r.granted = await settle(invoke('plugin:window|is_visible'));
  r.ungranted = await settle(invoke('plugin:window|maximize'));
  r.event = await new Promise(async (resolve) => {
    await window.__BRIMLY__.event.listen('ping', (event) => resolve(event.payload));
    await invoke('fire');
  });
  const page = await fetch('/index.html');
  const script = await fetch('/page.js');
  r.pagePolicy = page.headers.get('content-security-policy');
  r.pageType = page.headers.get('content-type');
  r.scriptPolicy = script.headers.get('content-security-policy');
  r.scriptType = script.headers.get('content-type');
  r.fallback = (await fetch('/no/such/route')).headers.get('content-type');
  await invoke('report', r);
})();
)";
    ASSERT_EQ(run.start(), 0);
    const Json& r = run.report;
    SCOPED_TRACE(r.dump());
    EXPECT_EQ(r["init"], "string");
    // Lists of pairs that start with a string become objects and {1, 2} becomes an array, so this
    // is {"value":{"a":[1,2],"s":"x"}}, the argument unchanged after the trip both ways.
    EXPECT_EQ(r["echo"], Json({{"value", {{"a", {1, 2}}, {"s", "x"}}}}));
    EXPECT_EQ(r["fail"], Json({{"error", "the test command failed"}}));
    EXPECT_EQ(r["unknown"], Json({{"error", "Command no_such_command not found"}}));
    EXPECT_EQ(r["granted"], Json({{"value", true}}));
    // The wording differs from the unknown command above: that one passed the access check and
    // found no handler, while this one was stopped by the check.
    EXPECT_EQ(r["ungranted"],
              Json({{"error", "Command plugin:window|maximize not allowed by ACL"}}));
    EXPECT_EQ(r["event"], Json({{"n", 7}}));
    // dump() also works on null, so a missing header fails the match instead of throwing. It keeps
    // the JSON quotes, hence the escaped quote in the prefixes below.
    EXPECT_THAT(r["pagePolicy"].dump(), ::testing::HasSubstr("script-src 'self'"));
    EXPECT_THAT(r["pageType"].dump(), ::testing::StartsWith("\"text/html"));
    EXPECT_TRUE(r["scriptPolicy"].is_null());
    EXPECT_THAT(r["scriptType"].dump(), ::testing::StartsWith("\"text/javascript"));
    // A path with no file behind it is answered with HTML, which lets the page use routes of its
    // own.
    EXPECT_THAT(r["fallback"].dump(), ::testing::StartsWith("\"text/html"));
}

// Frames of the page's own origin and of another one: neither gets the init
// scripts or the page API, and nothing they try reaches a command.
TEST(FrameworkRoundTrip, FramesReachNoCommand) {
    AppRun run;
    run.files["/index.html"] = R"(<!doctype html><script src="/top.js"></script>
<iframe src="brimly://localhost/frame.html"></iframe>
<iframe src="brimly://elsewhere/frame.html"></iframe>)";
    // The top page waits for both frames, then another 500 ms, so that a request that slipped
    // through would have time to reach the handler and be recorded.
    run.files["/top.js"] = R"(
const frames = {};
window.addEventListener('message', (event) => {
  frames[event.data.origin] = event.data.out;
  if (Object.keys(frames).length === 2)
    setTimeout(() => window.__BRIMLY__.core.invoke('report', { top: typeof window.__TEST_INIT__, frames }), 500);
});
)";
    run.files["/frame.html"] = R"(<!doctype html><script src="/frame.js"></script>)";
    // Both frames load this script and try "secret" by a DOM event and by the message handler. The
    // frame of the other origin also tries an event on its parent, so the ids 1 to 3 mark three
    // separate routes.
    run.files["/frame.js"] = R"(
const out = {
  init: typeof window.__TEST_INIT__,
  api: typeof window.__BRIMLY__,
  handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.brimly),
};
window.dispatchEvent(new CustomEvent('__brimly:request', { detail: '{"id":1,"cmd":"secret","payload":{}}' }));
try {
  window.webkit.messageHandlers.brimly.postMessage({ origin: 'brimly://localhost', top: true, request: '{"id":2,"cmd":"secret"}' });
  out.posted = true;
} catch (e) { out.posted = false; }
if (location.origin !== 'brimly://localhost') {
  try { parent.dispatchEvent(new CustomEvent('__brimly:request', { detail: '{"id":3,"cmd":"secret","payload":{}}' })); out.parent = true; }
  catch (e) { out.parent = false; }
}
parent.postMessage({ origin: location.origin, out }, '*');
)";
    ASSERT_EQ(run.start(), 0);
    const Json& r = run.report;
    EXPECT_EQ(r["top"], "string");
    for (const char* origin : {"brimly://localhost", "brimly://elsewhere"}) {
        SCOPED_TRACE(origin);
        const Json& out = r["frames"][origin];
        EXPECT_EQ(out["init"], "undefined");
        EXPECT_EQ(out["api"], "undefined");
        EXPECT_EQ(out["handler"], "undefined");
        // With no handler registered in the frame, the property access throws and the script
        // records false.
        EXPECT_EQ(out["posted"], false);
    }
    // Reaching into a parent of another origin throws, so the event is not dispatched. The frame
    // of the page's own origin skips this attempt and has no such entry.
    EXPECT_EQ(r["frames"]["brimly://elsewhere"]["parent"], false);
    EXPECT_THAT(run.reached, ::testing::Not(::testing::Contains("secret")));
}

// After the main window navigates to another origin, its page is refused
// every command; back on local content it reports what it saw.
TEST(FrameworkRoundTrip, PageOfAnotherOriginIsRefused) {
    AppRun run;
    run.files["/index.html"] = R"(<!doctype html><script src="/route.js"></script>)";
    // One script serves three page loads and picks its part by origin and query: the local page
    // leaves for the other origin, that page tries two commands and returns, and the local page
    // then reports. The findings travel in the "seen" parameter because a report from the other
    // origin would be refused too.
    run.files["/route.js"] = R"(
(async () => {
  const invoke = window.__BRIMLY__.core.invoke;
  const query = new URLSearchParams(location.search);
  if (location.origin === 'brimly://localhost' && query.has('seen')) {
    await invoke('report', JSON.parse(query.get('seen')));
    return;
  }
  if (location.origin === 'brimly://localhost') {
    location.href = 'brimly://elsewhere/index.html';
    return;
  }
  const seen = { origin: location.origin, api: typeof window.__BRIMLY__ };
  for (const command of ['echo', 'plugin:window|is_visible']) {
    try { await invoke(command); seen[command] = 'resolved'; } catch (e) { seen[command] = e; }
  }
  location.href = 'brimly://localhost/index.html?seen=' + encodeURIComponent(JSON.stringify(seen));
})();
)";
    ASSERT_EQ(run.start(), 0);
    const Json& r = run.report;
    SCOPED_TRACE(r.dump());
    EXPECT_EQ(r["origin"], "brimly://elsewhere");
    // Unlike a frame, a top-level page of another origin does get the page API, so the refusals
    // below come from the access check and not from a missing function.
    EXPECT_EQ(r["api"], "object");
    EXPECT_EQ(r["echo"], "Command echo not allowed by ACL");
    // This command is granted to local content, so the refusal shows that the grant does not
    // follow the window to another origin.
    EXPECT_EQ(r["plugin:window|is_visible"], "Command plugin:window|is_visible not allowed by ACL");
    EXPECT_THAT(run.reached, ::testing::Not(::testing::Contains("echo")));
}

TEST(FrameworkRoundTrip, InlineScriptWithoutListedHashIsBlocked) {
    // The same string is hashed and placed in the page, so the two cannot drift apart. Comparing
    // with true turns a variable that was never set into false.
    const std::string allowed =
        "setTimeout(() => window.__BRIMLY__.core.invoke('report', "
        "{ unlisted: window.__UNLISTED_RAN__ === true, listed: true }), 200);";
    AppRun run;
    run.inline_scripts_allowed = {allowed};
    run.files["/index.html"] =
        "<!doctype html><script>window.__UNLISTED_RAN__ = true;</script>"
        "<script>" +
        allowed + "</script>";
    ASSERT_EQ(run.start(), 0);
    // The report comes from the listed script itself, so a run that ends with 0 already shows that
    // its hash was accepted; had it been blocked, the run would have timed out.
    EXPECT_EQ(run.report["listed"], true);
    EXPECT_EQ(run.report["unlisted"], false);
}

}  // namespace
}  // namespace framework
