// A window of the framework on the GTK backend, for the side-by-side runs of
// run_bench.py (see there).
//
//   framework_bench_app roundtrip [CALLS] [BIG_CALLS]
//       times the command channel against a bare reply handler in the same
//       webview and prints the figures as one JSON line;
//   framework_bench_app startup LOADED_URL
//       opens the start-up page, which fetches LOADED_URL on DOMContentLoaded,
//       and stays open until it is killed.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "framework/app.hpp"
#include "framework/context.hpp"
#include "framework/page_api.hpp"
#include "gtk/gtk_backend.hpp"
#include "gtk/ipc_channel.hpp"

namespace {

using namespace framework;

const char* ROUNDTRIP_HTML =
    R"(<!doctype html><title>bench</title><script src="/roundtrip.js"></script>)";

// Runs the channel and its floors in blocks that take turns, in an order that
// rotates from block to block, so a slow spell of the machine falls on every
// side alike. Each call's round trip is timed on the native side, as the gap
// between the arrivals of consecutive calls of one block (the page's timer
// has a 1 ms resolution); the page's own totals give the mean as a
// cross-check. The floors: a bare reply handler posted to from the page's
// world, from the channel's own isolated world, and from that world reached
// through a page event and answered with one (the least a page call through
// an isolated world can do). A last side runs copies of the channel's own page
// and bridge scripts against a bare handler that answers as the channel does,
// which splits the channel's cost between its scripts and its native side.
const char* ROUNDTRIP_JS = R"(
(async () => {
  const invoke = window.__BRIMLY__.core.invoke;
  const bare = (message) => window.webkit.messageHandlers.bare.postMessage(message);
  const config = await invoke('bench_ready');
  // Large answers take turns in short blocks too, or the side that runs first
  // would pay for growing the heap on every run.
  const BLOCK = 250;
  const BIG_BLOCK = 10;
  const each = (call) => async (n, block) => { for (let i = 0; i < n; i++) await call(block); };
  const isolated = (kind) => (n, block) => new Promise((resolve) => {
    window.addEventListener('bench:isolated-done', resolve, { once: true });
    window.dispatchEvent(new CustomEvent('bench:isolated', { detail: kind + ':' + n + ':' + block }));
  });
  // One event each way, sent again for every call, as the channel does.
  const crossEvent = new CustomEvent('bench:cross');
  let crossed = null;
  window.addEventListener('bench:crossed', () => crossed());
  const crossing = (kind) => (block) => new Promise((resolve) => {
    crossed = resolve;
    crossEvent.initCustomEvent('bench:cross', false, false, kind + ':' + block);
    window.dispatchEvent(crossEvent);
  });
  const race = async (kind, count, sides, size = BLOCK) => {
    const totals = sides.map(() => 0);
    for (let done = 0, block = 0; done < count; done += size, block++) {
      const n = Math.min(size, count - done);
      for (let k = 0; k < sides.length; k++) {
        const side = (block + k) % sides.length;
        const start = performance.now();
        await sides[side][1](n, block);
        totals[side] += performance.now() - start;
      }
    }
    const out = { kind, calls: count };
    sides.forEach(([name], side) => { out[name + '_page_mean_ms'] = totals[side] / count; });
    return out;
  };
  const scripted = window.__BENCH_SCRIPTS__.core.invoke;
  const noop = (tag) => [
    ['scripts', each((b) => scripted((tag || 'noop') + '_scripts', { block: b }))],
    ['channel', each((b) => invoke('noop', tag ? { block: b, [tag]: true } : { block: b }))],
    ['bare', each((b) => bare((tag || 'noop') + ':' + b))],
    ['isolated', isolated(tag ? tag + '_isolated' : 'noop_isolated')],
    ['crossing', each(crossing(tag ? tag + '_crossing' : 'noop_crossing'))],
  ];
  await race('warmup', 1000, noop('warmup'));
  const result = { pages: [] };
  result.pages.push(await race('noop', config.calls, noop(null)));
  result.pages.push(await race('big', config.big_calls, [
    ['channel', each(async (b) => { await invoke('big', { block: b }); })],
    ['bare', each(async (b) => { JSON.parse(await bare('big:' + b)); })],
  ], BIG_BLOCK));
  result.pages.push(await race('big_written', config.big_calls, [
    ['channel', each(async (b) => { await invoke('big', { block: b, written: true }); })],
    ['bare', each(async (b) => { JSON.parse(await bare('big_written:' + b)); })],
  ], BIG_BLOCK));
  await invoke('bench_report', result);
})();
)";

