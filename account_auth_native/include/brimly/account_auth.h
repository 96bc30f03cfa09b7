#ifndef BRIMLY_ACCOUNT_AUTH_H
#define BRIMLY_ACCOUNT_AUTH_H

#ifdef __cplusplus
extern "C" {
#endif

/* Starts one sign-in. `request` is a NUL-terminated UTF-8 JSON text (null is the
 * empty text) and is copied before the call returns. `reply` is called exactly
 * once, later, on the main thread, with `context` and a NUL-terminated UTF-8 JSON
 * text that is valid only during that call. Safe to call from any thread; never
 * waits for the sign-in. */
void brimly_account_authenticate(const char* request,
                                 void* context,
                                 void (*reply)(void* context, const char* reply_json));

#ifdef __cplusplus
}
#endif

#endif
