#pragma once

// Runs a built application on the fake backend in a thread of its own, so a
// test can talk to it like a page would:
//
//   auto app = framework::fake::FakeApp::start(std::move(builder), make_context());
//   ASSERT_TRUE(app);
//   auto answer = (*app)->invoke("main", framework::LOCAL_ORIGIN, "app_version");
//   EXPECT_EQ(*answer, "1.0.6");
//
// The destructor asks the application to exit and joins the loop thread.
//
// Thread safety: use a FakeApp from the test thread; backend() follows
// FakeBackend's rules.

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "framework/app.hpp"
#include "framework/fake/fake_backend.hpp"

namespace framework::fake {

class FakeApp {
  public:
    // Builds the application and runs its loop until ready (setup done). Fails
    // with the build's error, or with the setup error text.
    static Result<std::unique_ptr<FakeApp>> start(AppBuilder builder,
                                                  AppContext context,
                                                  RunEventHandler handler = {});
    ~FakeApp();

    FakeBackend& backend() { return *m_backend; }
    [[nodiscard]] AppHandle handle() const;

    FakeAnswer invoke(std::string window_label,
                      std::string origin,
                      std::string command,
                      Json payload = Json::object());

    // Asks the application to exit with `code` and waits for the loop to end;
    // returns run's exit code.
    int exit(int code = 0);
    // The run events the handler saw, in order (copies).
    [[nodiscard]] std::vector<RunEvent> run_events() const;

  private:
    FakeApp() = default;

    FakeBackend* m_backend = nullptr;
    std::optional<App> m_app;
    std::thread m_loop;
    std::optional<int> m_exit_code;
    mutable std::mutex m_mutex;
    std::vector<RunEvent> m_events;
};

}  // namespace framework::fake
