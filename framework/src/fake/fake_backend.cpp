/*
 * Stands in for a native windowing backend by keeping windows and the tray as in-memory records
 * behind one mutex. run() makes its calling thread the main thread, signals readiness and then
 * executes posted tasks in order until quit() has set a code. Window and tray objects edit their
 * records and note requests instead of touching a screen. changed() wakes both the loop and the
 * waits used by tests. initialize() has to supply the host before anything reports back to it.
 */
#include "framework/fake/fake_backend.hpp"

namespace framework::fake {

// A recorded window; its state lives in the backend's records.
class FakeBackend::Window final : public BackendWindow {
  public:
    // The generation ties this object to one record, so an old object cannot alter a newer window
    // that reuses its label.
    Window(FakeBackend& backend, std::string label, std::uint64_t generation)
        : m_backend(backend), m_label(std::move(label)), m_generation(generation) {}

    // Like a native window, reports its own end to the host as it goes.
    ~Window() override {
        bool closed_by_user = false;
        // A window the user already closed keeps its request list as it was; otherwise the
        // program's own "close" is added. The record itself stays, so tests can inspect it
        // afterwards.
        update([&](FakeWindowRecord& r) {
            closed_by_user = r.closed;
            if (!r.closed)
                r.requests.push_back("close");
            r.closed = true;
            r.visible = false;
        });
        // close_by_user_for_testing() reports the end itself, so a second report is skipped here.
        // The call is made after update() has released the mutex, since the host may call back
        // into the backend.
        if (!closed_by_user && m_backend.m_host)
            m_backend.m_host->window_destroyed(m_label);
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
    // There is no pointer to follow, so only the request is noted.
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
    Result<WindowGeometry> geometry() override {
        return read<WindowGeometry>([](const FakeWindowRecord& r) { return r.geometry; });
    }
    Result<WindowTraits> traits() override {
        return read<WindowTraits>([](const FakeWindowRecord& r) {
            WindowTraits traits;
            traits.decorated = r.config.decorations == Decorations::native;
            traits.resizable = r.config.resizable;
            // The config has no separate setting read here; being maximizable follows from being
            // resizable.
            traits.maximizable = r.config.resizable;
            return traits;
        });
    }

    // Scripts are stored in call order and never run; evaluated_scripts() returns them.
    Result<void> evaluate_script(const std::string& script) override {
        update([&](FakeWindowRecord& r) { r.evaluated_scripts.push_back(script); });
        return {};
    }

  private:
    // This window's record; null once a newer window of the label replaced it.
    FakeWindowRecord* record() {
        // Callers must hold m_mutex, and the pointer is only good while they do. For example, if
        // label "main" is created as generation 1 and again as 2, the first object finds 2 here
        // and gets null.
        auto found = m_backend.m_windows.find(m_label);
        if (found == m_backend.m_windows.end() || found->second.generation != m_generation)
            return nullptr;
        return &found->second;
    }

    // Applies `f` under the lock, or skips it when the record is no longer this window's. `f` must
    // not call anything that locks the backend again, as the mutex is not recursive.
    template <typename F>
    void update(F f) {
        {
            std::lock_guard lock(m_backend.m_mutex);
            if (FakeWindowRecord* r = record())
                f(*r);
        }
        m_backend.changed();
    }

    // Notes the name and changes the state in one locked step, so a test never sees one without
    // the other. It reports success even if the record was replaced; only read() fails then.
    template <typename F>
    Result<void> request(const char* name, F f) {
        update([&](FakeWindowRecord& r) {
            r.requests.push_back(name);
            f(r);
        });
        return {};
    }

    // Returns by value, as the record may change once the lock is gone.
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

// Edits the backend's single tray record and clears it on destruction, after which tray_record()
// is empty.
class FakeBackend::Tray final : public BackendTray {
  public:
    explicit Tray(FakeBackend& backend) : m_backend(backend) {}
    ~Tray() override {
        std::lock_guard lock(m_backend.m_mutex);
        m_backend.m_tray.reset();
    }

    Result<void> set_tooltip(const std::string& tooltip) override {
        return update([&](FakeTrayRecord& r) { r.config.tooltip = tooltip; });
    }
    Result<void> set_menu(std::optional<Menu> menu) override {
        return update([&](FakeTrayRecord& r) { r.config.menu = std::move(menu); });
    }

  private:
    // Without a tray record the change is skipped, yet the call still succeeds.
    template <typename F>
    Result<void> update(F f) {
        {
            std::lock_guard lock(m_backend.m_mutex);
            if (m_backend.m_tray)
                f(*m_backend.m_tray);
        }
        m_backend.changed();
        return {};
    }

    FakeBackend& m_backend;
};

Result<std::vector<MonitorInfo>> FakeBackend::monitors() {
    std::lock_guard lock(m_mutex);
    return m_monitors;
}

void FakeBackend::set_monitors_for_testing(std::vector<MonitorInfo> monitors) {
    std::lock_guard lock(m_mutex);
    m_monitors = std::move(monitors);
}

// The constructing thread counts as the main thread until run() takes over that role.
FakeBackend::FakeBackend(std::optional<std::filesystem::path> resource_dir)
    : m_resource_dir(std::move(resource_dir)), m_main_thread(std::this_thread::get_id()) {}

FakeBackend::~FakeBackend() = default;

// Accepts tasks even before run() starts; they wait in the queue. After the loop has ended it
// returns false and the task is never run.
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

// Only the pointer is kept, so the host has to outlive its use by the backend and its windows.
Result<void> FakeBackend::initialize(BackendHost& host) {
    m_host = &host;
    return {};
}

// Blocks until a quit code is set. The code is checked before each task, so a task that calls
// quit() is the last to run and the remaining ones are dropped.
int FakeBackend::run(Task on_ready) {
    {
        std::lock_guard lock(m_mutex);
        m_main_thread = std::this_thread::get_id();
        m_running = true;
    }
    // Runs without the lock, since setup may create windows or post tasks, which lock the mutex
    // themselves.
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
            // Waits for a quit code as well as for work, or an idle loop could not be ended.
            m_changed.wait(lock, [this] { return m_quit_code || !m_queue.empty(); });
            continue;
        }
        Task task = std::move(m_queue.front());
        m_queue.pop_front();
        // Released while the task runs, so that it can post, quit or change windows.
        lock.unlock();
        task();
        // Destroys the captures while still unlocked, as their destructors may call back into the
        // backend.
        task = nullptr;
        lock.lock();
    }
    m_running = false;
    // Set under the same lock that empties the queue: a concurrent post() either gets in before
    // the swap and is dropped below, or is refused. No task can be left behind in between.
    m_ended = true;
    std::deque<Task> dropped;
    dropped.swap(m_queue);
    const int code = *m_quit_code;
    lock.unlock();
    dropped.clear();  // destroyed unrun, so waiters learn the loop is gone
    // Wakes those waiting for readiness, who also stop waiting once the loop has ended.
    changed();
    return code;
}

void FakeBackend::quit(int code) {
    {
        std::lock_guard lock(m_mutex);
        // The first code wins: quit(3) followed by quit(5) makes run() return 3.
        if (!m_quit_code)
            m_quit_code = code;
    }
    changed();
}

// Makes the record first and then the object that refers to it by label and generation.
Result<std::unique_ptr<BackendWindow>> FakeBackend::create_window(BackendWindowConfig config) {
    // Copied before `config` is moved into the record, as both the map key and the window need it.
    std::string label = config.label;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        // A planned failure is used up by one call, so the next creation succeeds. No record is
        // made and nobody is notified.
        if (m_fail_next_window) {
            std::string message = std::move(*m_fail_next_window);
            m_fail_next_window.reset();
            return fail(std::move(message));
        }
        FakeWindowRecord record;
        record.current_url = config.url;
        record.visible = config.visible;
        record.geometry.inner.size = {static_cast<std::uint32_t>(config.inner_size.width),
                                      static_cast<std::uint32_t>(config.inner_size.height)};
        // There is no frame to account for, so outer and inner geometry start out equal.
        record.geometry.outer = record.geometry.inner;
        record.config = std::move(config);
        record.generation = generation = ++m_generations;
        // Replaces the record of an earlier window with this label, including its requests and
        // scripts.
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
        // There is room for one tray; a new one overwrites the record of the last.
        m_tray = FakeTrayRecord{std::move(config)};
    }
    changed();
    return std::make_unique<Tray>(*this);
}

std::optional<std::filesystem::path> FakeBackend::resource_dir() const {
    return m_resource_dir;
}

// Called without the lock, so woken threads can take it at once. It wakes all waiters because the
// loop and tests wait on the same condition variable for different things.
void FakeBackend::changed() const {
    m_changed.notify_all();
}

}  // namespace framework::fake
