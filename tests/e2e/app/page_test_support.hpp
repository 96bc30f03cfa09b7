#pragma once

// What the display tests of the shell in a real webview share: loopback ports,
// waiting for a condition, and the reports the page sends to the test.

#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dispatcher.hpp"
#include "framework/app.hpp"
#include "framework/json.hpp"
#include "util/process.hpp"

namespace page_test {

inline constexpr std::chrono::seconds STEP_LIMIT{20};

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

}  // namespace page_test
