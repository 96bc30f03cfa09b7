#include "gtk/engine_settings.hpp"

#include <string>
#include <system_error>

namespace framework::gtk {

WebKitWebContext* new_app_web_context() {
    WebKitWebContext* context = webkit_web_context_new();
    // No back-forward cache and a minimal memory cache: the pages are the
    // app's own and load from memory anyway.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

GObjectPtr<WebKitSettings> new_app_webview_settings() {
    auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_enable_page_cache(settings.get(), FALSE);
    if (!has_gpu_render_node())
        webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

bool has_gpu_render_node(const std::filesystem::path& dri_dir) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dri_dir, error)) {
        if (entry.path().filename().string().starts_with("renderD"))
            return true;
    }
    return false;
}

}  // namespace framework::gtk
