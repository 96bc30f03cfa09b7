#include "framework/runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <set>

#include "framework/fake/fake_backend.hpp"

namespace framework {
namespace {

TEST(Runtime, TasksRunOffTheCallingThread) {
    Runtime runtime(2);
    std::promise<std::thread::id> ran_on;
    runtime.spawn([&] { ran_on.set_value(std::this_thread::get_id()); });
    EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
}

TEST(Runtime, DestructorRunsEverythingQueued) {
    std::atomic<int> done{0};
    {
        // The inner block ends the runtime before the counter is read. Its destructor has to
        // finish 200 tasks of both sorts, 400 in all, many of them probably still queued at that
        // point.
        Runtime runtime(2, 4);
        for (int i = 0; i < 200; ++i) {
            runtime.spawn([&] { ++done; });
            runtime.spawn_blocking([&] { ++done; });
        }
    }
    EXPECT_EQ(done.load(), 400);
}

TEST(Runtime, AThrowingTaskDoesNotStopThePool) {
    // With a single worker, the second task can run only if the pool survives the exception of the
    // first.
    Runtime runtime(1);
    runtime.spawn([] { throw std::runtime_error("boom"); });
    std::promise<int> after;
    runtime.spawn([&] { after.set_value(1); });
    EXPECT_EQ(after.get_future().get(), 1);
}

TEST(Runtime, TasksAfterShutdownAreDroppedUnrun) {
    Runtime runtime(2);
    std::atomic<int> ran{0};
    runtime.spawn([&] { ++ran; });
    runtime.shutdown();
    EXPECT_EQ(ran.load(), 1);
    // Once the pointer is moved into the task, the task is its sole owner. The weak pointer
    // therefore expires as soon as the task is destroyed, which shows it isn't kept in a queue.
    auto dropped = std::make_shared<int>(0);
    std::weak_ptr<int> watch = dropped;
    runtime.spawn([&, dropped = std::move(dropped)] { ++ran; });
    EXPECT_TRUE(watch.expired()) << "the task was destroyed at once";
    EXPECT_EQ(ran.load(), 1);
}

TEST(Runtime, BlockingPoolGrowsBeyondTheWorkers) {
    // Eight blocking tasks that only finish together: a pool of two would hang.
    Runtime runtime(2, 16);
    std::latch all_started(8);
    std::atomic<int> done{0};
    for (int i = 0; i < 8; ++i) {
        runtime.spawn_blocking([&] {
            all_started.arrive_and_wait();
            ++done;
        });
    }
    // Waiting doesn't count as an arrival, so all eight have to come from the blocking tasks.
    all_started.wait();
    EXPECT_EQ(runtime.run_blocking([] { return 42; }), 42);
}

TEST(Runtime, WorkerCanWaitOnTheBlockingPool) {
    // The one worker is held up waiting for the answer, so the inner function must run on a thread
    // outside the workers or neither would finish.
    Runtime runtime(1);
    std::promise<int> answer;
    runtime.spawn([&] { answer.set_value(runtime.run_blocking([] { return 7; })); });
    EXPECT_EQ(answer.get_future().get(), 7);
}

TEST(PostAndWait, RunsOnTheLoopThreadAndFailsOnceItEnded) {
    class NoHost final : public BackendHost {
        void handle_ipc(IpcRequest, Responder) override {}
        Result<AssetResponse> serve_local(std::string_view) override { return fail("none"); }
        void page_load_started(std::string_view) override {}
        void window_destroyed(std::string_view) override {}
        void reopen_requested() override {}
        void quit_requested() override {}
    } host;
    fake::FakeBackend backend;
    ASSERT_TRUE(backend.initialize(host));
    std::thread::id loop_thread;
    std::thread loop([&] {
        loop_thread = std::this_thread::get_id();
        backend.run([] {});
    });
    ASSERT_TRUE(backend.wait_until_ready_for_testing());

    auto on_loop = post_and_wait(backend, [] { return std::this_thread::get_id(); });
    ASSERT_TRUE(on_loop);
    EXPECT_NE(*on_loop, std::this_thread::get_id());

    backend.quit(0);
    loop.join();
    EXPECT_EQ(*on_loop, loop_thread);
    auto after = post_and_wait(backend, [] { return 1; });
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error(), EVENT_LOOP_GONE);
}

}  // namespace
}  // namespace framework
