/*
 * Reads the output of a login shell on a detached thread and hands it to a waiting thread through
 * a channel that holds one value. The job owns the pipe and shares the channel, so a waiter that
 * gives up at its deadline can drop its end while the reader is still running. The reader finishes
 * by sending a string or, after an exception, by closing the channel, and either one wakes the
 * waiter.
 */
#include "agent_server/env_capture_reader.hpp"

#include <fmt/format.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "agent_server/login_shell_env.hpp"
#include "util/utf8.hpp"

namespace shell {

void OneSlotChannel::send(std::string value) {
    {
        std::lock_guard lock(m_mutex);
        // The first value stays; later ones, and any sent after closing, are dropped.
        if (m_value || m_closed) {
            return;
        }
        m_value = std::move(value);
    }
    m_changed.notify_all();
}

void OneSlotChannel::close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}

std::optional<std::string> OneSlotChannel::receive_until(
    std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    // The condition is tested before sleeping too, so a value sent before the wait began is not
    // missed.
    m_changed.wait_until(lock, deadline, [this] { return m_value.has_value() || m_closed; });
    return std::move(m_value);
}

namespace {

struct ReaderJob {
    util::UniqueFd pipe;
    std::shared_ptr<OneSlotChannel> channel;
};

bool is_end_marker_line(std::string_view line) {
    if (!line.starts_with(ENV_END_MARKER)) {
        return false;
    }
    // Whitespace after the marker is accepted, as with the carriage return of a "\r\n" line end;
    // any other trailing text makes it an ordinary line.
    const std::string_view rest = line.substr(ENV_END_MARKER.size());
    return util::is_valid_utf8(rest) && util::trim_unicode_whitespace_end(rest).empty();
}

// Reads up to and including the end marker's line, or to end of file: a job
// the profile left in the background may hold the pipe open for good. A read
// error keeps what came before it; more than the limit gives nothing.
std::optional<std::string> read_capture_output(int fd) {
    std::string bytes;
    // Start of the first line not yet checked. It is kept across reads, so a marker split between
    // two reads is matched once its newline arrives.
    std::size_t line_start = 0;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<size_t>(n));
        for (std::size_t end; (end = bytes.find('\n', line_start)) != std::string::npos;) {
            if (is_end_marker_line(std::string_view(bytes).substr(line_start, end - line_start))) {
                bytes.resize(end + 1);
                if (bytes.size() > ENV_CAPTURE_LIMIT) {
                    return std::nullopt;
                }
                return bytes;
            }
            line_start = end + 1;
        }
        // Tested after every read, which bounds the memory used to the limit plus one 8192-byte
        // buffer even if no newline ever comes.
        if (bytes.size() > ENV_CAPTURE_LIMIT) {
            return std::nullopt;
        }
    }
}

void* read_capture(void* opaque) {
    std::unique_ptr<ReaderJob> job(static_cast<ReaderJob*>(opaque));
    try {
        std::optional<std::string> bytes = read_capture_output(job->pipe.get());
        // Unusable output is sent as an empty string, so the waiter wakes now and does not sit out
        // its deadline.
        job->channel->send(bytes && util::is_valid_utf8(*bytes) ? std::move(*bytes)
                                                                : std::string());
    } catch (...) {
        // An exception leaving a thread's start function would end the whole process.
        job->channel->close();
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<OneSlotChannel> start_env_capture_reader(util::UniqueFd pipe) {
    auto channel = std::make_shared<OneSlotChannel>();
    auto job = std::make_unique<ReaderJob>(ReaderJob{std::move(pipe), channel});
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread{};
    const int error = ::pthread_create(&thread, &attributes, read_capture, job.get());
    ::pthread_attr_destroy(&attributes);
    if (error != 0) {
        fmt::print(stderr, "failed to spawn thread\n");
        std::fflush(stderr);
        std::exit(EXIT_FAILURE);
    }
    // The thread deletes the job through its own unique_ptr, so ownership is given up only once
    // the thread exists.
    job.release();
    return channel;
}

}  // namespace shell
