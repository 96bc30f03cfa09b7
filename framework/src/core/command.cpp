/*
 * Delivers at most one answer for a command call through a sink. The answering methods of
 * Responder all end in State::send, where the first answer wins and later ones are dropped. If the
 * State is destroyed unanswered, its destructor sends an error, so the page is not left waiting.
 */
#include "framework/command.hpp"

#include <fmt/format.h>

#include <atomic>
#include <mutex>

namespace framework {

struct Responder::State {
    explicit State(Sink s) : sink(std::move(s)) {}
    ~State() {
        if (!answered.load())
            send(ResponseKind::error, Json(UNANSWERED_TEXT).dump());
    }

    void send(ResponseKind kind, std::string json) {
        // The sink is moved out under the lock but called after the lock is released, so a sink
        // that answers again through the same State does not deadlock.
        Sink taken;
        {
            std::lock_guard lock(mutex);
            if (answered.exchange(true) || !sink)
                return;
            taken = std::move(sink);
        }
        taken(kind, std::move(json));
    }

    std::mutex mutex;
    std::atomic<bool> answered{false};
    Sink sink;
};

Responder::Responder(Sink sink) : m_state(std::make_shared<State>(std::move(sink))) {}

void Responder::resolve(const Json& value) const {
    std::string text;
    // dump throws when a string in the value is not valid UTF-8. The failure then becomes the
    // call's answer.
    try {
        text = value.dump();
    } catch (const Json::exception& error) {
        reject(error.what());
        return;
    }
    m_state->send(ResponseKind::success, std::move(text));
}

void Responder::resolve_json(std::string json) const {
    m_state->send(ResponseKind::success, std::move(json));
}

void Responder::reject(std::string_view message) const {
    // Replace rather than throw: the page must get an answer.
    m_state->send(ResponseKind::error,
                  Json(std::string(message)).dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Responder::respond(const Result<Json>& result) const {
    if (result)
        resolve(*result);
    else
        reject(result.error());
}

bool Responder::answered() const {
    return m_state->answered.load();
}

std::string command_not_found_text(std::string_view command) {
    return fmt::format("Command {} not found", command);
}

}  // namespace framework
