#include "agent_server/env_capture_reader.hpp"

#include <fmt/format.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "util/utf8.hpp"

namespace shell {

void OneSlotChannel::send(std::string value) {
    {
        std::lock_guard lock(m_mutex);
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
    m_changed.wait_until(lock, deadline, [this] { return m_value.has_value() || m_closed; });
    return std::move(m_value);
}

namespace {

struct ReaderJob {
    util::UniqueFd pipe;
    std::shared_ptr<OneSlotChannel> channel;
};

// A read error keeps what came before it.
std::string read_to_end(int fd) {
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return bytes;
        }
    }
}

void* read_capture(void* opaque) {
    std::unique_ptr<ReaderJob> job(static_cast<ReaderJob*>(opaque));
    try {
        std::string bytes = read_to_end(job->pipe.get());
        job->channel->send(util::is_valid_utf8(bytes) ? std::move(bytes) : std::string());
    } catch (...) {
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
    job.release();
    return channel;
}

}  // namespace shell
