#include "gtk/engine_settings.hpp"

#include <string>
#include <system_error>

#include "gtk/process_environment.hpp"

namespace framework::gtk {

namespace {

// The engine's own limit is the machine's memory up to 3 GB, so in a long session a single
// page could grow past a gigabyte before it drops a cache. These bound the page's process
// and the network process instead; they release caches above a third of the limit and
// release harder above half. Neither is ever killed (kill threshold 0).
constexpr unsigned WEB_PROCESS_MEMORY_LIMIT_MB = 1024;
constexpr unsigned NETWORK_PROCESS_MEMORY_LIMIT_MB = 256;

void set_memory_pressure_limits() {
    WebKitMemoryPressureSettings* network = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(network, NETWORK_PROCESS_MEMORY_LIMIT_MB);
    webkit_memory_pressure_settings_set_kill_threshold(network, 0);
    // Applies to the network processes started after this call.
    webkit_website_data_manager_set_memory_pressure_settings(network);
    webkit_memory_pressure_settings_free(network);
}

WebKitWebContext* new_web_context_with_memory_limit() {
    WebKitMemoryPressureSettings* web = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(web, WEB_PROCESS_MEMORY_LIMIT_MB);
    webkit_memory_pressure_settings_set_kill_threshold(web, 0);
    auto* context = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", web, nullptr));
    webkit_memory_pressure_settings_free(web);
    return context;
}

}  // namespace

std::filesystem::path web_process_module_dir(const std::filesystem::path& resource_dir) {
    return resource_dir / "web-process";
}

WebKitWebContext* new_app_web_context(const std::optional<std::filesystem::path>& module_dir) {
    set_memory_pressure_limits();
    WebKitWebContext* context = new_web_context_with_memory_limit();
    if (module_dir)
        webkit_web_context_set_web_extensions_directory(context, module_dir->c_str());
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

StartupRendererChoice::StartupRendererChoice(bool has_gpu) {
    if (has_gpu || g_getenv(DMABUF_RENDERER_OFF_VARIABLE) != nullptr)
        return;
    publish_environment_variable(DMABUF_RENDERER_OFF_VARIABLE, "1");
    m_chose = true;
}

StartupRendererChoice::~StartupRendererChoice() {
    if (m_chose)
        withdraw_environment_variable(DMABUF_RENDERER_OFF_VARIABLE);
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
