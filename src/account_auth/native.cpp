#include "account_auth/native.hpp"

#include <memory>
#include <string>

#include "account_auth/reply_channel.hpp"
#include "util/utf8.hpp"

namespace account_auth::native {

// noexcept: running out of memory here ends the process rather than unwinding
// into the native module.
void receive(void* context, const char* reply_json) noexcept {
    if (!context) {
        return;
    }
    std::unique_ptr<ReplySender> sender(static_cast<ReplySender*>(context));
    sender->send(reply_json ? util::utf8_lossy(reply_json) : std::string());
}

}  // namespace account_auth::native