const char* STARTUP_HTML = R"(<!doctype html><html><head><title>start-up</title>
<script src="/startup.js"></script></head><body><h1>Start-up</h1></body></html>)";

const char* STARTUP_JS = R"(
document.addEventListener('DOMContentLoaded', () => {
  fetch(window.__LOADED_URL__ || '/loaded', { mode: 'no-cors' }).catch(() => {});
});
)";

class BenchAssets final : public AssetProvider {
  public:
    std::map<std::string, std::string> files;

    std::optional<AssetBytes> get(std::string_view path) const override {
        auto found = files.find(std::string(path));
        if (found == files.end())
            return std::nullopt;
        return AssetBytes(found->second.begin(), found->second.end());
    }
    void iter(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit)
        const override {
        for (const auto& [path, text] : files)
            visit(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    std::vector<CspHashEntry> csp_hashes(std::string_view) const override { return {}; }
};

// About 1 MiB of records, the kind of answer a listing command gives.
Json big_answer() {
    Json rows = Json::array();
    for (int i = 0; rows.dump().size() < 1024 * 1024 - 128; i += 1) {
        for (int j = 0; j < 256; ++j, ++i)
            rows.push_back({{"id", i}, {"name", "item-" + std::to_string(i)}, {"ok", i % 3 == 0}});
    }
    return rows;
}

AppContext bench_context(std::map<std::string, std::string> files) {
    AppContext context;
    context.config.product_name = "Bench";
    context.config.identifier = "org.example.bench";
    context.config.csp.insert("default-src", "'self'");
    context.config.csp.insert("script-src", "'self'");
    context.config.csp.insert("connect-src", "'self' http://127.0.0.1:*");
    context.package.name = "Bench";
    context.package.version = *SemVer::parse("1.0.0");
    auto assets = std::make_unique<BenchAssets>();
    assets->files = std::move(files);
    context.assets = std::move(assets);
    context.global_api_scripts = {core_api_script()};
    return context;
}

// Arrival times of the calls, by kind ("noop", "big"), channel and block.
class Arrivals {
  public:
    void record(const std::string& kind, const std::string& channel, long block) {
        m_times[{kind, channel, block}].push_back(std::chrono::steady_clock::now());
    }

    // Gaps between consecutive arrivals within each block, in milliseconds.
    std::vector<double> round_trips(const std::string& kind, const std::string& channel) const {
        std::vector<double> gaps;
        for (const auto& [key, times] : m_times) {
            if (std::get<0>(key) != kind || std::get<1>(key) != channel)
                continue;
            for (std::size_t i = 1; i < times.size(); ++i)
                gaps.push_back(
                    std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
        }
        std::sort(gaps.begin(), gaps.end());
        return gaps;
    }

  private:
    std::map<std::tuple<std::string, std::string, long>,
             std::vector<std::chrono::steady_clock::time_point>>
        m_times;
};

Json summary(const std::vector<double>& sorted) {
    if (sorted.empty())
        return nullptr;
    double total = 0;
    for (double gap : sorted)
        total += gap;
    return {{"samples", sorted.size()},
            {"median_ms", sorted[sorted.size() / 2]},
            {"p99_ms", sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)]},
            {"mean_ms", total / static_cast<double>(sorted.size())}};
}

struct BareFloor {
    std::string big_text;  // written once
    const Json* big;       // written again for every "big_written" call
    Arrivals* arrivals;
};

// Hands `answer` to the page and lets it go.
void send_answer(WebKitScriptMessageReply* reply, JSCValue* answer) {
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
}

// The floor: a reply handler in the page's own world that answers at once.
// Its message is "<kind>:<block>". "big" answers a text written once;
// "big_written" writes it from the value on every call, as a command must.
gboolean on_bare_message(WebKitUserContentManager*,
                         JSCValue* value,
                         WebKitScriptMessageReply* reply,
                         gpointer data) {
    auto* floor = static_cast<BareFloor*>(data);
    JSCContext* context = jsc_value_get_context(value);
    char* text = jsc_value_to_string(value);
    std::string message = text ? text : "";
    g_free(text);
    std::string kind = message.substr(0, message.find(':'));
    floor->arrivals->record(kind, "bare", std::atol(message.c_str() + kind.size() + 1));
    if (kind == "big")
        send_answer(reply, jsc_value_new_string(context, floor->big_text.c_str()));
    else if (kind == "big_written")
        send_answer(reply, jsc_value_new_string(context, floor->big->dump().c_str()));
    else
        send_answer(reply, jsc_value_new_null(context));
    return TRUE;
}

// The bare handler behind the copies of the channel's scripts. Its message is
// the bridge's ("<origin>\n<top frame>\n{"id":n,"cmd":kind,"payload":{"block":b}}");
// it reads the kind and block as plainly as it can and answers as the channel
// answers a success without a value.
gboolean on_scripted_message(WebKitUserContentManager*,
                             JSCValue* value,
                             WebKitScriptMessageReply* reply,
                             gpointer data) {
    char* text = jsc_value_to_string(value);
    std::string_view message = text ? text : "";
    std::size_t cmd = message.find(R"("cmd":")") + 7;
    std::string kind(message.substr(cmd, message.find('"', cmd) - cmd));
    std::size_t block = message.find(R"("block":)", cmd) + 8;
    static_cast<BareFloor*>(data)->arrivals->record(kind, "bare", std::atol(text + block));
    g_free(text);
    send_answer(reply, jsc_value_new_null(jsc_value_get_context(value)));
    return TRUE;
}

int run_app(AppContext context, InvokeHandler handler, std::vector<std::string> init_scripts) {
    AppBuilder builder;
    builder.invoke_handler(std::move(handler));
    builder.setup([init_scripts](const AppHandle& app) -> Result<void> {
        WindowOptions options;
        options.label = "main";
        options.url = WebviewUrl::app("index.html");
        options.title = "Bench";
        options.inner_size = {1024, 768};
        options.init_scripts = init_scripts;
        auto window = app.build_window(std::move(options));
        if (!window)
            return fail(window.error());
        return {};
    });
    auto app = std::move(builder).build(std::move(context), make_gtk_backend());
    if (!app) {
        std::fprintf(stderr, "%s\n", app.error().c_str());
        return 1;
    }
    return app->run_return({});
}

WebKitWebView* webview_of_first_window() {
    GList* toplevels = gtk_window_list_toplevels();
    WebKitWebView* webview = nullptr;
    for (GList* item = toplevels; item && !webview; item = item->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
        if (child && WEBKIT_IS_WEB_VIEW(child))
            webview = WEBKIT_WEB_VIEW(child);
    }
    g_list_free(toplevels);
    return webview;
}

constexpr const char* ISOLATED_WORLD = "bench";

// Runs in the isolated world: posts a block of calls to its own bare handler,
// or forwards one page event to it and answers with another.
constexpr const char* ISOLATED_FLOOR_JS = R"(
window.addEventListener('bench:isolated', async (event) => {
  const [kind, count, block] = event.detail.split(':');
  for (let i = 0; i < Number(count); i++)
    await window.webkit.messageHandlers.bare.postMessage(kind + ':' + block);
  window.dispatchEvent(new CustomEvent('bench:isolated-done'));
});
const crossed = new CustomEvent('bench:crossed');
window.addEventListener('bench:cross', (event) => {
  window.webkit.messageHandlers.bare.postMessage(event.detail).then(
    () => window.dispatchEvent(crossed));
});
)";

