/*
 * Admits sign-ins and keeps them to one at a time. `authenticate` copies the text on the caller's
 * thread and posts the rest; `begin_authentication` then checks the request, the free slot and a
 * window to present on, in that order, and either answers with `EARLY_REPLY` or creates the
 * sign-in. From there the reply is the sign-in's duty, and it empties `m_current_authentication`
 * when it finishes.
 */
#include "auth_module.hpp"

#include "account_authentication.hpp"
#include "constants.hpp"
#include "graphemes.hpp"
#include "json_io.hpp"
#include "util/utf8.hpp"

namespace account_auth_native {
namespace {

bool has_acceptable_state(const nlohmann::ordered_json& request) {
    auto state = request.find("state");
    if (state == request.end() || !state->is_string()) {
        return false;
    }
    const auto& text = state->get_ref<const std::string&>();
    // Exactly 256 characters pass; a longer text counts as 257 or more and is refused.
    return !text.empty() &&
           count_graphemes_up_to(text, STATE_CHARACTER_LIMIT) <= STATE_CHARACTER_LIMIT;
}

}  // namespace

void AuthModule::authenticate(const char* request, void* context, ReplyCallback reply) {
    std::string text = request ? util::utf8_lossy(request) : std::string();
    m_platform.post([this, text = std::move(text), reply, context] {
        begin_authentication(text, reply, context);
    });
}

void AuthModule::begin_authentication(const std::string& request,
                                      ReplyCallback reply,
                                      void* context) {
    auto early_reply = [&] { reply(context, EARLY_REPLY); };
    if (request.size() > REQUEST_TEXT_LIMIT) {
        return early_reply();
    }
    auto parsed = read_json(request);
    if (!parsed || !parsed->is_object() || !has_acceptable_state(*parsed)) {
        return early_reply();
    }
    if (m_current_authentication) {
        return early_reply();
    }
    auto anchor = presentation_window();
    if (!anchor) {
        return early_reply();
    }
    auto authentication = std::make_shared<AccountAuthentication>(
        *this, m_platform, context, reply, parsed->at("state").get<std::string>(),
        std::move(anchor));
    // Stored before `start`, which can finish at once. Stored afterwards, a sign-in that is
    // already over would keep the slot and turn later requests away.
    m_current_authentication = authentication;
    authentication->start(*parsed);
}

std::shared_ptr<Window> AuthModule::presentation_window() {
    if (auto window = m_platform.key_window()) {
        return window;
    }
    return m_platform.main_window();
}

void AuthModule::clear_current_authentication(const AccountAuthentication* finished) {
    if (m_current_authentication.get() == finished) {
        m_current_authentication.reset();
    }
}

}  // namespace account_auth_native
