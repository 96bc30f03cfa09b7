/*
 * Carries a single sign-in from request to reply. `start` takes the Apple or the web path, and the
 * outcomes meet in `finish`, which frees the module's slot, sends the JSON reply and drops the
 * platform objects. Web results may arrive on another thread, so they are posted to the main
 * thread as values and judged there by `callback_code`; Apple results go straight to the object.
 * `m_finished` lets the first outcome win over a late result or the timer. A shared_ptr must
 * already own the object when `start` runs, because the callbacks capture `weak_from_this()`.
 */
#include "account_authentication.hpp"

#include "callback_code.hpp"
#include "constants.hpp"
#include "json_io.hpp"
#include "url_parts.hpp"
#include "util/utf8.hpp"

namespace account_auth_native {
namespace {

// The issuer an identity provider names in its callback, when it names one.
std::optional<std::string> expected_issuer_of(const nlohmann::ordered_json& url) {
    if (!url.is_string()) {
        return std::nullopt;
    }
    auto address = parse_authorization_address(url.get_ref<const std::string&>());
    if (!address) {
        return std::nullopt;
    }
    return "https://" + address->host + "/";
}

bool is_operation(const nlohmann::ordered_json& request, std::string_view name) {
    auto operation = request.find("operation");
    return operation != request.end() && operation->is_string() &&
           operation->get_ref<const std::string&>() == name;
}

}  // namespace

AccountAuthentication::AccountAuthentication(AuthModule& module,
                                             Platform& platform,
                                             void* context,
                                             ReplyCallback reply,
                                             std::string state,
                                             std::shared_ptr<Window> anchor)
    : m_module(module),
      m_platform(platform),
      m_context(context),
      m_reply(reply),
      m_state(std::move(state)),
      m_anchor(std::move(anchor)) {}

void AccountAuthentication::start(const nlohmann::ordered_json& request) {
    if (is_operation(request, "apple")) {
        start_apple_request();
    } else if (!is_operation(request, "web") || !start_web_session(request)) {
        finish(false, "invalid_request");
    }
    // `finish` may already have run here; the timer then finds no object, or `m_finished` set. The
    // caller's own shared_ptr keeps this object alive meanwhile, as `finish` drops the module's.
    arm_timeout();
}

void AccountAuthentication::start_apple_request() {
    std::weak_ptr<AccountAuthentication> weak = weak_from_this();
    AppleAuthorizationDelegate delegate{
        .did_complete =
            [weak](const AppleCredential& credential) {
                if (auto self = weak.lock()) {
                    self->apple_did_complete(credential);
                }
            },
        .did_fail =
            [weak](const PlatformError& error) {
                if (auto self = weak.lock()) {
                    self->apple_did_fail(error);
                }
            },
    };
    AppleIdRequest apple_request{
        .requested_scopes = {AppleScope::Email, AppleScope::FullName},
        .state = m_state,
    };
    m_controller = m_platform.make_apple_authorization(std::move(apple_request), m_anchor,
                                                       std::move(delegate));
    // The controller must call the delegate on the main thread and not from inside
    // `perform_requests`, because the delegate leads to `finish`, which destroys `m_controller`.
    m_controller->perform_requests();
}

bool AccountAuthentication::start_web_session(const nlohmann::ordered_json& request) {
    auto url = request.find("url");
    if (url == request.end()) {
        return false;
    }
    auto expected_issuer = expected_issuer_of(*url);
    if (!expected_issuer) {
        return false;
    }
    // `platform` is captured by reference and so must outlive the session; the object is captured
    // weakly because it may be gone by the time the session ends.
    WebSessionCompletion completion =
        [&platform = m_platform, weak = weak_from_this(), issuer = *expected_issuer](
            std::optional<std::string> callback, std::optional<PlatformError> error) {
            web_session_completed(platform, weak, issuer, std::move(callback), std::move(error));
        };
    m_web = m_platform.make_web_session(
        WebSessionRequest{
            .url = url->get<std::string>(),
            .callback_scheme = std::string(BUNDLE_IDENTIFIER),
            .anchor = m_anchor,
            .prefers_ephemeral = true,
        },
        std::move(completion));
    // `m_anchor` is not null: `begin_authentication` creates no sign-in without a window.
    m_anchor->bring_to_front();
    m_platform.activate_application();
    // A session that fails to open is answered here and still returns true, since the address was
    // usable; false would mean `invalid_request` to `start`.
    if (!m_web->start()) {
        finish(false, "not_available");
    }
    return true;
}

void AccountAuthentication::arm_timeout() {
    m_platform.post_after(AUTHENTICATION_TIMEOUT, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->timeout_fired();
        }
    });
}

