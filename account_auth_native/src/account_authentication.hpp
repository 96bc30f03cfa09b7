#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "auth_module.hpp"
#include "platform.hpp"

namespace account_auth_native {

// One running sign-in. Main thread only. The module holds it strongly while it
// runs; the web session's completion and the timer hold it weakly, so whatever
// arrives after `finish` finds nothing.
class AccountAuthentication : public std::enable_shared_from_this<AccountAuthentication> {
  public:
    AccountAuthentication(AuthModule& module,
                          Platform& platform,
                          void* context,
                          ReplyCallback reply,
                          std::string state,
                          std::shared_ptr<Window> anchor);
    AccountAuthentication(const AccountAuthentication&) = delete;
    AccountAuthentication& operator=(const AccountAuthentication&) = delete;

    // Begins the Apple request or the web session, or finishes at once; always
    // arms the timeout.
    void start(const nlohmann::ordered_json& request);

    // Sends the reply once; later calls do nothing.
    void finish(bool ok, std::string_view code);

  private:
    void start_apple_request();
    // False when the request carries no usable authorization address.
    [[nodiscard]] bool start_web_session(const nlohmann::ordered_json& request);
    void arm_timeout();

    static void web_session_completed(Platform& platform,
                                      std::weak_ptr<AccountAuthentication> self,
                                      std::string expected_issuer,
                                      std::optional<std::string> callback,
                                      std::optional<PlatformError> error);
    void complete_web_session(const std::optional<std::string>& callback,
                              const std::optional<PlatformError>& error,
                              std::string_view expected_issuer);
    void timeout_fired();
    void apple_did_complete(const AppleCredential& credential);
    void apple_did_fail(const PlatformError& error);

    AuthModule& m_module;
    Platform& m_platform;
    void* const m_context;
    const ReplyCallback m_reply;
    const std::string m_state;
    const std::shared_ptr<Window> m_anchor;
    std::unique_ptr<AppleAuthorizationController> m_controller;
    std::unique_ptr<WebSession> m_web;
    bool m_finished = false;
};

}  // namespace account_auth_native
