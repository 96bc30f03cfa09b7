#pragma once

// An in-memory backend for tests: no display. Windows, webviews, evaluated
// scripts, window requests and the tray are recorded; tests inject a page's
// command call and read its answer.
//
// Thread safety: the *ForTesting members and the record accessors may be
// called from any thread (records are behind a lock). The Backend members
// follow the Backend rules: the main thread is the thread that called run()
// (before run(), the thread that made the backend).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/backend.hpp"
#include "framework/json.hpp"
#include "framework/local_content.hpp"
#include "framework/result.hpp"

namespace framework::fake {

struct FakeWindowRecord {
    BackendWindowConfig config;
    std::string current_url;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool focused = false;
    bool closed = false;
    // Requests in order: "show", "hide", "minimize", "unminimize", "maximize",
    // "unmaximize", "set_focus", "start_move_drag", "close".
    std::vector<std::string> requests;
    std::vector<std::string> evaluated_scripts;
    // Set from the configured inner size (scale 1, at the origin); tests may change it.
    WindowGeometry geometry;
    // Which window of this label the record belongs to (a label can be built again).
    std::uint64_t generation = 0;
};

struct FakeTrayRecord {
    BackendTrayConfig config;
};

// The answer of an injected call: a JSON success value or the error text.
using FakeAnswer = Result<Json>;

class FakeBackend final : public Backend {
  public:
    explicit FakeBackend(std::optional<std::filesystem::path> resource_dir =
                             std::filesystem::path("/fake/resources"));
    ~FakeBackend() override;

    // Backend.
    bool post(Task task) override;
    [[nodiscard]] bool is_main_thread() const override;
    Result<void> initialize(BackendHost& host) override;
    int run(Task on_ready) override;
    void quit(int code) override;
    [[nodiscard]] Result<std::unique_ptr<BackendWindow>> create_window(
        BackendWindowConfig config) override;
    [[nodiscard]] Result<std::unique_ptr<BackendTray>> create_tray(
        BackendTrayConfig config) override;
    [[nodiscard]] std::optional<std::filesystem::path> resource_dir() const override;
    [[nodiscard]] Result<std::vector<MonitorInfo>> monitors() override;

    // The monitors monitors() reports (none at first).
    void set_monitors_for_testing(std::vector<MonitorInfo> monitors);

    // Delivers a page's call on the main thread and waits for its answer.
    // When the window's webview exists the call comes from it; `window_label`
    // empty means a webview that belongs to no window. Fails with
    // "no answer within the time limit" when nothing answers in time.
    FakeAnswer invoke_for_testing(std::string window_label,
                                  std::string origin,
                                  std::string command,
                                  Json payload = Json::object(),
                                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    FakeAnswer invoke_bytes_for_testing(
        std::string window_label,
        std::string origin,
        std::string command,
        Bytes payload,
        std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The same as invoke_for_testing, also telling which thread answered: the
    // main thread for a command that ran there, a runtime pool's for a task.
    struct PlacedAnswer {
        FakeAnswer answer;
        bool on_main_thread = false;
        PoolKind pool = PoolKind::none;
    };
    PlacedAnswer invoke_placed_for_testing(
        std::string window_label,
        std::string origin,
        std::string command,
        Json payload = Json::object(),
        std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // A request on the local scheme, as the webview would make it.
    Result<AssetResponse> serve_for_testing(std::string raw_path);

    // The page of `label` navigates: the navigation handler decides; returns
    // whether the navigation happened (the URL changed, listeners forgotten).
    Result<bool> navigate_for_testing(const std::string& label, const std::string& url);
    // The user closes the window with its close button.
    void close_by_user_for_testing(const std::string& label);
    // The user chooses a tray menu item.
    void choose_menu_item_for_testing(const std::string& item_id);
    void reopen_for_testing();

    // Runs `f` on the main thread and waits (the loop must be running).
    Result<void> run_on_main_for_testing(std::function<void()> f);
    // Blocks until the loop has called on_ready (setup done) or `timeout`.
    bool wait_until_ready_for_testing(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until `predicate` holds on the records, checking after every change.
    bool wait_for_testing(const std::function<bool(const FakeBackend&)>& predicate,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Records (copies). Windows stay recorded after they close (closed = true).
    [[nodiscard]] std::optional<FakeWindowRecord> window_record(const std::string& label) const;
    [[nodiscard]] std::vector<std::string> open_window_labels() const;
    [[nodiscard]] std::vector<std::string> evaluated_scripts(const std::string& label) const;
    [[nodiscard]] std::optional<FakeTrayRecord> tray_record() const;
    [[nodiscard]] std::optional<int> quit_code() const;

    // Makes the next create_window() / create_tray() fail with `message`.
    void fail_next_window_for_testing(std::string message);
    void fail_next_tray_for_testing(std::string message);

  private:
    class Window;
    class Tray;
    friend class Window;
    friend class Tray;

    PlacedAnswer invoke(IpcRequest request, std::chrono::milliseconds timeout);
    void changed() const;

    std::optional<std::filesystem::path> m_resource_dir;
    BackendHost* m_host = nullptr;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Task> m_queue;
    bool m_running = false;
    bool m_ended = false;
    bool m_ready = false;
    std::optional<int> m_quit_code;
    std::thread::id m_main_thread;

    std::map<std::string, FakeWindowRecord> m_windows;
    std::uint64_t m_generations = 0;
    std::optional<FakeTrayRecord> m_tray;
    std::vector<MonitorInfo> m_monitors;
    std::optional<std::string> m_fail_next_window;
    std::optional<std::string> m_fail_next_tray;
};

}  // namespace framework::fake
