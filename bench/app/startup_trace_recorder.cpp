// The start-up trace points of the benchmark build of the application: each
// phase's end is written once to standard error as
//   startup-trace <epoch microseconds> <phase>
// and the main page reports its own phases to the agent server once the
// session view has painted (startup_and_memory.py reads both).

#include <time.h>

#include <cstdio>
#include <set>
#include <string>

#include "framework/startup_trace.hpp"

namespace framework::startup_trace {

namespace {

long long epoch_us() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// Times on the page's wall clock (performance.timeOrigin + ms), so they line
// up with the native marks. The report is a plain no-cors GET, so it needs no
// token; the agent server's record keeps its query.
constexpr std::string_view PAGE_SCRIPT = R"JS((() => {
  const api = window.__HELPMATE_HTTP__;
  if (!api) return;
  const origin = performance.timeOrigin;
  const at = (ms) => (typeof ms === 'number' && ms > 0 ? origin + ms : null);
  const now = () => origin + performance.now();
  const seen = {};
  const report = () => {
    seen.session_view_painted = now();
    const nav = performance.getEntriesByType('navigation')[0] || {};
    const resources = performance.getEntriesByType('resource');
    const named = (pattern) => resources.find((e) => pattern.test(e.name));
    const agent = resources.filter((e) => e.name.startsWith(api) && !e.name.includes('__startup_trace'));
    const paints = Object.fromEntries(performance.getEntriesByType('paint').map((e) => [e.name, at(e.startTime)]));
    const bundle = named(/\/assets\/index-[^/]*\.js$/);
    const styles = named(/\/assets\/index-[^/]*\.css$/);
    const figures = {
      navigation_start: origin,
      document_response_end: at(nav.responseEnd),
      dom_interactive: at(nav.domInteractive),
      main_bundle_requested: bundle ? at(bundle.startTime) : null,
      main_bundle_loaded: bundle ? at(bundle.responseEnd) : null,
      styles_loaded: styles ? at(styles.responseEnd) : null,
      dom_content_loaded: at(nav.domContentLoadedEventStart),
      load_event: at(nav.loadEventStart),
      first_agent_request: agent.length ? at(Math.min(...agent.map((e) => e.startTime))) : null,
      first_paint: paints['first-paint'] ?? null,
      first_contentful_paint: paints['first-contentful-paint'] ?? null,
      ...seen,
    };
    const loads = resources.map((e) => [e.name.replace(/^.*\//, ''), Math.round(e.startTime), Math.round(e.responseEnd)]);
    fetch(api + '/__startup_trace?figures=' + encodeURIComponent(JSON.stringify(figures)) +
          '&resources=' + encodeURIComponent(JSON.stringify(loads)), { mode: 'no-cors' }).catch(() => {});
  };
  // Once the main bundle's modules have run, its entry marks <html> with the platform;
  // its first render fills #root.
  const watch = new MutationObserver((changes) => {
    for (const change of changes) {
      if (change.type === 'attributes' && change.attributeName === 'data-platform')
        seen.bundle_evaluated ??= now();
      if (change.type === 'childList' && change.target.id === 'root')
        seen.first_render ??= now();
    }
    if (!document.querySelector('[data-testid="conversation"]')) return;
    watch.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(report));
  });
  watch.observe(document, { childList: true, subtree: true, attributes: true });
})();)JS";

}  // namespace

void mark(std::string_view phase) noexcept {
    static std::set<std::string, std::less<>> seen;
    try {
        if (!seen.emplace(phase).second)
            return;
    } catch (...) {
        return;
    }
    std::fprintf(stderr, "startup-trace %lld %.*s\n", epoch_us(), static_cast<int>(phase.size()),
                 phase.data());
}

std::string_view page_script() noexcept {
    return PAGE_SCRIPT;
}

}  // namespace framework::startup_trace
