#pragma once

// What the display tests of the shell in a real webview share: loopback ports,
// waiting for a condition, the reports the page sends to the test, and the
// driver thread that steps through the page while the main loop runs.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatcher.hpp"
#include "framework/app.hpp"
#include "framework/json.hpp"
#include "test_files.hpp"
#include "util/process.hpp"

namespace page_test {

inline constexpr std::chrono::seconds STEP_LIMIT{20};
// The app's exit codes under run_driven().
inline constexpr int FINISHED = 0;
inline constexpr int FAILED = 2;

// A loopback port that was free a moment ago.
int free_port();
bool accepts_connections(int port);

// A child process serving on a loopback port; ended when dropped.
class ServerProcess {
  public:
    // Starts `request` and waits until `port` accepts connections.
    [[nodiscard]] static std::expected<std::unique_ptr<ServerProcess>, std::string> start(
        const util::SpawnRequest& request,
        int port);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

  private:
    explicit ServerProcess(util::ChildProcess child) : m_child(std::move(child)) {}
    util::ChildProcess m_child;
};

// A test with a throwaway folder that holds the state directory, and a server
// the page talks to on a free loopback port, stopped before the folder goes.
class ServedPageTest : public ::testing::Test {
  protected:
    ServedPageTest();
    void TearDown() override;
    // Starts `request`, which should listen on `m_port`, and waits until it does.
    void serve(const util::SpawnRequest& request);

    test_support::TempDir m_dir;
    int m_port = free_port();
    std::unique_ptr<ServerProcess> m_server;
};

// Polls `condition` until it holds or `limit` passes; answers the last poll.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = STEP_LIMIT);

// The page's reports, as the test's "report" command receives them. Thread-safe.
class Reports {
  public:
    void add(framework::Json report);
    // The first report holding `key`, waiting for it up to `limit`.
    std::optional<framework::Json> wait_for(const std::string& key,
                                            std::chrono::milliseconds limit = STEP_LIMIT);
    // Whether a report gave `key` exactly this value.
    [[nodiscard]] bool has(const std::string& key, const framework::Json& value);

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<framework::Json> m_reports;
};

// The embedded page's app over the GTK backend with the dialog and opener
// plugins, the shell's commands and the test's "report" command, which hands the page's argument to
// `reports`. `setup` opens the windows.
[[nodiscard]] framework::Result<framework::App> build_shell_app(shell::CommandServices services,
                                                                Reports& reports,
                                                                framework::SetupHook setup);

// What went wrong on the driver thread, reported on the test's own thread.
class Failures {
  public:
    // Records `what` unless `ok`; answers `ok`.
    bool check(bool ok, const std::string& what);
    [[nodiscard]] bool empty() const;
    // Adds every recorded failure to the running test.
    void report() const;

  private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_failures;
};

// Runs the app's main loop while `drive` steps through the page on a thread of
// its own; the app exits once `drive` returns, with FAILED when a check failed,
// else FINISHED. Adds the failures to the running test; answers the exit code.
int run_driven(framework::App& app, Failures& failures, const std::function<void()>& drive);

// Runs `step` on the main thread, where GTK lives, and waits for its answer;
// T{} when none comes within STEP_LIMIT.
template <typename T>
T on_main(const framework::AppHandle& app, std::function<T()> step) {
    auto done = std::make_shared<std::promise<T>>();
    auto answer = done->get_future();
    app.post_to_main([done, step = std::move(step)] { done->set_value(step()); });
    return answer.wait_for(STEP_LIMIT) == std::future_status::ready ? answer.get() : T{};
}

// The visible windows transient for the window titled `parent_title`. Main thread only.
std::vector<GtkWindow*> visible_windows_over(std::string_view parent_title);

}  // namespace page_test
