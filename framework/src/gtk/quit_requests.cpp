/*
 * Routes Ctrl+Q and the ending signals to a QuitRequest that C callbacks reach through a plain
 * data pointer. The shortcut's copy belongs to its closure, which frees it when finalised. The
 * signals share one copy held by QuitSignals, whose destructor removes the sources before that
 * copy goes.
 */
#include "gtk/quit_requests.hpp"

#include <glib-unix.h>

#include <csignal>

namespace framework::gtk {

namespace {

constexpr std::array<int, 3> QUIT_SIGNALS = {SIGTERM, SIGINT, SIGHUP};

gboolean on_quit_shortcut(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
    (*static_cast<QuitRequest*>(data))();
    // TRUE marks the key as handled, so it travels no further.
    return TRUE;
}

void free_quit_request(gpointer data, GClosure*) {
    delete static_cast<QuitRequest*>(data);
}

gboolean on_quit_signal(gpointer data) {
    (*static_cast<QuitRequest*>(data))();
    // Keeps the source installed, so a repeated signal calls back again.
    return G_SOURCE_CONTINUE;
}

}  // namespace

void add_quit_shortcut(GtkWindow* window, QuitRequest on_quit) {
    GtkAccelGroup* shortcuts = gtk_accel_group_new();
    GClosure* closure = g_cclosure_new(G_CALLBACK(&on_quit_shortcut),
                                       new QuitRequest(std::move(on_quit)), &free_quit_request);
    gtk_accel_group_connect(shortcuts, GDK_KEY_q, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE, closure);
    gtk_window_add_accel_group(window, shortcuts);
    // The window holds its own reference to the group by now.
    g_object_unref(shortcuts);
}

QuitSignals::QuitSignals(QuitRequest on_quit)
    : m_on_quit(std::make_unique<QuitRequest>(std::move(on_quit))) {
    for (std::size_t index = 0; index < QUIT_SIGNALS.size(); ++index)
        m_sources[index] = g_unix_signal_add(QUIT_SIGNALS[index], &on_quit_signal, m_on_quit.get());
}

QuitSignals::~QuitSignals() {
    // The last source of a signal gives it back its default action.
    for (guint source : m_sources)
        if (source != 0)
            g_source_remove(source);
}

}  // namespace framework::gtk
