#include "gtk/script_dialogs.hpp"

namespace framework::gtk {

namespace {

void on_response(GtkDialog* message, gint response, gpointer data) {
    auto* script = static_cast<WebKitScriptDialog*>(data);
    if (webkit_script_dialog_get_dialog_type(script) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(script, response == GTK_RESPONSE_OK);
    webkit_script_dialog_close(script);
    gtk_widget_destroy(GTK_WIDGET(message));
}

// A dialog that goes without an answer (its window closed under it) lets the
// last reference close the script dialog, which answers confirm() with false.
void release_script_dialog(gpointer data, GClosure*) {
    webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(data));
}

}  // namespace

bool show_script_dialog(WebKitScriptDialog* script, GtkWindow* window) {
    WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM)
        return false;
    GtkButtonsType buttons =
        type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK;
    GtkWidget* message = gtk_message_dialog_new(
        window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, buttons,
        "%s", webkit_script_dialog_get_message(script));
    if (const char* title = gtk_window_get_title(window))
        gtk_window_set_title(GTK_WINDOW(message), title);
    gtk_dialog_set_default_response(GTK_DIALOG(message), GTK_RESPONSE_OK);
    // Answered from the dialog's response, not a nested loop, so the app keeps running.
    g_signal_connect_data(message, "response", G_CALLBACK(on_response),
                          webkit_script_dialog_ref(script), release_script_dialog,
                          static_cast<GConnectFlags>(0));
    gtk_widget_show(message);
    return true;
}

}  // namespace framework::gtk