// The session may call from any thread, so this only hands its values to the
// main thread; it never touches the object, not even to keep it alive.
void AccountAuthentication::web_session_completed(Platform& platform,
                                                  std::weak_ptr<AccountAuthentication> self,
                                                  std::string expected_issuer,
                                                  std::optional<std::string> callback,
                                                  std::optional<PlatformError> error) {
    platform.post([self = std::move(self), expected_issuer = std::move(expected_issuer),
                   callback = std::move(callback), error = std::move(error)] {
        if (auto authentication = self.lock()) {
            authentication->complete_web_session(callback, error, expected_issuer);
        }
    });
}

void AccountAuthentication::complete_web_session(const std::optional<std::string>& callback,
                                                 const std::optional<PlatformError>& error,
                                                 std::string_view expected_issuer) {
    if (error) {
        // Codes have meaning only within their domain, so both must match before the failure
        // counts as the user's cancel.
        bool cancelled = error->domain == ErrorDomain::WebAuthenticationSession &&
                         error->code == WEB_SESSION_ERROR_CANCELED_LOGIN;
        return finish(false, cancelled ? "cancelled" : "sign_in_failed");
    }
    if (auto code = callback_code(callback, m_state, expected_issuer)) {
        return finish(true, *code);
    }
    finish(false, "sign_in_failed");
}

void AccountAuthentication::timeout_fired() {
    if (m_finished) {
        return;
    }
    // Cancelling comes before the reply, so the sign-in window is already closed when the caller
    // hears `timeout`.
    if (m_web) {
        m_web->cancel();
    }
    if (m_controller) {
        m_controller->cancel();
    }
    finish(false, "timeout");
}

void AccountAuthentication::apple_did_complete(const AppleCredential& credential) {
    // The bytes are viewed, not copied, which holds because `credential` outlives the call to
    // `finish`. A missing code becomes an empty view, and the code must be valid UTF-8 because it
    // goes into JSON text.
    const auto& code = credential.authorization_code;
    std::string_view code_text =
        code ? std::string_view(reinterpret_cast<const char*>(code->data()), code->size())
             : std::string_view();
    bool acceptable = credential.is_apple_id_credential && credential.state == m_state && code &&
                      !code_text.empty() && util::is_valid_utf8(code_text);
    if (!acceptable) {
        return finish(false, "invalid_response");
    }
    finish(true, code_text);
}

void AccountAuthentication::apple_did_fail(const PlatformError& error) {
    bool cancelled = error.domain == ErrorDomain::AppleAuthorization &&
                     error.code == APPLE_AUTHORIZATION_ERROR_CANCELED;
    finish(false, cancelled ? "cancelled" : "sign_in_failed");
}

void AccountAuthentication::finish(bool ok, std::string_view code) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    // Clearing the module's reference may drop the last strong one.
    auto keep_alive = shared_from_this();
    m_module.clear_current_authentication(this);
    nlohmann::ordered_json reply_object{{"ok", ok}, {"code", code}};
    std::string text = write_json(reply_object);
    // The caller is promised UTF-8, so a text that fails the check is replaced by an object
    // without `ok` or `code`.
    if (!util::is_valid_utf8(text)) {
        text = "{}";
    }
    m_reply(m_context, text.c_str());
    // Released only after the reply. Web results get here through a posted block, so the web
    // window is not destroyed inside one of its own signals.
    m_controller.reset();
    m_web.reset();
}

}  // namespace account_auth_native
