// The command channel, init scripts, frames and the page policy in a real
// webview under a private X server.

#include <nlohmann/json.hpp>
#include <thread>

#include "csp_source.hpp"
#include "gtk_fixture.hpp"
#include "test_scripts.hpp"

using nlohmann::json;

namespace framework::gtk::testing {
namespace {

constexpr const char* TEST_INIT = "window.__TEST_INIT__='present';";

// Opens a window whose page calls commands, and answers them by name. A test usually collects its
// results in the page and sends them back with one "report" call.
class WebviewChannelTest : public GtkFixture {
  protected:
    std::vector<IpcRawCall> calls;
    std::optional<json> report;
    std::unique_ptr<WebviewWindow> window;
    std::vector<std::thread> workers;

    void open(const std::string& label, const std::string& url) {
        WebviewWindowConfig config;
        config.label = label;
        config.url = url;
        config.title = "test";
        // The marker shows which documents the init scripts ran in, independently of the core
        // script.
        config.init_scripts = {{scripts::CORE}, {TEST_INIT}};
        WebviewWindowEvents events;
        events.ipc = [this](IpcRawCall call, std::unique_ptr<IpcReply> reply) {
            // This command is answered after the handler returns, so it takes ownership of the
            // reply. The others only borrow it, and it is destroyed when the handler ends.
            if (call.command == "later") {
                answer_later(std::move(call), std::move(reply));
                return;
            }
            answer(std::move(call), *reply);
        };
        auto created =
            WebviewWindow::create(loop(), context(), std::move(config), std::move(events));
        ASSERT_TRUE(created.has_value()) << created.error();
        window = std::move(*created);
    }

    void answer(IpcRawCall call, IpcReply& reply) {
        // Recorded before the command is looked at, so calls that are refused or never answered
        // are in the list too.
        calls.push_back(call);
        // Null when the payload is raw bytes. "echo" and "report" use it unchecked, so pages must
        // send them JSON, while "bytes" needs a byte array.
        const auto* args = std::get_if<Json>(&call.payload);
        if (call.command == "echo")
            reply.resolve(args->dump());
        else if (call.command == "fail")
            reply.reject(R"("the test command failed")");
        else if (call.command == "bytes")
            reply.resolve(std::to_string(std::get<std::vector<std::uint8_t>>(call.payload).size()));
        else if (call.command == "none")
            reply.resolve("null");
        else if (call.command == "drop")
            return;
        else if (call.command == "report") {
            // Setting this ends wait_for_report; a second report would replace the first.
            report = json::parse(args->dump());
            reply.resolve("null");
        } else
            reply.reject(json("Command " + call.command + " not found").dump());
    }

    // Answers the call's "value" from a thread of its own.
    void answer_later(IpcRawCall call, std::unique_ptr<IpcReply> reply) {
        calls.push_back(call);
        // Turned into text here, so the thread holds only its own string and the reply and touches
        // no member of the fixture.
        std::string value = std::get<Json>(call.payload)["value"].dump();
        workers.emplace_back([reply = std::move(reply), value] { reply->resolve(value); });
    }

    // Destroying a std::thread that was not joined ends the program, so this runs before the
    // members go.
    ~WebviewChannelTest() override {
        for (std::thread& worker : workers)
            worker.join();
    }

    json wait_for_report() {
        bool arrived = run_until([this] { return report.has_value(); });
        EXPECT_TRUE(arrived) << "the page sent no report";
        // After a timeout the caller gets a null json whose fields read as null; the failure is
        // already recorded above.
        return report.value_or(json());
    }

