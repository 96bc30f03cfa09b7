// Loaded by every web process of the app (see web_process_module_dir), before its first page.

#include <webkit2/webkit-web-extension.h>

#include "gtk/freed_memory.hpp"

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    framework::gtk::keep_freed_memory_small();
}
