/*
 * Gives code under test a Platform whose sessions and controllers share a Record with the test.
 * The record outlives the object handed out, so a test can read its flags and invoke the stored
 * completion or delegate even after the owner has dropped the object. Control stays with the test:
 * run_posted drains the queue on the calling thread, and fire_timers runs the timers and then
 * drains the queue as well. The mutex covers the posted queue alone, so everything else belongs on
 * one thread or needs outside ordering.
 */
#pragma once

// An in-memory platform: posted blocks and timers wait until the test runs them,
// windows and sessions only record what was asked of them.

#include <deque>
#include <mutex>
#include <vector>

#include "platform.hpp"

namespace account_auth_native::testing {

class FakeWindow : public Window {
  public:
    void bring_to_front() override { ++times_brought_to_front; }
    int times_brought_to_front = 0;
};

class FakeWebSession : public WebSession {
  public:
    struct Record {
        WebSessionRequest request;
        WebSessionCompletion completion;
        bool started = false;
        bool cancelled = false;
        bool released = false;
    };
    // The start result is fixed here, so changing web_sessions_start later affects only sessions
    // made after the change.
    FakeWebSession(std::shared_ptr<Record> record, bool starts)
        : m_record(std::move(record)), m_starts(starts) {}
    ~FakeWebSession() override { m_record->released = true; }
    bool start() override {
        // Set even when start returns false: the flag means start was called, not that it
        // succeeded.
        m_record->started = true;
        return m_starts;
    }
    // Does not call the completion; a test that wants the cancelled outcome has to invoke
    // record->completion itself.
    void cancel() override { m_record->cancelled = true; }

  private:
    std::shared_ptr<Record> m_record;
    bool m_starts;
};

class FakeAppleController : public AppleAuthorizationController {
  public:
    struct Record {
        AppleIdRequest request;
        // Shared ownership keeps the window alive for as long as the test holds the record.
        std::shared_ptr<Window> anchor;
        AppleAuthorizationDelegate delegate;
        bool performed = false;
        bool cancelled = false;
        bool released = false;
    };
    explicit FakeAppleController(std::shared_ptr<Record> record) : m_record(std::move(record)) {}
    ~FakeAppleController() override { m_record->released = true; }
    void perform_requests() override { m_record->performed = true; }
    void cancel() override { m_record->cancelled = true; }

  private:
    std::shared_ptr<Record> m_record;
};

class FakePlatform : public Platform {
  public:
    struct Timer {
        // Kept for the test to inspect; fire_timers never waits for it.
        std::chrono::milliseconds delay;
        std::function<void()> block;
    };

    void post(std::function<void()> block) override {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(block));
    }
    void post_after(std::chrono::milliseconds delay, std::function<void()> block) override {
        timers.push_back({delay, std::move(block)});
    }
    std::shared_ptr<Window> key_window() override { return key; }
    std::shared_ptr<Window> main_window() override { return main; }
    void activate_application() override { ++activations; }

    std::unique_ptr<WebSession> make_web_session(WebSessionRequest request,
                                                 WebSessionCompletion completion) override {
        auto record = std::make_shared<FakeWebSession::Record>();
        record->request = std::move(request);
        record->completion = std::move(completion);
        // Records are stored in creation order, so web_sessions.back() is the latest session.
        web_sessions.push_back(record);
        return std::make_unique<FakeWebSession>(record, web_sessions_start);
    }
    std::unique_ptr<AppleAuthorizationController> make_apple_authorization(
        AppleIdRequest request,
        std::shared_ptr<Window> anchor,
        AppleAuthorizationDelegate delegate) override {
        auto record = std::make_shared<FakeAppleController::Record>();
        record->request = std::move(request);
        record->anchor = std::move(anchor);
        record->delegate = std::move(delegate);
        apple_controllers.push_back(record);
        return std::make_unique<FakeAppleController>(record);
    }

    // Runs posted blocks, including those they post, until none is left.
    void run_posted() {
        while (true) {
            // Declared outside the locked scope so that it runs after the lock is released. A
            // block may call post, which takes the same non-recursive mutex and would deadlock
            // otherwise.
            std::function<void()> block;
            {
                std::lock_guard lock(m_mutex);
                if (m_posted.empty()) {
                    return;
                }
                block = std::move(m_posted.front());
                m_posted.pop_front();
            }
            block();
        }
    }
    // Lets every armed timer's time pass.
    void fire_timers() {
        // Taking the list first means a timer armed by one of these blocks lands in the emptied
        // member and waits for the next fire_timers call, instead of changing the vector during
        // the loop.
        auto due = std::move(timers);
        timers.clear();
        for (auto& timer : due) {
            timer.block();
        }
        run_posted();
    }

    // Two separate windows, so their counters show which one was brought to front. Resetting a
    // pointer simulates a missing window.
    std::shared_ptr<FakeWindow> key = std::make_shared<FakeWindow>();
    std::shared_ptr<FakeWindow> main = std::make_shared<FakeWindow>();
    int activations = 0;
    bool web_sessions_start = true;
    std::vector<Timer> timers;
    std::vector<std::shared_ptr<FakeWebSession::Record>> web_sessions;
    std::vector<std::shared_ptr<FakeAppleController::Record>> apple_controllers;

  private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_posted;
};

}  // namespace account_auth_native::testing
