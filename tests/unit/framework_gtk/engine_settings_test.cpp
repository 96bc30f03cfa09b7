#include "gtk/engine_settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace framework::gtk {
namespace {

struct DriCase {
    const char* what;
    std::vector<std::string> entries;  // files made in the folder; none: no folder
    bool has_render_node;
};

class RenderNodeTest : public ::testing::TestWithParam<DriCase> {};

TEST_P(RenderNodeTest, FindsARenderNodeOnlyWhereOneIs) {
    const DriCase& item = GetParam();
    const auto dir =
        std::filesystem::path(::testing::TempDir()) / ("dri-" + std::string(item.what));
    std::filesystem::remove_all(dir);
    if (!item.entries.empty()) {
        std::filesystem::create_directories(dir);
        for (const std::string& name : item.entries)
            std::ofstream(dir / name).put('\n');
    }
    EXPECT_EQ(has_gpu_render_node(dir), item.has_render_node);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Folders,
                         RenderNodeTest,
                         ::testing::Values(DriCase{"missing", {}, false},
                                           DriCase{"card-only", {"card0", "by-path"}, false},
                                           DriCase{"render-node", {"card0", "renderD128"}, true},
                                           DriCase{"render-node-alone", {"renderD129"}, true}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             std::erase(name, '-');
                             return name;
                         });

TEST(EngineSettingsTest, AppPagesKeepNoPageCacheAndCompositeOnlyWithAGpu) {
    GObjectPtr<WebKitSettings> settings = new_app_webview_settings();
    EXPECT_FALSE(webkit_settings_get_enable_page_cache(settings.get()));
    if (!has_gpu_render_node())
        EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(settings.get()),
                  WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    else
        EXPECT_NE(webkit_settings_get_hardware_acceleration_policy(settings.get()),
                  WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

TEST(EngineSettingsTest, TheSharedContextUsesTheDocumentViewerCacheModel) {
    WebKitWebContext* context = new_app_web_context();
    EXPECT_EQ(webkit_web_context_get_cache_model(context), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    g_object_unref(context);
}

}  // namespace
}  // namespace framework::gtk