    bool received(const std::string& command) const {
        return std::any_of(calls.begin(), calls.end(),
                           [&](const IpcRawCall& call) { return call.command == command; });
    }
};

TEST_F(WebviewChannelTest, PageCallsCommandsAndGetsAnswers) {
    // The calls run one after another except for the three "later" ones, which are in flight
    // together. Each expected rejection is caught and stored as a value, so one failing call does
    // not keep the report from being sent.
    pages["localhost/index.html"] = {R"(<!doctype html><script>
(async () => {
  const r = {};
  r.echo = await __BRIMLY__.core.invoke('echo', { a: 1, s: 'x"y' });
  try { await __BRIMLY__.core.invoke('fail'); r.fail = 'resolved'; } catch (e) { r.fail = e; }
  try { await __BRIMLY__.core.invoke('nope'); } catch (e) { r.unknown = e; }
  r.bytes = await __BRIMLY__.core.invoke('bytes', new Uint8Array([1, 2, 3, 250]));
  r.none = await __BRIMLY__.core.invoke('none');
  try { await __BRIMLY__.core.invoke('drop'); r.drop = 'resolved'; } catch (e) { r.drop = e; }
  r.later = await Promise.all([null, 7, 'x'].map((value) => __BRIMLY__.core.invoke('later', { value })));
  r.opened = window.open('brimly://localhost/index.html') === null;
  r.label = __BRIMLY__.window.getCurrentWindow().label;
  await __BRIMLY__.core.invoke('report', r);
})();
</script>)"};
    open("first", "brimly://localhost/index.html");
    json r = wait_for_report();
    // The quote inside the string shows that escaping survives the way there and back.
    EXPECT_EQ(r["echo"], json({{"a", 1}, {"s", "x\"y"}}));
    EXPECT_EQ(r["fail"], "the test command failed");
    EXPECT_EQ(r["unknown"], "Command nope not found");
    // The four elements of the Uint8Array, counted on this side, so the payload arrived as bytes
    // and not as JSON.
    EXPECT_EQ(r["bytes"], 4);
    // Checked first because indexing a missing key would insert a null, and the next check would
    // then pass for a field the page never sent.
    ASSERT_TRUE(r.contains("none"));
    EXPECT_TRUE(r["none"].is_null());
    // The handler returned without using the reply, and destroying it unanswered must still settle
    // the page's promise.
    EXPECT_EQ(r["drop"], "the command ended without an answer");
    // Three threads may answer in any order, but Promise.all keeps the order of the calls, so this
    // matches only if each answer reached its own call. The null checks that an empty value gets
    // through as well.
    EXPECT_EQ(r["later"], json::parse(R"([null, 7, "x"])"));
    EXPECT_EQ(r["opened"], true);
    EXPECT_EQ(r["label"], "first");
    // Without this, the loop below would pass on an empty list.
    ASSERT_FALSE(calls.empty());
    for (const IpcRawCall& call : calls) {
        EXPECT_EQ(call.label, "first");
        EXPECT_EQ(call.origin, "brimly://localhost");
        EXPECT_TRUE(call.top_frame);
    }
}

// Requests and answers travel as events between the worlds. Calls in flight
// at once, and calls made by page listeners while such an event is being
// dispatched, each get their own answer.
TEST_F(WebviewChannelTest, EveryCallGetsItsOwnAnswer) {
    // Each listener removes itself before it calls invoke. Otherwise the event brought about by
    // its own call would set it off again, without end.
    pages["localhost/index.html"] = {R"(<!doctype html><script>
(async () => {
  const invoke = __BRIMLY__.core.invoke;
  const r = {};
  const answers = await Promise.all([1, 2, 3, 4, 5].map((n) => invoke('echo', { n })));
  r.together = answers.map((a) => a.n);
  let duringRequest = null;
  let duringReply = null;
  const onRequest = () => {
    window.removeEventListener('__brimly:request', onRequest);
    duringRequest = invoke('echo', { n: 'request' });
  };
  const onReply = () => {
    window.removeEventListener('__brimly:reply', onReply);
    duringReply = invoke('echo', { n: 'reply' });
  };
  window.addEventListener('__brimly:request', onRequest);
  window.addEventListener('__brimly:reply', onReply);
  r.outer = (await invoke('echo', { n: 'outer' })).n;
  r.duringRequest = (await duringRequest).n;
  r.duringReply = (await duringReply).n;
  try { await invoke('fail'); } catch (e) { r.fail = e; }
  r.after = (await invoke('echo', { n: 'after' })).n;
  await invoke('report', r);
})();
</script>)"};
    open("answers", "brimly://localhost/index.html");
    json r = wait_for_report();
    // Each call echoes its own number, so two swapped answers would show up as, say, 2, 1, 3, 4,
    // 5.
    EXPECT_EQ(r["together"], json({1, 2, 3, 4, 5}));
    EXPECT_EQ(r["outer"], "outer");
    EXPECT_EQ(r["duringRequest"], "request");
    EXPECT_EQ(r["duringReply"], "reply");
    EXPECT_EQ(r["fail"], "the test command failed");
    EXPECT_EQ(r["after"], "after");
}

// Same-origin and cross-origin frames: neither sees the init scripts or the
// handler, and requests they raise in their own window reach nothing.
TEST_F(WebviewChannelTest, FramesGetNoInitScriptsAndNoChannel) {
    // The frame tries three ways in: raising the request event in its own window, posting to the
    // message handler with a made-up origin, and calling invoke through its parent. It then tells
    // the parent what it saw, as typeof strings, because JSON would drop a plain undefined.
    const std::string frame = R"(<!doctype html><script>
const out = {
  init: typeof window.__TEST_INIT__,
  api: typeof window.__BRIMLY__,
  handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.brimly),
};
window.dispatchEvent(new CustomEvent('__brimly:request', { detail: '{"id":1,"cmd":"secret","payload":{}}' }));
try { window.webkit.messageHandlers.brimly.postMessage({ origin: 'brimly://localhost', top: true, request: '{"id":2,"cmd":"secret"}' }); out.posted = true; } catch (e) { out.posted = false; }
try { parent.__BRIMLY__.core.invoke('secret'); out.parentApi = true; } catch (e) { out.parentApi = false; }
parent.postMessage({ origin: location.origin, out }, '*');
</script>)";
    pages["localhost/frame.html"] = {frame};
    // The same document under another host has another origin, so one script covers both cases.
    pages["elsewhere/frame.html"] = {frame};
    // Reports once both origins have written in. The extra 300 ms give a stray call time to
    // arrive, so that it would be in the list when the test goes through it.
    pages["localhost/index.html"] = {R"(<!doctype html><script>
const frames = {};
window.addEventListener('message', (event) => {
  frames[event.data.origin] = event.data.out;
  if (Object.keys(frames).length === 2)
    setTimeout(() => __BRIMLY__.core.invoke('report', { top: typeof window.__TEST_INIT__, frames }), 300);
});
</script>
<iframe src="brimly://localhost/frame.html"></iframe>
<iframe src="brimly://elsewhere/frame.html"></iframe>)"};
    open("frames", "brimly://localhost/index.html");
    json r = wait_for_report();
    EXPECT_EQ(r["top"], "string");
    for (const char* origin : {"brimly://localhost", "brimly://elsewhere"}) {
        SCOPED_TRACE(origin);
        const json& out = r["frames"][origin];
        EXPECT_EQ(out["init"], "undefined");
        EXPECT_EQ(out["api"], "undefined");
        EXPECT_EQ(out["handler"], "undefined");
        // With no handler in the frame the expression throws before anything is posted.
        EXPECT_EQ(out["posted"], false);
    }
    // Reading a property of a cross-origin parent throws, so the frame never gets as far as the
    // call.
    EXPECT_EQ(r["frames"]["brimly://elsewhere"]["parentApi"], false);
    // The same-origin frame shares its parent's realm by design; what it
    // reaches through the parent runs as the parent page.
    for (const IpcRawCall& call : calls) {
        // A "secret" call is accepted only when it is attributed to the top page. One carrying a
        // frame's own origin would mean the frame had a channel.
        if (call.command == "secret") {
            EXPECT_TRUE(call.top_frame);
            EXPECT_EQ(call.origin, "brimly://localhost");
        }
    }
}

