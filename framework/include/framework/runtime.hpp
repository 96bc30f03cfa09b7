#pragma once

// The asynchronous runtime: a fixed pool of workers for task commands and a
// separate, growing pool for blocking work; and the way back to the main thread.
//
// Thread safety: every member of Runtime and post_and_wait() may be called from
// any thread. MainThread is implemented by the backend; see there.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/result.hpp"

namespace framework {

using Task = std::move_only_function<void()>;

// The event loop's thread, as workers see it.
class MainThread {
  public:
    virtual ~MainThread() = default;
    // Queues `task` to run once on the main thread; any thread. Returns false
    // (and destroys the task unrun) when the loop has ended. A task that is
    // still queued when the loop ends is destroyed unrun.
    virtual bool post(Task task) = 0;
    // Any thread.
    [[nodiscard]] virtual bool is_main_thread() const = 0;
};

inline constexpr const char* EVENT_LOOP_GONE = "the event loop is not running";

// Runs `f` on the main thread and waits for its result: at once when already
// there (waiting would deadlock), otherwise posted. Fails when the loop ended
// before `f` ran. Never call it from a worker that the main thread waits for.
template <typename F>
auto post_and_wait(MainThread& main, F&& f) -> Result<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    if (main.is_main_thread()) {
        if constexpr (std::is_void_v<R>) {
            f();
            return {};
        } else {
            return f();
        }
    }
    std::promise<R> promise;
    std::future<R> future = promise.get_future();
    bool posted = main.post([&f, promise = std::move(promise)]() mutable {
        if constexpr (std::is_void_v<R>) {
            f();
            promise.set_value();
        } else {
            promise.set_value(f());
        }
    });
    if (!posted)
        return fail(EVENT_LOOP_GONE);
    try {
        if constexpr (std::is_void_v<R>) {
            future.get();
            return {};
        } else {
            return future.get();
        }
    } catch (const std::future_error&) {
        // The task was destroyed unrun: the loop ended first.
        return fail(EVENT_LOOP_GONE);
    }
}

// Which pool of a runtime the calling thread serves, if any.
enum class PoolKind { none, workers, blocking };

class Runtime {
  public:
    // `workers` 0 means one per processor (at least 2). Threads start on first use.
    explicit Runtime(unsigned workers = 0, unsigned max_blocking_threads = 64);
    // Runs what is queued to its end, then joins every thread.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs what is queued to its end and joins every thread; tasks spawned
    // afterwards are dropped unrun. Never call it from a task.
    void shutdown();

    // A task on the worker pool (task commands).
    void spawn(Task task);
    // A task on the blocking pool (recording, downloads, waits).
    void spawn_blocking(Task task);

    // Runs `f` on the blocking pool and waits for its result.
    template <typename F>
    auto run_blocking(F&& f) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        std::packaged_task<R()> job(std::forward<F>(f));
        std::future<R> future = job.get_future();
        spawn_blocking([job = std::move(job)]() mutable { job(); });
        return future.get();
    }

    [[nodiscard]] unsigned worker_count() const { return m_worker_count; }

    // Any thread: whether it is one of some runtime's workers or blocking threads.
    [[nodiscard]] static PoolKind current_pool();

  private:
    struct Pool;
    unsigned m_worker_count;
    std::unique_ptr<Pool> m_workers;
    std::unique_ptr<Pool> m_blocking;
};

}  // namespace framework
