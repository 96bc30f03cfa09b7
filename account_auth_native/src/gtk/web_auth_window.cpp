#include "gtk/web_auth_window.hpp"

#include <utility>

#include "gtk/gtk_platform.hpp"
#include "url_parts.hpp"

namespace account_auth_native {
namespace {

constexpr int WINDOW_WIDTH = 520;
constexpr int WINDOW_HEIGHT = 680;

// Shown instead of the engine's error page when the identity provider cannot be reached.
constexpr const char* UNREACHABLE_PAGE = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="color-scheme" content="light dark">
<title>Sign-in page unavailable</title>
<style>
body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
       font: 15px/1.5 system-ui, sans-serif; }
main { max-width: 26em; padding: 24px; text-align: center; }
h1 { font-size: 1.2em; margin: 0 0 0.5em; }
p { margin: 0; opacity: 0.8; }
</style>
</head>
<body>
<main>
<h1>The sign-in page could not be reached.</h1>
<p>Check your internet connection, then close this window and try again.</p>
</main>
</body>
</html>
)";

// Failures that are not about reaching the page: a load that was stopped, or one that was
// turned away on purpose (the callback address is never loaded).
bool is_interruption(const GError* error) {
    return (error->domain == WEBKIT_NETWORK_ERROR &&
            error->code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
           error->domain == WEBKIT_POLICY_ERROR;
}

const char* navigation_target(WebKitPolicyDecision* decision) {
    auto* navigation = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(navigation);
    return request ? webkit_uri_request_get_uri(request) : nullptr;
}

}  // namespace

WebAuthWindow::WebAuthWindow(WebSessionRequest request,
                             WebSessionCompletion completion,
                             std::vector<TrustedCertificate> trusted_certificates)
    : m_request(std::move(request)),
      m_completion(std::move(completion)),
      m_trusted_certificates(std::move(trusted_certificates)) {}

WebAuthWindow::~WebAuthWindow() {
    close_window();
}

bool WebAuthWindow::start() {
    // The same rule as the module's own request check, so every address it
    // accepts opens (also "https:host/..." and other spellings the parser takes).
    auto address = parse_authorization_address(m_request.url);
    if (m_window || m_completed || !address) {
        return false;
    }
    // Every session gets a context of its own, so no cookie or cache outlives it.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    for (const auto& trusted : m_trusted_certificates) {
        webkit_web_context_allow_tls_certificate_for_host(context, trusted.certificate,
                                                          trusted.host.c_str());
    }
    m_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    g_object_unref(context);

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), "Sign in");
    gtk_window_set_default_size(GTK_WINDOW(m_window), WINDOW_WIDTH, WINDOW_HEIGHT);
    if (auto* anchor = dynamic_cast<GtkAnchorWindow*>(m_request.anchor.get())) {
        gtk_window_set_transient_for(GTK_WINDOW(m_window), anchor->gtk_window());
        gtk_window_set_modal(GTK_WINDOW(m_window), TRUE);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(m_window), TRUE);
    }
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));

    m_handlers = {
        {m_view, g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this)},
        {m_view, g_signal_connect(m_view, "load-failed", G_CALLBACK(on_load_failed), this)},
        {m_window, g_signal_connect(m_window, "key-press-event", G_CALLBACK(on_key_press), this)},
        {m_window, g_signal_connect(m_window, "destroy", G_CALLBACK(on_window_destroyed), this)},
    };

    webkit_web_view_load_uri(m_view, address->href.c_str());
    gtk_widget_show_all(m_window);
    gtk_window_present(GTK_WINDOW(m_window));
    return true;
}

// The flag is set first, so nothing is reported for a session that its owner gave up.
void WebAuthWindow::cancel() {
    m_completed = true;
    close_window();
}

bool WebAuthWindow::is_callback(const char* uri) const {
    if (!uri) {
        return false;
    }
    char* scheme = g_uri_parse_scheme(uri);
    // Schemes ignore letter case. Only the scheme is compared here and `callback_code` judges the
    // rest, so a wrong path still ends the session, as a failed sign-in.
    bool matches = scheme && g_ascii_strcasecmp(scheme, m_request.callback_scheme.c_str()) == 0;
    g_free(scheme);
    return matches;
}

// Redirects to the callback scheme arrive here too, as navigation actions; the
// address is only reported, never loaded.
gboolean WebAuthWindow::on_decide_policy(WebKitWebView*,
                                         WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type,
                                         gpointer data) {
    auto* self = static_cast<WebAuthWindow*>(data);
    // New-window actions count too, as a page may open the callback address from a link with a
    // target. FALSE leaves the decision to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    const char* uri = navigation_target(decision);
    if (!self->is_callback(uri)) {
        return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    // The view cannot be destroyed inside its own signal; dropping the session does that.
    gtk_widget_hide(self->m_window);
    self->complete(std::string(uri), std::nullopt);
    return TRUE;
}

gboolean WebAuthWindow::on_load_failed(WebKitWebView* view,
                                       WebKitLoadEvent,
                                       gchar* failing_uri,
                                       GError* error,
                                       gpointer) {
    if (is_interruption(error)) {
        return FALSE;
    }
    webkit_web_view_load_alternate_html(view, UNREACHABLE_PAGE, failing_uri, nullptr);
    return TRUE;
}

// Escape is the user's cancel, as closing the window is.
gboolean WebAuthWindow::on_key_press(GtkWidget* window, GdkEventKey* event, gpointer) {
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (event->keyval != GDK_KEY_Escape || modifiers != 0) {
        return FALSE;
    }
    gtk_window_close(GTK_WINDOW(window));
    return TRUE;
}

void WebAuthWindow::on_window_destroyed(GtkWidget*, gpointer data) {
    auto* self = static_cast<WebAuthWindow*>(data);
    // The view is still alive here, its children go after this handler.
    self->disconnect_handlers();
    self->m_window = nullptr;
    self->m_view = nullptr;
    self->complete(std::nullopt, PlatformError{ErrorDomain::WebAuthenticationSession,
                                               WEB_SESSION_ERROR_CANCELED_LOGIN});
}

// Whichever outcome comes first wins: once a callback is reported, a window destroyed later adds
// no cancel.
void WebAuthWindow::complete(std::optional<std::string> callback,
                             std::optional<PlatformError> error) {
    if (m_completed) {
        return;
    }
    m_completed = true;
    try {
        m_completion(std::move(callback), std::move(error));
    } catch (...) {
        // Nothing may unwind into GTK.
    }
}

void WebAuthWindow::disconnect_handlers() {
    for (const auto& [instance, handler] : m_handlers) {
        g_signal_handler_disconnect(instance, handler);
    }
    m_handlers.clear();
}

void WebAuthWindow::close_window() {
    if (!m_window) {
        return;
    }
    disconnect_handlers();
    GtkWidget* window = std::exchange(m_window, nullptr);
    m_view = nullptr;
    gtk_widget_destroy(window);
}

}  // namespace account_auth_native
