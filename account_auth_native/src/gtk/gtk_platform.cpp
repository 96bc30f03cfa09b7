/*
 * Maps the platform interface onto GTK and GLib. Posted blocks and timers become GLib sources on
 * the default main context: each owns a heap copy of its block, runs it a single time and frees it
 * through the destroy notify. Window lookups search the toplevels and wrap the result in a
 * `GtkAnchorWindow`, whose reference keeps the GTK object from being freed while a sign-in uses
 * it. Web sessions are built as `WebAuthWindow`s, and Apple requests get a controller that only
 * reports failure.
 */
#include "gtk/gtk_platform.hpp"

#include <memory>

#include "gtk/web_auth_window.hpp"

namespace account_auth_native {
namespace {

using Block = std::function<void()>;

// The source is removed even after a throw, so a failing block is not tried again; `free_block`
// then deletes it.
gboolean run_block_once(gpointer data) {
    try {
        (*static_cast<Block*>(data))();
    } catch (...) {
        // Nothing may unwind into GLib.
    }
    return G_SOURCE_REMOVE;
}

void free_block(gpointer data) {
    delete static_cast<Block*>(data);
}

// GTK can list popup windows such as menus and tooltips among its toplevels, so the type is
// checked as well as visibility.
bool is_presentable(GtkWindow* window) {
    return gtk_widget_get_visible(GTK_WIDGET(window)) &&
           gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL;
}

// The application's windows in GTK's order; the caller unrefs nothing.
template <typename Predicate>
GtkWindow* find_toplevel(Predicate matches) {
    GList* toplevels = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* item = toplevels; item && !found; item = item->next) {
        auto* window = GTK_WINDOW(item->data);
        if (is_presentable(window) && matches(window)) {
            found = window;
        }
    }
    // Frees the list cells only. The windows stay borrowed, so the result needs a reference of its
    // own before GTK runs again, which `anchor_for` takes.
    g_list_free(toplevels);
    return found;
}

std::shared_ptr<Window> anchor_for(GtkWindow* window) {
    if (!window) {
        return nullptr;
    }
    return std::make_shared<GtkAnchorWindow>(window);
}

// Apple's provider does not exist here: it fails at once, on the main queue,
// with an error that is not the user's cancel.
class UnavailableAppleAuthorization : public AppleAuthorizationController {
  public:
    UnavailableAppleAuthorization(Platform& platform, AppleAuthorizationDelegate delegate)
        : m_platform(platform), m_delegate(std::move(delegate)) {}
    void perform_requests() override {
        // The callback is copied into the block, which therefore works even if this controller is
        // destroyed first. Posting also lets `perform_requests` return before `finish` destroys
        // the controller.
        m_platform.post([did_fail = m_delegate.did_fail] {
            did_fail(PlatformError{ErrorDomain::AppleAuthorization, 1000});
        });
    }
    void cancel() override {}

  private:
    Platform& m_platform;
    AppleAuthorizationDelegate m_delegate;
};

}  // namespace

GtkPlatform::~GtkPlatform() {
    for (const auto& entry : m_trusted_certificates) {
        g_object_unref(entry.certificate);
    }
}

// Runs at default priority, level with the timers, rather than at GLib's lower idle priority,
// which waits behind redrawing.
void GtkPlatform::post(std::function<void()> block) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_block_once, new Block(std::move(block)), free_block);
}

// GLib's timers run on CLOCK_MONOTONIC, which stops while the computer sleeps.
void GtkPlatform::post_after(std::chrono::milliseconds delay, std::function<void()> block) {
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_block_once,
                       new Block(std::move(block)), free_block);
}

std::shared_ptr<Window> GtkPlatform::key_window() {
    return anchor_for(
        find_toplevel([](GtkWindow* window) { return gtk_window_is_active(window); }));
}

std::shared_ptr<Window> GtkPlatform::main_window() {
    auto* application = GTK_IS_APPLICATION(g_application_get_default())
                            ? GTK_APPLICATION(g_application_get_default())
                            : nullptr;
    // GTK's active window is the application's most recently focused one and may lack the focus
    // now. Without a GtkApplication, or when that window is hidden, the first presentable toplevel
    // with no transient parent serves.
    if (application) {
        if (GtkWindow* active = gtk_application_get_active_window(application);
            active && is_presentable(active)) {
            return anchor_for(active);
        }
    }
    return anchor_for(find_toplevel(
        [](GtkWindow* window) { return gtk_window_get_transient_for(window) == nullptr; }));
}

// X11 and Wayland have no application-wide activation; presenting the anchor
// window is what brings the application forward.
void GtkPlatform::activate_application() {}

std::unique_ptr<WebSession> GtkPlatform::make_web_session(WebSessionRequest request,
                                                          WebSessionCompletion completion) {
    std::vector<WebAuthWindow::TrustedCertificate> trusted;
    // The list stays empty unless a testing build has added certificates.
    for (const auto& entry : m_trusted_certificates) {
        trusted.push_back({entry.certificate, entry.host});
    }
    return std::make_unique<WebAuthWindow>(std::move(request), std::move(completion),
                                           std::move(trusted));
}

std::unique_ptr<AppleAuthorizationController> GtkPlatform::make_apple_authorization(
    AppleIdRequest,
    std::shared_ptr<Window>,
    AppleAuthorizationDelegate delegate) {
    return std::make_unique<UnavailableAppleAuthorization>(*this, std::move(delegate));
}

#ifdef BRIMLY_ACCOUNT_AUTH_TESTING
void GtkPlatform::allow_tls_certificate_for_host_ForTesting(GTlsCertificate* certificate,
                                                            std::string host) {
    // Balanced by the unref in the destructor.
    g_object_ref(certificate);
    m_trusted_certificates.push_back({certificate, std::move(host)});
}
#endif

GtkAnchorWindow::GtkAnchorWindow(GtkWindow* window) : m_window(GTK_WINDOW(g_object_ref(window))) {}

GtkAnchorWindow::~GtkAnchorWindow() {
    g_object_unref(m_window);
}

void GtkAnchorWindow::bring_to_front() {
    gtk_window_present(m_window);
}

}  // namespace account_auth_native
