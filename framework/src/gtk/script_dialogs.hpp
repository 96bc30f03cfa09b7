#pragma once

// alert() and confirm() of a page as message dialogs modal to the page's
// window. WebKit keeps the page blocked until the dialog is closed, so both
// stay synchronous for the page; confirm() answers true only for OK.
//
// Main thread only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace framework::gtk {

// Shows an alert or a confirm for the webview's "script-dialog" signal and
// returns true; false for the other kinds, which are left to WebKit.
bool show_script_dialog(WebKitScriptDialog* dialog, GtkWindow* parent);

}  // namespace framework::gtk
