// brimly-keep-awake: holds a logind inhibitor against idling and suspend for
// as long as it runs. The application starts it to turn keep-awake on and
// kills it to turn it off; it also ends when the application dies.

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr const char* LOGIND_NAME = "org.freedesktop.login1";
constexpr const char* LOGIND_PATH = "/org/freedesktop/login1";
constexpr const char* LOGIND_MANAGER = "org.freedesktop.login1.Manager";

int fail(const char* what, GError* error) {
    std::fprintf(stderr, "brimly-keep-awake: %s: %s\n", what, error ? error->message : "unknown");
    g_clear_error(&error);
    return 1;
}

// The inhibitor lasts as long as the returned descriptor stays open.
int take_inhibitor(GDBusConnection* bus, GError** error) {
    GUnixFDList* descriptors = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, LOGIND_NAME, LOGIND_PATH, LOGIND_MANAGER, "Inhibit",
        g_variant_new("(ssss)", "idle:sleep", "Brimly Tessaro", "Keep-awake is on", "block"),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &descriptors, nullptr, error);
    if (!reply) {
        return -1;
    }
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    const int fd = descriptors ? g_unix_fd_list_get(descriptors, index, error) : -1;
    g_clear_object(&descriptors);
    return fd;
}

}  // namespace

int main() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) {
        return 1;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!bus) {
        return fail("system bus unavailable", error);
    }
    const int inhibitor = take_inhibitor(bus, &error);
    g_object_unref(bus);
    if (inhibitor < 0) {
        return fail("logind refused the inhibitor", error);
    }
    for (;;) {
        ::pause();
    }
}
