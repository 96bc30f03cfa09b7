/*
 * Runs a real app against a local server and lets a test step through its page from a second
 * thread. run_driven() keeps the main loop on the calling thread while the driver evaluates
 * scripts; the page answers through the "report" command, which build_shell_app() intercepts and
 * stores in Reports, where the driver waits. Reports and Failures are shared between the two
 * threads, so each guards its list with a mutex. Servers are polled until they accept a
 * connection, and failed checks reach the test once the driver has been joined.
 */
#include "page_test_support.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "gtk/gtk_backend.hpp"
#include "plugins/dialog/dialog_plugin.hpp"
#include "plugins/dialog/gtk_dialogs.hpp"
#include "plugins/opener/opener_plugin.hpp"

namespace page_test {

int free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialising leaves the port at 0, which asks the kernel to pick a free one;
    // getsockname() then reads back the choice. Closing the socket gives the port up again so that
    // a server can bind it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool accepts_connections(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// m_dir is a member, so it exists before this body runs, and the variable is set before SetUp() or
// any app start that may read it.
ServedPageTest::ServedPageTest() {
    ::setenv("HELPMATE_STATE_DIR", (m_dir.path() / "state").c_str(), 1);
}

void ServedPageTest::TearDown() {
    m_server.reset();
}

void ServedPageTest::serve(const util::SpawnRequest& request) {
    auto server = ServerProcess::start(request, m_port);
    // A fatal assertion leaves just this function, so code after a call to serve() in SetUp()
    // still runs; the test body is then skipped.
    ASSERT_TRUE(server) << server.error();
    m_server = std::move(*server);
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last poll catches a condition that came true during the final sleep, and gives a zero
    // limit one try. A slow condition can overrun the limit, since the clock is read between
    // polls.
    return condition();
}

std::expected<std::unique_ptr<ServerProcess>, std::string> ServerProcess::start(
    const util::SpawnRequest& request,
    int port) {
    auto child = util::spawn(request);
    if (!child)
        return std::unexpected(child.error());
    // The child gets its owner before the polling starts, so the error return below also kills and
    // reaps it. The constructor is private, which rules out make_unique.
    std::unique_ptr<ServerProcess> server(new ServerProcess(std::move(*child)));
    if (!eventually([&] { return accepts_connections(port); }))
        return std::unexpected(request.program + " does not listen on port " +
                               std::to_string(port));
    return server;
}

ServerProcess::~ServerProcess() {
    util::kill_child(m_child);
    util::reap_child(m_child);
}

void Reports::add(framework::Json report) {
    std::lock_guard lock(m_mutex);
    m_reports.push_back(std::move(report));
    m_changed.notify_all();
}

std::optional<framework::Json> Reports::wait_for(const std::string& key,
                                                 std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    std::optional<framework::Json> found;
    // The predicate is tested before the first sleep, so a report that came in earlier counts too.
    // Reports are never removed: a step that needs a fresh answer must use a key of its own.
    m_changed.wait_for(lock, limit, [&] {
        for (const framework::Json& report : m_reports)
            if (report.is_object() && report.contains(key))
                found = report;
        return found.has_value();
    });
    return found;
}

bool Reports::has(const std::string& key, const framework::Json& value) {
    std::lock_guard lock(m_mutex);
    for (const framework::Json& report : m_reports)
        if (report.is_object() && report.contains(key) && report[key] == value)
            return true;
    return false;
}

framework::Result<framework::App> build_shell_app(shell::CommandServices services,
                                                  Reports& reports,
                                                  framework::SetupHook setup) {
    auto shell_handler = shell::make_invoke_handler(std::move(services));
    framework::AppBuilder builder;
    // The plugins that bring page scripts, as the application registers them.
    builder.plugin(
        std::make_unique<framework::plugins::DialogPlugin>(framework::plugins::make_gtk_dialogs()));
    builder.plugin(std::make_unique<framework::plugins::OpenerPlugin>());
    // The handler holds `reports` by reference, so it must outlive the app. Commands other than
    // "report" go on to the shell's handler, and resolving with null settles the page's await.
    builder.invoke_handler([shell_handler, &reports](framework::CommandCall& call) {
        if (call.name != "report")
            return shell_handler(call);
        reports.add(std::get<framework::Json>(call.payload));
        call.responder.resolve(nullptr);
        return true;
    });
    builder.setup(std::move(setup));
    return std::move(builder).build(context::build_app_context(context::embedded_asset_table()),
                                    framework::make_gtk_backend());
}

bool Failures::check(bool ok, const std::string& what) {
    if (!ok) {
        std::lock_guard lock(m_mutex);
        m_failures.push_back(what);
    }
    return ok;
}

bool Failures::empty() const {
    std::lock_guard lock(m_mutex);
    return m_failures.empty();
}

void Failures::report() const {
    std::lock_guard lock(m_mutex);
    for (const auto& failure : m_failures)
        ADD_FAILURE() << failure;
}

int run_driven(framework::App& app, Failures& failures, const std::function<void()>& drive) {
    framework::AppHandle handle = app.handle();
    // `drive` must not throw, because an exception leaving a thread's function terminates the
    // process.
    std::thread driver([&] {
        drive();
        handle.exit(failures.empty() ? FINISHED : FAILED);
    });
    const int code = app.run_return({});
    // The join comes before report(), so no check can still be adding failures, and the references
    // the driver captured stay valid until it ends.
    driver.join();
    failures.report();
    return code;
}

std::vector<GtkWindow*> visible_windows_over(std::string_view parent_title) {
    std::vector<GtkWindow*> found;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        GtkWindow* parent = gtk_window_get_transient_for(window);
        const char* title = parent ? gtk_window_get_title(parent) : nullptr;
        if (title && parent_title == title && gtk_widget_get_visible(GTK_WIDGET(window)))
            found.push_back(window);
    }
    // The list belongs to the caller but the windows in it do not, so this frees the list cells
    // alone and the returned pointers carry no reference.
    g_list_free(toplevels);
    return found;
}

}  // namespace page_test
