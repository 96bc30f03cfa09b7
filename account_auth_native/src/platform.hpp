#pragma once

// What the sign-in logic needs from the desktop platform. Everything here is
// called on the main thread, except `Platform::post`, which any thread may call.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace account_auth_native {

// A window the sign-in is presented from.
class Window {
  public:
    virtual ~Window() = default;
    // Brings the window to the front and gives it the keyboard focus.
    virtual void bring_to_front() = 0;
};

enum class ErrorDomain {
    WebAuthenticationSession,
    AppleAuthorization,
    Other,
};

struct PlatformError {
    ErrorDomain domain;
    long code;
};

// The web session's "the user cancelled" code, in its own error domain.
inline constexpr long WEB_SESSION_ERROR_CANCELED_LOGIN = 1;
// The Apple authorization's "the user cancelled" code.
inline constexpr long APPLE_AUTHORIZATION_ERROR_CANCELED = 1001;

// Called once with the callback address or with an error; it may run on any thread.
using WebSessionCompletion =
    std::function<void(std::optional<std::string> callback, std::optional<PlatformError> error)>;

struct WebSessionRequest {
    std::string url;
    std::string callback_scheme;
    std::shared_ptr<Window> anchor;
    bool prefers_ephemeral = false;
};

// A private browser session that shows one address until the browser navigates
// to the callback scheme. Dropping the session closes whatever it still shows.
class WebSession {
  public:
    virtual ~WebSession() = default;
    // Answers whether the session began.
    [[nodiscard]] virtual bool start() = 0;
    virtual void cancel() = 0;
};

enum class AppleScope { Email, FullName };

struct AppleIdRequest {
    std::vector<AppleScope> requested_scopes;
    std::string state;
};

struct AppleCredential {
    bool is_apple_id_credential = false;
    std::optional<std::string> state;
    std::optional<std::vector<std::uint8_t>> authorization_code;
};

// Exactly one of the two is called later, on the main thread. They stand for a
// weak delegate: they must do nothing once the sign-in they belong to is gone.
struct AppleAuthorizationDelegate {
    std::function<void(const AppleCredential&)> did_complete;
    std::function<void(const PlatformError&)> did_fail;
};

class AppleAuthorizationController {
  public:
    virtual ~AppleAuthorizationController() = default;
    virtual void perform_requests() = 0;
    virtual void cancel() = 0;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Runs `block` later on the main thread, in order with other posted work.
    // Thread-safe.
    virtual void post(std::function<void()> block) = 0;
    // Runs `block` on the main thread once `delay` has passed on a clock that
    // stops while the computer sleeps.
    virtual void post_after(std::chrono::milliseconds delay, std::function<void()> block) = 0;

    virtual std::shared_ptr<Window> key_window() = 0;
    virtual std::shared_ptr<Window> main_window() = 0;
    // Brings the application in front of every other one.
    virtual void activate_application() = 0;

    virtual std::unique_ptr<WebSession> make_web_session(WebSessionRequest request,
                                                         WebSessionCompletion completion) = 0;
    virtual std::unique_ptr<AppleAuthorizationController> make_apple_authorization(
        AppleIdRequest request,
        std::shared_ptr<Window> anchor,
        AppleAuthorizationDelegate delegate) = 0;
};

}  // namespace account_auth_native
