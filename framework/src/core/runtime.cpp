#include "framework/runtime.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace framework {

namespace {

thread_local PoolKind t_current_pool = PoolKind::none;

// A task must not take its pool thread down with it.
void run_guarded(Task& task) {
    try {
        task();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "[framework] a runtime task failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "[framework] a runtime task failed\n");
    }
}

}  // namespace

// A queue served by threads started on demand, up to a limit.
struct Runtime::Pool {
    Pool(PoolKind pool_kind, unsigned limit) : kind(pool_kind), max_threads(limit) {}

    ~Pool() { stop(); }

    // Runs what is queued, then joins every thread; later tasks are dropped.
    void stop() {
        std::vector<std::thread> joining;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            joining.swap(threads);
        }
        wake.notify_all();
        for (std::thread& thread : joining)
            thread.join();
    }

    void push(Task task) {
        std::unique_lock lock(mutex);
        if (stopping) {
            // Dropped outside the lock: its destructor may answer a command.
            lock.unlock();
            return;
        }
        queue.push_back(std::move(task));
        // Start a thread when nobody is idle to take it.
        if (idle < queue.size() && threads.size() < max_threads)
            threads.emplace_back([this] { serve(); });
        lock.unlock();
        wake.notify_one();
    }

    void serve() {
        t_current_pool = kind;
        std::unique_lock lock(mutex);
        while (true) {
            ++idle;
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            --idle;
            if (queue.empty())
                return;  // stopping, and everything queued has run
            Task task = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            run_guarded(task);
            task = nullptr;
            lock.lock();
        }
    }

    const PoolKind kind;
    const unsigned max_threads;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> queue;
    std::vector<std::thread> threads;
    std::size_t idle = 0;
    bool stopping = false;
};

Runtime::Runtime(unsigned workers, unsigned max_blocking_threads)
    : m_worker_count(workers != 0 ? workers : std::max(2U, std::thread::hardware_concurrency())),
      m_workers(std::make_unique<Pool>(PoolKind::workers, m_worker_count)),
      m_blocking(std::make_unique<Pool>(PoolKind::blocking, std::max(1U, max_blocking_threads))) {}

Runtime::~Runtime() {
    shutdown();
}

void Runtime::shutdown() {
    // Workers may still hand work to the blocking pool, so they stop first.
    m_workers->stop();
    m_blocking->stop();
}

PoolKind Runtime::current_pool() {
    return t_current_pool;
}

void Runtime::spawn(Task task) {
    m_workers->push(std::move(task));
}

void Runtime::spawn_blocking(Task task) {
    m_blocking->push(std::move(task));
}

}  // namespace framework
