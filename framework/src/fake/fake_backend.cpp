#include "framework/fake/fake_backend.hpp"

#include <future>

namespace framework::fake {

namespace {

constexpr const char* NO_ANSWER = "no answer within the time limit";

Result<Json> parse_answer(ResponseKind kind, const std::string& text) {
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        return fail("the answer is not JSON: " + text);
    if (kind == ResponseKind::success)
        return value;
    return fail(value.is_string() ? value.get<std::string>() : value.dump());
}

}  // namespace

// A recorded window; its state lives in the backend's records.
class FakeBackend::Window final : public BackendWindow {
  public:
    Window(FakeBackend& backend, std::string label, std::uint64_t generation)
        : m_backend(backend), m_label(std::move(label)), m_generation(generation) {}

    ~Window() override {
        update([](FakeWindowRecord& r) {
            if (!r.closed)
                r.requests.push_back("close");
            r.closed = true;
            r.visible = false;
        });
    }

    Result<void> show() override {
        return request("show", [](FakeWindowRecord& r) { r.visible = true; });
    }
    Result<void> hide() override {
        return request("hide", [](FakeWindowRecord& r) { r.visible = false; });
    }
    Result<void> minimize() override {
        return request("minimize", [](FakeWindowRecord& r) { r.minimized = true; });
    }
    Result<void> unminimize() override {
        return request("unminimize", [](FakeWindowRecord& r) { r.minimized = false; });
    }
    Result<void> maximize() override {
        return request("maximize", [](FakeWindowRecord& r) { r.maximized = true; });
    }
    Result<void> unmaximize() override {
        return request("unmaximize", [](FakeWindowRecord& r) { r.maximized = false; });
    }
    Result<void> set_focus() override {
        return request("set_focus", [](FakeWindowRecord& r) { r.focused = true; });
    }
    Result<void> start_move_drag() override {
        return request("start_move_drag", [](FakeWindowRecord&) {});
    }

    Result<bool> is_maximized() override {
        return read<bool>([](const FakeWindowRecord& r) { return r.maximized; });
    }
    Result<bool> is_minimized() override {
        return read<bool>([](const FakeWindowRecord& r) { return r.minimized; });
    }
    Result<bool> is_visible() override {
        return read<bool>([](const FakeWindowRecord& r) { return r.visible; });
    }
    Result<bool> is_focused() override {
        return read<bool>([](const FakeWindowRecord& r) { return r.focused; });
    }
    Result<std::string> title() override {
        return read<std::string>([](const FakeWindowRecord& r) { return r.config.title; });
    }
    Result<std::string> current_url() override {
        return read<std::string>([](const FakeWindowRecord& r) { return r.current_url; });
    }

    Result<void> evaluate_script(const std::string& script) override {
        update([&](FakeWindowRecord& r) { r.evaluated_scripts.push_back(script); });
        return {};
    }

  private:
    // This window's record; null once a newer window of the label replaced it.
    FakeWindowRecord* record() {
        auto found = m_backend.m_windows.find(m_label);
        if (found == m_backend.m_windows.end() || found->second.generation != m_generation)
            return nullptr;
        return &found->second;
    }

    template <typename F>
    void update(F f) {
        {
            std::lock_guard lock(m_backend.m_mutex);
            if (FakeWindowRecord* r = record())
                f(*r);
        }
        m_backend.changed();
    }

    template <typename F>
    Result<void> request(const char* name, F f) {
        update([&](FakeWindowRecord& r) {
            r.requests.push_back(name);
            f(r);
        });
        return {};
    }

    template <typename T, typename F>
    Result<T> read(F f) {
        std::lock_guard lock(m_backend.m_mutex);
        FakeWindowRecord* r = record();
        if (r == nullptr)
            return fail("window not found");
        return f(*r);
    }

    FakeBackend& m_backend;
    std::string m_label;
    std::uint64_t m_generation;
};

class FakeBackend::Tray final : public BackendTray {
  public:
    explicit Tray(FakeBackend& backend) : m_backend(backend) {}
    ~Tray() override {
        std::lock_guard lock(m_backend.m_mutex);
        m_backend.m_tray.reset();
    }

  private:
    FakeBackend& m_backend;
};

FakeBackend::FakeBackend(std::filesystem::path resource_dir)
    : m_resource_dir(std::move(resource_dir)), m_main_thread(std::this_thread::get_id()) {}

FakeBackend::~FakeBackend() = default;

bool FakeBackend::post(Task task) {
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return false;
        m_queue.push_back(std::move(task));
    }
    changed();
    return true;
}

bool FakeBackend::is_main_thread() const {
    std::lock_guard lock(m_mutex);
    return std::this_thread::get_id() == m_main_thread;
}

Result<void> FakeBackend::initialize(BackendHost& host) {
    m_host = &host;
    return {};
}

int FakeBackend::run(Task on_ready) {
    {
        std::lock_guard lock(m_mutex);
        m_main_thread = std::this_thread::get_id();
        m_running = true;
    }
    on_ready();
    {
        // A loop asked to end while getting ready (a failed setup) never counts as ready.
        std::lock_guard lock(m_mutex);
        m_ready = !m_quit_code;
    }
    changed();
    std::unique_lock lock(m_mutex);
    while (!m_quit_code) {
        if (m_queue.empty()) {
            m_changed.wait(lock, [this] { return m_quit_code || !m_queue.empty(); });
            continue;
        }
        Task task = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
    m_running = false;
    m_ended = true;
    std::deque<Task> dropped;
    dropped.swap(m_queue);
    const int code = *m_quit_code;
    lock.unlock();
    dropped.clear();  // destroyed unrun, so waiters learn the loop is gone
    changed();
    return code;
}

void FakeBackend::quit(int code) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_quit_code)
            m_quit_code = code;
    }
    changed();
}

