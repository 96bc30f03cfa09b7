// The test-facing half of the fake backend: injected calls, user actions and
// the records tests read.

#include <future>
#include <mutex>
#include <thread>

#include "framework/fake/fake_backend.hpp"

namespace framework::fake {

namespace {

constexpr const char* NO_ANSWER = "no answer within the time limit";

// Turns an answer's text back into a result. A rejection with the JSON string "denied" gives the
// bare error denied, while one with {"code":3} keeps its JSON text as the error. Text that does
// not parse is an error even for a success, and parsing does not throw.
Result<Json> parse_answer(ResponseKind kind, const std::string& text) {
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        return fail("the answer is not JSON: " + text);
    if (kind == ResponseKind::success)
        return value;
    return fail(value.is_string() ? value.get<std::string>() : value.dump());
}

}  // namespace

// Sends a call through the host as a page would and blocks the calling thread until the answer or
// the time limit. The result also records whether the answer came on the main thread and from
// which runtime pool.
FakeBackend::PlacedAnswer FakeBackend::invoke(IpcRequest request,
                                              std::chrono::milliseconds timeout) {
    // Shared with the responder, so an answer after the time limit still has a promise to fill,
    // though nobody reads it.
    auto promise = std::make_shared<std::promise<PlacedAnswer>>();
    std::future<PlacedAnswer> future = promise->get_future();
    std::thread::id main_thread;
    {
        // Copied under the lock now, because the responder compares against it later without
        // touching the backend.
        std::lock_guard lock(m_mutex);
        main_thread = m_main_thread;
    }
    // A late answer may come after the backend is gone, so it captures no `this`.
    Responder responder([promise, main_thread](ResponseKind kind, std::string json) {
        promise->set_value(PlacedAnswer{parse_answer(kind, json),
                                        std::this_thread::get_id() == main_thread,
                                        Runtime::current_pool()});
    });
    // The task owns the only responder, so a call nobody answers rejects when it is dropped.
    const bool posted =
        post([this, request = std::move(request), responder = std::move(responder)]() mutable {
            m_host->handle_ipc(std::move(request), std::move(responder));
        });
    // The loop takes no more work, so waiting would be pointless.
    if (!posted)
        return {fail(EVENT_LOOP_GONE)};
    if (future.wait_for(timeout) != std::future_status::ready)
        return {fail(NO_ANSWER)};
    return future.get();
}

namespace {

// A call from the page of `window_label`'s webview; no label: a webview of no window.
IpcRequest page_request(std::string window_label,
                        std::string origin,
                        std::string command,
                        Payload payload) {
    IpcRequest request;
    request.command = std::move(command);
    request.payload = std::move(payload);
    // Copied here because the label is moved into window_label just below. "main" fills both
    // fields; with no label the webview is "detached" and window_label stays unset.
    request.webview_label = window_label.empty() ? std::string("detached") : window_label;
    if (!window_label.empty())
        request.window_label = std::move(window_label);
    request.origin = std::move(origin);
    return request;
}

}  // namespace

FakeAnswer FakeBackend::invoke_for_testing(std::string window_label,
                                           std::string origin,
                                           std::string command,
                                           Json payload,
                                           std::chrono::milliseconds timeout) {
    return invoke(page_request(std::move(window_label), std::move(origin), std::move(command),
                               std::move(payload)),
                  timeout)
        .answer;
}

FakeBackend::PlacedAnswer FakeBackend::invoke_placed_for_testing(
    std::string window_label,
    std::string origin,
    std::string command,
    Json payload,
    std::chrono::milliseconds timeout) {
    return invoke(page_request(std::move(window_label), std::move(origin), std::move(command),
                               std::move(payload)),
                  timeout);
}

FakeAnswer FakeBackend::invoke_bytes_for_testing(std::string window_label,
                                                 std::string origin,
                                                 std::string command,
                                                 Bytes payload,
                                                 std::chrono::milliseconds timeout) {
    return invoke(page_request(std::move(window_label), std::move(origin), std::move(command),
                               std::move(payload)),
                  timeout)
        .answer;
}

// Runs on the calling thread instead of being posted, which serve_local() allows from any thread.
Result<AssetResponse> FakeBackend::serve_for_testing(std::string raw_path) {
    return m_host->serve_local(raw_path);
}

// Has three outcomes: an error when the window is missing, closed or the main thread can't be
// reached, false when the navigation handler refuses, and true when the page loads.
Result<bool> FakeBackend::navigate_for_testing(const std::string& label, const std::string& url) {
    Result<bool> outcome = fail("window not found");
    auto ran = run_on_main_for_testing([&] {
        NavigationHandler handler;
        {
            std::lock_guard lock(m_mutex);
            auto found = m_windows.find(label);
            if (found == m_windows.end() || found->second.closed)
                return;
            // Copied so that it runs with the mutex free; a handler that asks this backend for a
            // record would otherwise lock m_mutex twice.
            handler = found->second.config.on_navigation;
        }
        const bool allowed = !handler || handler(url);
        // A refused navigation keeps the current URL, and the host hears of no page load, so the
        // old page's listeners survive. A window without a handler allows every URL.
        if (allowed) {
            m_host->page_load_started(label);
            std::lock_guard lock(m_mutex);
            m_windows.at(label).current_url = url;
        }
        outcome = allowed;
    });
    if (!ran)
        return fail(std::move(ran.error()));
    changed();
    return outcome;
}

// Acts as the user closing the window, so the host learns of it afterwards instead of asking for
// it. Closing an unknown or already closed window reports nothing.
void FakeBackend::close_by_user_for_testing(const std::string& label) {
    (void)run_on_main_for_testing([&] {
        {
            std::lock_guard lock(m_mutex);
            auto found = m_windows.find(label);
            if (found == m_windows.end() || found->second.closed)
                return;
            // The record is marked and not erased, so tests can still read it through
            // window_record().
            found->second.closed = true;
            found->second.visible = false;
        }
        // Called with the mutex free, because the host reacts by calling back into the backend:
        // AppCore posts the window's destruction.
        m_host->window_destroyed(label);
    });
    changed();
}

// The id is passed on without a look at the menu, so an id that no item has reaches the handler
// too. Without a tray nothing happens.
void FakeBackend::choose_menu_item_for_testing(const std::string& item_id) {
    (void)run_on_main_for_testing([&] {
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard lock(m_mutex);
            if (m_tray)
                handler = m_tray->config.on_menu_item;
        }
        if (handler)
            handler(item_id);
    });
}