// The channel's script with its event names, globals and handler renamed, so
// the copy runs beside the channel without touching it.
std::string renamed(std::string_view script) {
    constexpr std::pair<const char*, const char*> NAMES[] = {
        {"__brimly:", "bench:scripts-"},
        {"__BRIMLY__", "__BENCH_SCRIPTS__"},
        {"__BRIMLY_INTERNALS__", "__BENCH_SCRIPTS_INTERNALS__"},
        {"messageHandlers.brimly;", "messageHandlers.scripted;"}};
    std::string out(script);
    for (const auto& [from, to] : NAMES) {
        for (std::size_t at = out.find(from); at != std::string::npos;
             at = out.find(from, at + std::strlen(to)))
            out.replace(at, std::strlen(from), to);
    }
    return out;
}

void evaluate(WebKitWebView* webview, const std::string& script, const char* world) {
    webkit_web_view_evaluate_javascript(webview, script.c_str(), -1, world, nullptr, nullptr,
                                        nullptr, nullptr);
}

void install_floors(BareFloor* floor) {
    WebKitWebView* webview = webview_of_first_window();
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(webview);
    for (const char* world : {static_cast<const char*>(nullptr), ISOLATED_WORLD}) {
        webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bare",
                                                                               world);
    }
    g_signal_connect(manager, "script-message-with-reply-received::bare",
                     G_CALLBACK(on_bare_message), floor);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "scripted",
                                                                           ISOLATED_WORLD);
    g_signal_connect(manager, "script-message-with-reply-received::scripted",
                     G_CALLBACK(on_scripted_message), floor);
    evaluate(webview, ISOLATED_FLOOR_JS, ISOLATED_WORLD);
    evaluate(webview, renamed(gtk::ipc_bridge_script()), ISOLATED_WORLD);
    evaluate(webview, renamed(core_api_script()), nullptr);
}