Result<std::unique_ptr<BackendWindow>> FakeBackend::create_window(BackendWindowConfig config) {
    std::string label = config.label;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_fail_next_window) {
            std::string message = std::move(*m_fail_next_window);
            m_fail_next_window.reset();
            return fail(std::move(message));
        }
        FakeWindowRecord record;
        record.current_url = config.url;
        record.visible = config.visible;
        record.config = std::move(config);
        record.generation = generation = ++m_generations;
        m_windows.insert_or_assign(label, std::move(record));
    }
    changed();
    return std::make_unique<Window>(*this, std::move(label), generation);
}

Result<std::unique_ptr<BackendTray>> FakeBackend::create_tray(BackendTrayConfig config) {
    {
        std::lock_guard lock(m_mutex);
        if (m_fail_next_tray) {
            std::string message = std::move(*m_fail_next_tray);
            m_fail_next_tray.reset();
            return fail(std::move(message));
        }
        m_tray = FakeTrayRecord{std::move(config)};
    }
    changed();
    return std::make_unique<Tray>(*this);
}

std::filesystem::path FakeBackend::resource_dir() const {
    return m_resource_dir;
}

FakeAnswer FakeBackend::invoke(IpcRequest request, std::chrono::milliseconds timeout) {
    auto promise = std::make_shared<std::promise<FakeAnswer>>();
    std::future<FakeAnswer> future = promise->get_future();
    Responder responder([promise](ResponseKind kind, std::string json) {
        promise->set_value(parse_answer(kind, json));
    });
    // The task owns the only responder, so a call nobody answers rejects when it is dropped.
    const bool posted =
        post([this, request = std::move(request), responder = std::move(responder)]() mutable {
            m_host->handle_ipc(std::move(request), std::move(responder));
        });
    if (!posted)
        return fail(EVENT_LOOP_GONE);
    if (future.wait_for(timeout) != std::future_status::ready)
        return fail(NO_ANSWER);
    return future.get();
}

FakeAnswer FakeBackend::invoke_for_testing(std::string window_label,
                                           std::string origin,
                                           std::string command,
                                           Json payload,
                                           std::chrono::milliseconds timeout) {
    IpcRequest request;
    request.command = std::move(command);
    request.payload = std::move(payload);
    request.webview_label = window_label.empty() ? std::string("detached") : window_label;
    if (!window_label.empty())
        request.window_label = std::move(window_label);
    request.origin = std::move(origin);
    return invoke(std::move(request), timeout);
}

FakeAnswer FakeBackend::invoke_bytes_for_testing(std::string window_label,
                                                 std::string origin,
                                                 std::string command,
                                                 Bytes payload,
                                                 std::chrono::milliseconds timeout) {
    IpcRequest request;
    request.command = std::move(command);
    request.payload = std::move(payload);
    request.webview_label = window_label.empty() ? std::string("detached") : window_label;
    if (!window_label.empty())
        request.window_label = std::move(window_label);
    request.origin = std::move(origin);
    return invoke(std::move(request), timeout);
}

Result<AssetResponse> FakeBackend::serve_for_testing(std::string raw_path) {
    return m_host->serve_local(raw_path);
}

Result<bool> FakeBackend::navigate_for_testing(const std::string& label, const std::string& url) {
    Result<bool> outcome = fail("window not found");
    auto ran = run_on_main_for_testing([&] {
        NavigationHandler handler;
        {
            std::lock_guard lock(m_mutex);
            auto found = m_windows.find(label);
            if (found == m_windows.end() || found->second.closed)
                return;
            handler = found->second.config.on_navigation;
        }
        const bool allowed = !handler || handler(url);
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

void FakeBackend::close_by_user_for_testing(const std::string& label) {
    (void)run_on_main_for_testing([&] {
        {
            std::lock_guard lock(m_mutex);
            auto found = m_windows.find(label);
            if (found == m_windows.end() || found->second.closed)
                return;
            found->second.closed = true;
            found->second.visible = false;
        }
        m_host->window_destroyed(label);
    });
    changed();
}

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

Result<void> FakeBackend::run_on_main_for_testing(std::function<void()> f) {
    return post_and_wait(*this, f);
}

bool FakeBackend::wait_until_ready_for_testing(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_ready || m_ended; }) && m_ready;
}

bool FakeBackend::wait_for_testing(const std::function<bool(const FakeBackend&)>& predicate,
                                   std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(m_mutex);
    while (true) {
        lock.unlock();
        if (predicate(*this))
            return true;
        lock.lock();
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout) {
            lock.unlock();
            return predicate(*this);
        }
    }
}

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

void FakeBackend::fail_next_window_for_testing(std::string message) {
    std::lock_guard lock(m_mutex);
    m_fail_next_window = std::move(message);
}

void FakeBackend::fail_next_tray_for_testing(std::string message) {
    std::lock_guard lock(m_mutex);
    m_fail_next_tray = std::move(message);
}

void FakeBackend::changed() const {
    m_changed.notify_all();
}

}  // namespace framework::fake
