/*
 * Carries one sign-in request from checked arguments to a mapped outcome. The arguments are
 * validated before anything is allocated or sent; then the request text and a boxed sender go to
 * the native entry, and the calling thread waits on the receiver. No reply within the wait, or a
 * sender destroyed without one, ends as "not_available".
 */
#include "account_auth/account_authenticate.hpp"

#include <memory>

#include "account_auth/reply_channel.hpp"

namespace account_auth {
namespace {

using Outcome = std::expected<nlohmann::ordered_json, std::string>;

// One outcome for every way the arguments can be wrong.
bool is_valid_request(const AccountAuthArgs& args) {
    // "apple" passes this check and is turned down later, so it yields "not_available" rather than
    // "invalid_request". The limits count bytes and are inclusive: a state of 256 bytes fits, 257
    // does not.
    bool known_operation = args.operation == "apple" || args.operation == "web";
    bool state_fits = !args.state.empty() && args.state.size() <= STATE_BYTE_LIMIT;
    bool url_fits = !args.url || args.url->size() <= URL_BYTE_LIMIT;
    return known_operation && state_fits && url_fits;
}

std::optional<std::string> wait_for_sign_in_reply(ReplyReceiver receiver,
                                                  std::chrono::steady_clock::duration wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    return receiver.receive_until(deadline);
}

}  // namespace

std::string account_auth_request(const AccountAuthArgs& args) {
    nlohmann::ordered_json request{
        {"operation", args.operation},
        {"state", args.state},
        {"url", args.url ? nlohmann::ordered_json(*args.url) : nlohmann::ordered_json(nullptr)},
    };
    return request.dump();
}

// Only a boolean `ok` of true returns the whole object. {"ok":false,"code":"cancelled"} gives
// "cancelled"; {"ok":"true"} or an array gives "sign_in_failed"; text that does not parse,
// including empty text, gives "not_available".
Outcome map_sign_in_reply(const std::optional<std::string>& reply) {
    if (!reply) {
        return std::unexpected("not_available");
    }
    auto value = nlohmann::ordered_json::parse(*reply, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::unexpected("not_available");
    }
    auto member = [&](const char* key) -> const nlohmann::ordered_json* {
        if (!value.is_object()) {
            return nullptr;
        }
        auto found = value.find(key);
        return found == value.end() ? nullptr : &*found;
    };
    if (const auto* ok = member("ok"); ok && ok->is_boolean() && ok->get<bool>()) {
        return value;
    }
    if (const auto* code = member("code"); code && code->is_string() && *code == "cancelled") {
        return std::unexpected("cancelled");
    }
    return std::unexpected("sign_in_failed");
}

Outcome account_authenticate(const AccountAuthArgs& args, const NativeBridge& bridge) {
    if (!is_valid_request(args)) {
        return std::unexpected("invalid_request");
    }
    if (args.operation == "apple") {
        return std::unexpected("not_available");
    }
    std::string request = account_auth_request(args);
    auto [sender, receiver] = make_reply_channel();
    // From here the box belongs to `receive`, which may run before the entry returns.
    auto* context = new ReplySender(std::move(sender));
    bridge.entry(request.c_str(), context, native::receive);
    try {
        // The receiver is moved into the wait and ends with it, so a reply after the deadline is
        // discarded by the channel.
        return map_sign_in_reply(wait_for_sign_in_reply(std::move(receiver), bridge.reply_wait));
    } catch (const std::exception&) {
        return std::unexpected("not_available");
    }
}

}  // namespace account_auth
