#pragma once

// A private web context with the local-content scheme served from an
// in-memory page table, and a way to run the main loop until a condition
// holds or a time limit passes.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "gtk/main_loop.hpp"
#include "gtk/scheme_server.hpp"
#include "gtk/webview_window.hpp"

namespace framework::gtk::testing {

struct TestPage {
    std::string body;
    std::string content_type = "text/html";
    std::string csp;  // empty: no policy header
};

class GtkFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite();

    void SetUp() override;
    void TearDown() override;

    // Keyed by "host/path", e.g. "localhost/index.html".
    std::map<std::string, TestPage> pages;
    std::vector<SchemeRequest> requests;

    static WebKitWebContext* context();
    static MainLoop& loop();

    // Runs the loop until `done` is true; false after `limit`.
    bool run_until(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));

  private:
    static std::expected<SchemeResponse, std::string> serve(const SchemeRequest& request);
    static std::mutex s_mutex;
    static GtkFixture* s_current;
};

}  // namespace framework::gtk::testing
