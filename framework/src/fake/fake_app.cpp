/*
 * Runs a whole application on a fake backend, with its event loop on a separate thread so that a
 * test can drive it from its own. start() builds the app, launches the loop and returns once it is
 * ready; exit() asks the loop to end and joins it. Recorded events and the exit code are shared
 * between the two threads under m_mutex.
 */
#include "framework/fake/fake_app.hpp"

namespace framework::fake {

Result<std::unique_ptr<FakeApp>> FakeApp::start(AppBuilder builder,
                                                AppContext context,
                                                RunEventHandler handler) {
    auto backend = std::make_unique<FakeBackend>();
    // Kept because build() takes ownership of the backend; the pointer is used for test calls
    // later.
    FakeBackend* fake = backend.get();
    auto app = std::move(builder).build(std::move(context), std::move(backend));
    if (!app)
        return fail(std::move(app.error()));

    std::unique_ptr<FakeApp> runner(new FakeApp());
    runner->m_backend = fake;
    runner->m_app.emplace(std::move(*app));
    FakeApp* self = runner.get();
    auto recording = [self, handler = std::move(handler)](const AppHandle& app,
                                                          const RunEvent& event) {
        {
            // The lock covers only the recording, so the handler can call run_events() without
            // deadlock.
            std::lock_guard lock(self->m_mutex);
            self->m_events.push_back(event);
        }
        if (handler)
            handler(app, event);
    };
    // A failed setup ends the loop with status 1 before it is ready.
    runner->m_loop = std::thread([self, recording = std::move(recording)]() mutable {
        const int code = self->m_app->run_return(std::move(recording));
        std::lock_guard lock(self->m_mutex);
        self->m_exit_code = code;
    });
    if (!fake->wait_until_ready_for_testing()) {
        // The join comes before the setup error is read, so the loop thread is done with the app
        // by then.
        runner->m_loop.join();
        return fail(runner->m_app->setup_error_for_testing().value_or(
            "the application did not become ready"));
    }
    return runner;
}

FakeApp::~FakeApp() {
    // A joinable thread must not be destroyed, as that would terminate the process.
    if (m_loop.joinable())
        (void)exit(0);
}

AppHandle FakeApp::handle() const {
    return m_app->handle();
}

FakeAnswer FakeApp::invoke(std::string window_label,
                           std::string origin,
                           std::string command,
                           Json payload) {
    return m_backend->invoke_for_testing(std::move(window_label), std::move(origin),
                                         std::move(command), std::move(payload));
}

// Later calls skip the shutdown and return the recorded code, whatever `code` they pass. Must not
// be called from the loop thread, which cannot join itself.
int FakeApp::exit(int code) {
    if (m_loop.joinable()) {
        m_app->handle().exit(code);
        m_loop.join();
    }
    // Taken only after the join: the loop thread needs this mutex to store its exit code.
    std::lock_guard lock(m_mutex);
    return m_exit_code.value_or(code);
}

std::vector<RunEvent> FakeApp::run_events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

}  // namespace framework::fake
