// The module's one exported symbol.

#include "auth_module.hpp"
#include "brimly/account_auth.h"
#include "gtk/gtk_platform.hpp"

namespace {

// Lives as long as the process: sign-ins may still be answered during exit.
account_auth_native::AuthModule& module() {
    static auto* platform = new account_auth_native::GtkPlatform();
    static auto* module = new account_auth_native::AuthModule(*platform);
    return *module;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void brimly_account_authenticate(
    const char* request,
    void* context,
    void (*reply)(void* context, const char* reply_json)) {
    try {
        module().authenticate(request, context, reply);
    } catch (...) {
        // Nothing unwinds into the caller. Without memory to queue the request
        // there is no reply either; the caller's own deadline answers for it.
    }
}
