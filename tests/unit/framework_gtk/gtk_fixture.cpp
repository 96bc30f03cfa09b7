/*
 * Gives tests one web context and one main loop that live as long as the process, while pages and
 * logged requests belong to the running test. SetUp publishes that test in s_current, serve
 * answers from its page table, and TearDown withdraws it; s_mutex guards the pointer throughout.
 */
#include "gtk_fixture.hpp"

#include <gtk/gtk.h>

namespace framework::gtk::testing {

GtkFixture* GtkFixture::s_current = nullptr;
std::mutex GtkFixture::s_mutex;

void GtkFixture::SetUpTestSuite() {
    // GoogleTest calls this once for each suite built on the fixture, but GTK needs starting once.
    static bool initialised = false;
    if (!initialised) {
        gtk_init(nullptr, nullptr);
        initialised = true;
    }
}

WebKitWebContext* GtkFixture::context() {
    static WebKitWebContext* context = [] {
        WebKitWebContext* created = webkit_web_context_new_ephemeral();
        serve_scheme(created, "brimly", &GtkFixture::serve);
        return created;
    }();
    return context;
}

MainLoop& GtkFixture::loop() {
    static MainLoop loop;
    return loop;
}

void GtkFixture::SetUp() {
    std::lock_guard lock(s_mutex);
    s_current = this;
}

void GtkFixture::TearDown() {
    // Let destroyed windows finish tearing down before the next test.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // Taken only after the loop has drained: serve locks the same mutex, which is not recursive,
    // and may run during those iterations.
    std::lock_guard lock(s_mutex);
    s_current = nullptr;
}

std::expected<SchemeResponse, std::string> GtkFixture::serve(const SchemeRequest& request) {
    std::lock_guard lock(s_mutex);
    if (!s_current)
        return std::unexpected("no test is running");
    s_current->requests.push_back(request);
    std::string key = request.uri.substr(std::string("brimly://").size());
    if (auto query = key.find_first_of("?#"); query != std::string::npos)
        key.resize(query);
    auto page = s_current->pages.find(key);
    if (page == s_current->pages.end())
        return std::unexpected("not found");
    SchemeResponse response;
    response.content_type = page->second.content_type;
    response.body.assign(page->second.body.begin(), page->second.body.end());
    if (!page->second.csp.empty())
        response.headers.emplace_back("Content-Security-Policy", page->second.csp);
    return response;
}

bool GtkFixture::run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    bool timed_out = false;
    guint timer = g_timeout_add(
        static_cast<guint>(limit.count()),
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timed_out);
    while (!done() && !timed_out)
        g_main_context_iteration(nullptr, TRUE);
    // The timer points at a local variable, so it must not outlive this call. Once fired it has
    // already removed itself. If it fires in the same iteration that makes the condition true, the
    // result is still false.
    if (!timed_out)
        g_source_remove(timer);
    return !timed_out;
}

}  // namespace framework::gtk::testing
