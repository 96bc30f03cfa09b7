// Answers logind's Inhibit call on the bus named by argv[1]: records the
// arguments to argv[2], hands out one end of a pipe as the inhibitor and notes
// "released" when the holder closes it. Prints "ready" once it owns the name.

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// GDBus checks incoming calls against this signature before on_call runs, so the four strings
// there and the "(h)" reply must change together with it.
constexpr const char* INTROSPECTION =
    "<node><interface name='org.freedesktop.login1.Manager'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='h' direction='out'/></method></interface></node>";

std::string g_record_path;

// Opening and closing the file for each line flushes it at once, so another process polling the
// record sees it without waiting for this one to exit.
void append_record(const std::string& line) {
    if (FILE* record = std::fopen(g_record_path.c_str(), "a")) {
        std::fprintf(record, "%s\n", line.c_str());
        std::fclose(record);
    }
}

// Runs from the main loop once no write end of the pipe is open any more. Removing the source
// keeps the closed descriptor from being polled again.
gboolean on_released(gint fd, GIOCondition, gpointer) {
    append_record("released");
    close(fd);
    return G_SOURCE_REMOVE;
}

void on_call(GDBusConnection*,
             const gchar*,
             const gchar*,
             const gchar*,
             const gchar* method,
             GVariant* parameters,
             GDBusMethodInvocation* invocation,
             gpointer) {
    // The "&s" formats borrow pointers into parameters, so nothing here is freed.
    const gchar *what, *who, *why, *mode;
    g_variant_get(parameters, "(&s&s&s&s)", &what, &who, &why, &mode);
    // The who and why texts are left out of the record, which gives lines such as "Inhibit
    // idle:sleep block".
    append_record(std::string(method) + " " + what + " " + mode);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        g_dbus_method_invocation_return_error(invocation, G_IO_ERROR, G_IO_ERROR_FAILED, "pipe");
        return;
    }
    GUnixFDList* list = g_unix_fd_list_new();
    // The list duplicates the descriptor, so the original is closed next. A write end left open
    // here would keep the hang-up from ever arriving.
    const gint index = g_unix_fd_list_append(list, ends[1], nullptr);
    close(ends[1]);
    g_unix_fd_add(ends[0], G_IO_HUP, on_released, nullptr);
    g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", index),
                                                            list);
    // Dropping this reference lets the duplicated write end close once the reply has been sent,
    // which leaves the caller as the holder.
    g_object_unref(list);
}

void on_name_acquired(GDBusConnection*, const gchar*, gpointer) {
    std::printf("ready\n");
    std::fflush(stdout);
}

// GDBus also calls this when the name cannot be taken or the connection closes, so the process
// ends instead of idling without the name.
void on_name_lost(GDBusConnection*, const gchar*, gpointer) {
    _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    g_record_path = argv[2];
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        argv[1],
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        return 3;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
    const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus, "/org/freedesktop/login1", node->interfaces[0], &vtable,
                                      nullptr, nullptr, nullptr);
    // The object is registered before the name is requested, so a caller that sees the name also
    // finds the method.
    g_bus_own_name_on_connection(bus, "org.freedesktop.login1", G_BUS_NAME_OWNER_FLAGS_NONE,
                                 on_name_acquired, on_name_lost, nullptr, nullptr);
    g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
