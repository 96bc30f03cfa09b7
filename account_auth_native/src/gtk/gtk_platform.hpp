#pragma once

// The platform of the sign-in module on GTK 3 and WebKitGTK: the GLib main
// context is the main queue, GTK toplevels are the windows, and a WebKit window
// is the web authentication session. `post` is thread-safe; everything else
// runs on the main thread.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform.hpp"

namespace account_auth_native {

class GtkPlatform : public Platform {
  public:
    GtkPlatform() = default;
    ~GtkPlatform() override;
    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    void post(std::function<void()> block) override;
    void post_after(std::chrono::milliseconds delay, std::function<void()> block) override;
    std::shared_ptr<Window> key_window() override;
    std::shared_ptr<Window> main_window() override;
    void activate_application() override;
    std::unique_ptr<WebSession> make_web_session(WebSessionRequest request,
                                                 WebSessionCompletion completion) override;
    std::unique_ptr<AppleAuthorizationController> make_apple_authorization(
        AppleIdRequest request,
        std::shared_ptr<Window> anchor,
        AppleAuthorizationDelegate delegate) override;

#ifdef BRIMLY_ACCOUNT_AUTH_TESTING
    // Lets the sessions of this platform accept one self-signed test certificate.
    void allow_tls_certificate_for_host_ForTesting(GTlsCertificate* certificate, std::string host);
#endif

  private:
    struct TrustedCertificate {
        GTlsCertificate* certificate;
        std::string host;
    };
    std::vector<TrustedCertificate> m_trusted_certificates;
};

// A GTK toplevel as a presentation window; holds a reference to it.
class GtkAnchorWindow : public Window {
  public:
    explicit GtkAnchorWindow(GtkWindow* window);
    ~GtkAnchorWindow() override;
    GtkAnchorWindow(const GtkAnchorWindow&) = delete;
    GtkAnchorWindow& operator=(const GtkAnchorWindow&) = delete;

    void bring_to_front() override;
    [[nodiscard]] GtkWindow* gtk_window() const { return m_window; }

  private:
    GtkWindow* m_window;
};

}  // namespace account_auth_native