Json compare(const Arrivals& arrivals, const std::string& kind) {
    Json channel = summary(arrivals.round_trips(kind, "channel"));
    Json bare = summary(arrivals.round_trips(kind, "bare"));
    Json out = {{"channel", channel}, {"bare", bare}};
    if (channel.is_object() && bare.is_object()) {
        out["median_ratio"] = channel["median_ms"].get<double>() / bare["median_ms"].get<double>();
        out["p99_ratio"] = channel["p99_ms"].get<double>() / bare["p99_ms"].get<double>();
    }
    return out;
}

int roundtrip(int calls, int big_calls) {
    static Arrivals arrivals;
    const Json big = big_answer();
    static BareFloor floor{big.dump(), &big, &arrivals};
    InvokeHandler handler = [&, calls, big_calls](CommandCall& call) {
        if (call.name == "noop" || call.name == "big") {
            const Json& args = std::get<Json>(call.payload);
            std::string kind = args.contains("warmup")    ? "warmup"
                               : args.contains("written") ? "big_written"
                                                          : call.name;
            arrivals.record(kind, "channel", args.value("block", 0L));
            if (call.name == "noop")
                call.responder.resolve(nullptr);
            else if (kind == "big_written")
                call.responder.resolve(big);
            else
                call.responder.resolve_json(floor.big_text);
            return true;
        }
        if (call.name == "bench_ready") {
            install_floors(&floor);
            call.responder.resolve(Json{{"calls", calls}, {"big_calls", big_calls}});
            return true;
        }
        if (call.name == "bench_report") {
            Json report = {
                {"answer_bytes", floor.big_text.size()},
                {"noop", compare(arrivals, "noop")},
                {"noop_isolated_floor", summary(arrivals.round_trips("noop_isolated", "bare"))},
                {"noop_crossing_floor", summary(arrivals.round_trips("noop_crossing", "bare"))},
                {"noop_scripts_floor", summary(arrivals.round_trips("noop_scripts", "bare"))},
                {"big", compare(arrivals, "big")},
                {"big_written", compare(arrivals, "big_written")},
                {"page", std::get<Json>(call.payload)["pages"]}};
            std::printf("%s\n", report.dump().c_str());
            std::fflush(stdout);
            call.responder.resolve(nullptr);
            call.app.exit(0);
            return true;
        }
        return false;
    };
    return run_app(
        bench_context({{"/index.html", ROUNDTRIP_HTML}, {"/roundtrip.js", ROUNDTRIP_JS}}),
        std::move(handler), {});
}

int startup(const std::string& loaded_url) {
    std::string init = "window.__LOADED_URL__ = " + Json(loaded_url).dump() + ";";
    return run_app(bench_context({{"/index.html", STARTUP_HTML}, {"/startup.js", STARTUP_JS}}),
                   [](CommandCall&) { return false; }, {init});
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "roundtrip")
        return roundtrip(argc > 2 ? std::stoi(argv[2]) : 10000,
                         argc > 3 ? std::stoi(argv[3]) : 1000);
    if (mode == "startup" && argc > 2)
        return startup(argv[2]);
    std::fprintf(stderr, "usage: %s roundtrip [CALLS] [BIG_CALLS] | startup LOADED_URL\n", argv[0]);
    return 2;
}