TEST_F(WebviewChannelTest, PolicyBlocksInlineScriptWithoutListedHash) {
    // Waits 200 ms before reporting, so that the violation event has been delivered and counted.
    const std::string allowed =
        "setTimeout(() => window.__BRIMLY__.core.invoke('report', { blocked: "
        "window.__BLOCKED_RAN__ === true, violations: window.__VIOLATIONS__ }), 200);";
    // Has to stand first in the page: its listener must exist before the blocked script is met.
    const std::string counter =
        "window.__VIOLATIONS__=0;document.addEventListener('securitypolicyviolation',"
        "()=>window.__VIOLATIONS__++);";
    // The middle script is the one without a hash. A hash covers the exact text between the tags,
    // so page and policy are built from the same strings; an added space or line break would block
    // the allowed scripts too.
    pages["localhost/index.html"] = {
        "<!doctype html><script>" + counter +
            "</script><script>window.__BLOCKED_RAN__=true;</script><script>" + allowed +
            "</script>",
        "text/html",
        "default-src 'self'; script-src 'self' " + sha256_source(counter) + " " +
            sha256_source(allowed)};
    open("policy", "brimly://localhost/index.html");
    json r = wait_for_report();
    // The flag is never set when the script is blocked, and undefined === true gives false.
    EXPECT_EQ(r["blocked"], false);
    EXPECT_GE(r["violations"].get<int>(), 1);
}

TEST_F(WebviewChannelTest, RefusedNavigationKeepsThePage) {
    // The page tries to leave after 50 ms and reports after 600 ms. Had the navigation gone
    // through, this document and its second timer would be gone and no report would come.
    pages["localhost/index.html"] = {R"(<!doctype html><script>
setTimeout(() => { location.href = 'brimly://localhost/forbidden.html'; }, 50);
setTimeout(() => __BRIMLY__.core.invoke('report', { still: location.pathname }), 600);
</script>)"};
    // The target exists, so staying on the page cannot be put down to a missing document.
    pages["localhost/forbidden.html"] = {"<!doctype html>forbidden"};
    // Built here and not through open(), which has no way to pass a navigation handler.
    WebviewWindowConfig config;
    config.label = "navigation";
    config.url = "brimly://localhost/index.html";
    config.init_scripts = {{scripts::CORE}};
    // True lets the URL load. The page's own address passes, and only the second one is refused.
    config.on_navigation = [](const std::string& url) {
        return url.find("forbidden") == std::string::npos;
    };
    WebviewWindowEvents events;
    events.ipc = [this](IpcRawCall call, std::unique_ptr<IpcReply> reply) {
        answer(std::move(call), *reply);
    };
    window =
        std::move(*WebviewWindow::create(loop(), context(), std::move(config), std::move(events)));
    json r = wait_for_report();
    EXPECT_EQ(r["still"], "/index.html");
    // The window must not have taken over the refused address either.
    EXPECT_EQ(window->url(), "brimly://localhost/index.html");
}

}  // namespace
}  // namespace framework::gtk::testing
