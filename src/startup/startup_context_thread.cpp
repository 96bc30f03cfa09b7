/*
 * Runs a callable on a POSIX thread with a chosen stack size, which std::thread cannot set, and
 * reports how it ended. The job record lives on the caller's stack, and joining before return
 * keeps it valid for the thread.
 */
#include "startup/startup_context_thread.hpp"

#include <pthread.h>

#include "util/fd.hpp"

namespace shell {
namespace {

struct ThreadJob {
    std::function<void()> body;
    bool ended_normally = false;
};

void* run_job(void* opaque) {
    auto* job = static_cast<ThreadJob*>(opaque);
    ::pthread_setname_np(::pthread_self(), CONTEXT_THREAD_NAME);
    // An exception leaving a thread's start routine would terminate the process, so it is turned
    // into the flag here.
    try {
        job->body();
        job->ended_normally = true;
    } catch (...) {
        job->ended_normally = false;
    }
    return nullptr;
}

}  // namespace

std::expected<void, ContextThreadError> run_on_context_thread(std::function<void()> body,
                                                              std::size_t stack_bytes) {
    ThreadJob job{std::move(body)};
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    int error = ::pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread{};
    if (error == 0) {
        error = ::pthread_create(&thread, &attributes, run_job, &job);
    }
    ::pthread_attr_destroy(&attributes);
    // The pthread calls return the error number instead of setting errno, and a refused stack size
    // is reported as SpawnFailed too.
    if (error != 0) {
        return std::unexpected(
            ContextThreadError{ContextThreadError::Kind::SpawnFailed, util::os_error_text(error)});
    }
    ::pthread_join(thread, nullptr);
    // The join makes the thread's write to this flag visible, so no lock is needed.
    if (!job.ended_normally) {
        return std::unexpected(ContextThreadError{ContextThreadError::Kind::EndedAbnormally, {}});
    }
    return {};
}

StartupFailure to_startup_failure(const ContextThreadError& error) {
    if (error.kind == ContextThreadError::Kind::SpawnFailed) {
        return context_thread_spawn_failure(error.description);
    }
    return context_thread_failure();
}

}  // namespace shell
