#pragma once

// The reply side of the bridge to the native sign-in module.

namespace account_auth::native {

// The native module's C entry: (request text, context, reply callback).
using NativeEntry = void (*)(const char* request,
                             void* context,
                             void (*reply)(void* context, const char* reply_json));

extern "C" {
// The reply callback handed to every entry call. `context` is a boxed
// `ReplySender`, consumed here exactly once; a null context does nothing and a
// null text is the empty text. Runs on the module's thread and never waits.
void receive(void* context, const char* reply_json) noexcept;
}

}  // namespace account_auth::native
