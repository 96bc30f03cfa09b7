#include "gtk/engine_settings.hpp"

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gtk/freed_memory.hpp"
#include "gtk/process_environment.hpp"
#include "gtk_fixture.hpp"

extern char** environ;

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
    // A folder left behind by a run that stopped early would otherwise change the result, above
    // all for "missing", which needs the path to be absent.
    std::filesystem::remove_all(dir);
    // With no entries the folder is never made, so "missing" tests a path that does not exist and
    // not an empty folder.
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
                             // GoogleTest does not accept dashes in test names:
                             // "render-node-alone" becomes "rendernodealone". Names must still
                             // differ once their dashes are gone.
                             std::erase(name, '-');
                             return name;
                         });

struct RendererCase {
    const char* what;
    bool has_gpu;
    const char* users_value;  // the variable as the user started the app; null: unset
    // What the variable must hold while the choice object lives; null: unset.
    const char* while_starting;
};

class StartupRendererChoiceTest : public ::testing::TestWithParam<RendererCase> {};

TEST_P(StartupRendererChoiceTest, AsksForSharedMemoryOnlyWithoutAGpuAndNeverOverTheUser) {
    const RendererCase& item = GetParam();
    // Both branches set the starting state, since the shell that runs the tests may already carry
    // the variable.
    if (item.users_value)
        g_setenv(DMABUF_RENDERER_OFF_VARIABLE, item.users_value, TRUE);
    else
        g_unsetenv(DMABUF_RENDERER_OFF_VARIABLE);
    {
        // The inner block ends this object's life before the second check, so the variable must be
        // back by the time its destructor has run.
        const StartupRendererChoice choice(item.has_gpu);
        const char* now = g_getenv(DMABUF_RENDERER_OFF_VARIABLE);
        // EXPECT_STREQ takes two null pointers as equal and null as different from any string, so
        // an unset variable is not mistaken for an empty one.
        EXPECT_STREQ(now, item.while_starting);
    }
    // Afterwards the environment is as the user left it, for the programs the app starts.
    EXPECT_STREQ(g_getenv(DMABUF_RENDERER_OFF_VARIABLE), item.users_value);
    // Three of the cases start with a user's value, which would otherwise reach later tests and
    // the processes they start.
    g_unsetenv(DMABUF_RENDERER_OFF_VARIABLE);
}

INSTANTIATE_TEST_SUITE_P(
    Machines,
    StartupRendererChoiceTest,
    ::testing::Values(RendererCase{"software", false, nullptr, "1"},
                      RendererCase{"gpu", true, nullptr, nullptr},
                      RendererCase{"software_user_wants_dmabuf", false, "0", "0"},
                      RendererCase{"software_user_chose_too", false, "1", "1"},
                      RendererCase{"gpu_user_wants_shared_memory", true, "1", "1"}),
    [](const auto& info) { return std::string(info.param.what); });

