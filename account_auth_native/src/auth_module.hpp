#pragma once

#include <memory>
#include <string>

#include "platform.hpp"

namespace account_auth_native {

using ReplyCallback = void (*)(void* context, const char* reply_json);

class AccountAuthentication;

// Runs at most one sign-in at a time. `authenticate` may be called on any
// thread; everything else happens on the main thread through the platform.
class AuthModule {
  public:
    explicit AuthModule(Platform& platform) : m_platform(platform) {}
    AuthModule(const AuthModule&) = delete;
    AuthModule& operator=(const AuthModule&) = delete;

    // Copies the request and queues its start on the main thread. Never replies itself.
    void authenticate(const char* request, void* context, ReplyCallback reply);

    // The sign-in in progress clears itself when it finishes; any other stays.
    void clear_current_authentication(const AccountAuthentication* finished);

  private:
    void begin_authentication(const std::string& request, ReplyCallback reply, void* context);
    std::shared_ptr<Window> presentation_window();

    Platform& m_platform;
    std::shared_ptr<AccountAuthentication> m_current_authentication;
};

}  // namespace account_auth_native
