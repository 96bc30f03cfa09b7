#pragma once

// The web authentication session on WebKitGTK: a window transient for the
// anchor, with its own ephemeral web context (nothing shared with any other
// view, nothing written to disk). It completes once: with the address of the
// first navigation to the callback scheme, which is never loaded, or with the
// cancel error when the user closes the window or presses Escape. A page that
// cannot be loaded is replaced by a short page of its own. Main thread only.

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

#include "platform.hpp"

namespace account_auth_native {

class WebAuthWindow : public WebSession {
  public:
    struct TrustedCertificate {
        GTlsCertificate* certificate;  // borrowed from the platform, which outlives its sessions
        std::string host;
    };

    WebAuthWindow(WebSessionRequest request,
                  WebSessionCompletion completion,
                  std::vector<TrustedCertificate> trusted_certificates = {});
    ~WebAuthWindow() override;
    WebAuthWindow(const WebAuthWindow&) = delete;
    WebAuthWindow& operator=(const WebAuthWindow&) = delete;

    [[nodiscard]] bool start() override;
    // Closes the window without completing.
    void cancel() override;

  private:
    static gboolean on_decide_policy(WebKitWebView* view,
                                     WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type,
                                     gpointer self);
    static gboolean on_load_failed(WebKitWebView* view,
                                   WebKitLoadEvent event,
                                   gchar* failing_uri,
                                   GError* error,
                                   gpointer self);
    static gboolean on_key_press(GtkWidget* window, GdkEventKey* event, gpointer self);
    static void on_window_destroyed(GtkWidget* window, gpointer self);

    bool is_callback(const char* uri) const;
    void complete(std::optional<std::string> callback, std::optional<PlatformError> error);
    void disconnect_handlers();
    void close_window();

    WebSessionRequest m_request;
    WebSessionCompletion m_completion;
    std::vector<TrustedCertificate> m_trusted_certificates;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    // Signal handlers on the window and its view, disconnected before the window goes.
    std::vector<std::pair<gpointer, gulong>> m_handlers;
    bool m_completed = false;
};

}  // namespace account_auth_native