std::vector<std::string> entries_of(char** array) {
    std::vector<std::string> entries;
    for (char** entry = array; *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

// The engine's threads read the environment while the choice is made and taken back: an
// array one of them has begun to walk must stay as it was (and allocated), with another
// variable set after the choice as much as before it.
TEST(StartupRendererChoiceThreadsTest, NeitherTheChoiceNorItsWithdrawalChangesAnArrayBeingRead) {
    constexpr const char* LATER = "BRIMLY_TEST_SET_AFTER_THE_CHOICE";
    g_unsetenv(DMABUF_RENDERER_OFF_VARIABLE);
    char** read_before = environ;
    const std::vector<std::string> before = entries_of(read_before);
    std::optional<StartupRendererChoice> choice(std::in_place, false);
    EXPECT_TRUE(entries_of(read_before) == before) << "the choice changed an array being read";

    publish_environment_variable(LATER, "1");
    char** read_during = environ;
    const std::vector<std::string> during = entries_of(read_during);
    choice.reset();
    EXPECT_TRUE(entries_of(read_during) == during) << "the withdrawal changed an array being read";
    EXPECT_EQ(g_getenv(DMABUF_RENDERER_OFF_VARIABLE), nullptr);
    EXPECT_STREQ(g_getenv(LATER), "1");

    publish_environment_variable(LATER, "2");
    EXPECT_STREQ(g_getenv(LATER), "2");
    withdraw_environment_variable(LATER);
    EXPECT_EQ(g_getenv(LATER), nullptr);
    EXPECT_TRUE(entries_of(environ) == before) << "the environment is not as it was";
}

TEST(EngineSettingsTest, AppPagesKeepNoPageCacheAndCompositeOnlyWithAGpu) {
    GObjectPtr<WebKitSettings> settings = new_app_webview_settings();
    EXPECT_FALSE(webkit_settings_get_enable_page_cache(settings.get()));
    // Without an argument the check looks at the machine the test runs on, so the expected policy
    // differs by machine. With a GPU the test only rules out NEVER and leaves the exact policy
    // open.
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
    // This is a plain pointer, unlike the settings above, so the test drops the reference itself.
    g_object_unref(context);
}

// A /proc file of a process that may exit while it is read: empty then, never a throw.
std::string proc_text(const std::filesystem::path& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    // On failure GLib leaves contents null, so there is nothing to free on this path.
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return {};
    std::string text(contents, length);
    g_free(contents);
    return text;
}

// Processes started by this one whose memory map holds the named file.
bool child_maps(const std::string& file_name) {
    const std::string parent = std::to_string(::getpid());
    // With an error code, a /proc that cannot be opened gives an empty range and the answer false.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Process folders have all-digit names; this skips entries such as "self" and "meminfo".
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string text = proc_text(entry.path() / "stat");
        // The process name may itself hold spaces and brackets, so the search runs from the end.
        // "42 (a) b) S 7 1" leaves "S 7 1", then "7 1" after the state, and "7" is compared with
        // our own id. A process that has already gone gives empty text and is skipped. Only direct
        // children match, not their children.
        const auto end_of_name = text.rfind(") ");
        if (end_of_name == std::string::npos)
            continue;
        // After the name: state, then the parent's id.
        std::string rest = text.substr(end_of_name + 2);
        rest = rest.substr(rest.find(' ') + 1);
        if (rest.substr(0, rest.find(' ')) != parent)
            continue;
        if (proc_text(entry.path() / "maps").find(file_name) != std::string::npos)
            return true;
    }
    return false;
}

class WebProcessModuleTest : public testing::GtkFixture {};

TEST_F(WebProcessModuleTest, TheAppsWebProcessLoadsItsModule) {
    WebKitWebContext* context =
        new_app_web_context(std::filesystem::path(BRIMLY_WEB_PROCESS_MODULE_DIR));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><p>module</p>", nullptr);
    // The web process starts while the loop turns, so its map is searched again after each
    // iteration until the module shows up or the default limit passes.
    EXPECT_TRUE(run_until([] { return child_maps(BRIMLY_WEB_PROCESS_MODULE_NAME); }));
    // Destroying the window takes the view inside it along, before the test drops its own
    // reference to the context.
    gtk_widget_destroy(window);
    g_object_unref(context);
}

TEST(FreedMemoryTest, AFreedLargeBlockLeavesNoLargeFreeTopInTheHeap) {
    // Must come before the allocations below, since it is their handling by the allocator that is
    // measured.
    keep_freed_memory_small();
    // Freeing a 4 MiB block would otherwise raise the thresholds past it, and the 2 MiB
    // block after it would come from the heap and stay there once freed. Volatile: the
    // compiler must not drop the allocations.
    void* volatile large = std::malloc(4 << 20);
    std::free(large);
    // keepcost is the free space at the top of the heap. Reading it after the first block is freed
    // leaves only the second block's effect in the comparison.
    const std::size_t free_top_before = mallinfo2().keepcost;
    void* volatile block = std::malloc(2 << 20);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 2 << 20);
    std::free(block);
    // The margin is half the block: 2 MiB left at the heap top would exceed it, while small shifts
    // stay below it.
    EXPECT_LT(mallinfo2().keepcost, free_top_before + (1 << 20));
}

}  // namespace
}  // namespace framework::gtk