void FakeBackend::reopen_for_testing() {
    (void)run_on_main_for_testing([&] { m_host->reopen_requested(); });
}

// Returns after `f` has run, which is why the helpers here can capture their locals by reference.
Result<void> FakeBackend::run_on_main_for_testing(std::function<void()> f) {
    return post_and_wait(*this, f);
}

bool FakeBackend::wait_until_ready_for_testing(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // Waking on m_ended as well spares the full timeout when the loop ends early. A loop that
    // ended without becoming ready gives false; one that was ready first gives true.
    return m_changed.wait_for(lock, timeout, [this] { return m_ready || m_ended; }) && m_ready;
}

bool FakeBackend::wait_for_testing(const std::function<bool(const FakeBackend&)>& predicate,
                                   std::chrono::milliseconds timeout) const {
    // One fixed deadline for all rounds: with 100 ms and a wake-up after 60, the next wait has 40
    // left.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(m_mutex);
    while (true) {
        // The predicate runs unlocked because the accessors it is likely to call, such as
        // window_record(), lock the same non-recursive mutex.
        lock.unlock();
        if (predicate(*this))
            return true;
        lock.lock();
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            lock.unlock();
            // One last look decides the result, so a condition met right at the deadline still
            // counts.
            return predicate(*this);
        }
    }
}

// Returns a copy, which does not follow later changes. Closed windows are still found here, unlike
// in open_window_labels().
std::optional<FakeWindowRecord> FakeBackend::window_record(const std::string& label) const {
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(label);
    if (found == m_windows.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> FakeBackend::open_window_labels() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> labels;
    for (const auto& [label, record] : m_windows)
        if (!record.closed)
            labels.push_back(label);
    return labels;
}

std::vector<std::string> FakeBackend::evaluated_scripts(const std::string& label) const {
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(label);
    // An unknown label and a window that has run no script both give an empty list.
    return found == m_windows.end() ? std::vector<std::string>{} : found->second.evaluated_scripts;
}

std::optional<FakeTrayRecord> FakeBackend::tray_record() const {
    std::lock_guard lock(m_mutex);
    return m_tray;
}

std::optional<int> FakeBackend::quit_code() const {
    std::lock_guard lock(m_mutex);
    return m_quit_code;
}

// Holds a single message: a second call before it is used replaces the first.
void FakeBackend::fail_next_window_for_testing(std::string message) {
    std::lock_guard lock(m_mutex);
    m_fail_next_window = std::move(message);
}

void FakeBackend::fail_next_tray_for_testing(std::string message) {
    std::lock_guard lock(m_mutex);
    m_fail_next_tray = std::move(message);
}

}  // namespace framework::fake
