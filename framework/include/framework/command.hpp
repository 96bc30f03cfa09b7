#pragma once

// One command call from a page and the one-shot answer back to it.
//
// Thread safety: a Responder may be answered from any thread (copies share
// one state; only the first answer counts). CommandCall is a move-only value
// that may be moved to a worker thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/app_handle.hpp"
#include "framework/json.hpp"
#include "framework/result.hpp"

namespace framework {

using Bytes = std::vector<std::uint8_t>;
// Normally a JSON object of arguments; raw bytes when the page passed them.
using Payload = std::variant<Json, Bytes>;

enum class ResponseKind { success, error };

class Responder {
  public:
    // `sink` receives the answer once: the kind and its JSON text. It may run on
    // any thread. A responder whose last copy is dropped unanswered rejects.
    using Sink = std::move_only_function<void(ResponseKind kind, std::string json)>;

    explicit Responder(Sink sink);

    // Resolves with `value` as compact JSON; a value that cannot be written
    // (invalid UTF-8) rejects with the writer's description instead.
    void resolve(const Json& value) const;
    // Resolves with `json`, one JSON value the caller has already written (valid
    // UTF-8), passed on as it is: a large answer is written once, not parsed and
    // written again.
    void resolve_json(std::string json) const;
    // Rejects with `message` as a JSON string.
    void reject(std::string_view message) const;
    void respond(const Result<Json>& result) const;

    [[nodiscard]] bool answered() const;

  private:
    struct State;
    std::shared_ptr<State> m_state;
};

inline constexpr const char* UNANSWERED_TEXT = "the command ended without an answer";

struct CommandCall {
    std::string name;
    Payload payload;
    std::string webview_label;
    // Empty when the calling webview belongs to no window.
    std::optional<std::string> window_label;
    std::string origin;
    AppHandle app;
    Responder responder;
};

// The text of a command name that nothing handles.
[[nodiscard]] std::string command_not_found_text(std::string_view command);

}  // namespace framework
