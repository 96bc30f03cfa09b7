// The framework's own window commands on the GTK backend, called the way the
// page's channel delivers them.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/app_core.hpp"
#include "framework/app.hpp"
#include "framework/local_content.hpp"
#include "gtk/gtk_backend.hpp"
#include "test_context.hpp"

namespace framework {
namespace {

// The commands this test sends. make_context grants them to window "main" for local content, which
// matches the label and origin that call() puts in its requests, so a new command must be added
// here as well.
const std::vector<std::string> GRANTS = {"plugin:window|inner_size",
                                         "plugin:window|outer_size",
                                         "plugin:window|scale_factor",
                                         "plugin:window|is_maximized",
                                         "plugin:window|is_visible",
                                         "plugin:window|minimize",
                                         "plugin:window|toggle_maximize",
                                         "plugin:window|close",
                                         "plugin:window|is_decorated",
                                         "plugin:window|available_monitors",
                                         "plugin:window|current_monitor",
                                         "plugin:window|theme",
                                         "plugin:image|from_bytes",
                                         "plugin:image|size",
                                         "plugin:image|rgba"};

// Calls `command` from the main window's local page, on the main thread.
Result<Json> call(const AppHandle& app, const std::string& command, Json payload = Json::object()) {
    // The lambda may capture by reference because this thread waits until it has run on the main
    // thread.
    auto answer = post_and_wait(app.main_thread(), [&]() -> Result<Json> {
        // This error remains if the command doesn't answer before handle_ipc returns. The
        // responder writes to this local, so the helper suits commands that answer during the
        // call, not later.
        Result<Json> out = fail("no answer");
        app.core()->handle_ipc(
            IpcRequest{command, std::move(payload), "main", "main", std::string(LOCAL_ORIGIN)},
            Responder([&out](ResponseKind kind, std::string json) {
                Json value = Json::parse(json);
                // An error that is a JSON string becomes the plain message; any other JSON is
                // written out as text.
                out = kind == ResponseKind::success
                          ? Result<Json>(value)
                          : Result<Json>(
                                fail(value.is_string() ? value.get<std::string>() : value.dump()));
            }));
        return out;
    });
    // The outer result fails when the function could not be run on the main thread, the inner one
    // when the command itself failed. Callers see both as one error.
    if (!answer)
        return fail(answer.error());
    return *answer;
}

std::vector<std::uint8_t> png_of_two_pixels() {
    // One opaque red and one opaque blue pixel at four bytes each, so a row is 2 * 4 = 8 bytes.
    // The pixbuf borrows this array without copying it, so the array must outlive it.
    const guint8 pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(pixels, GDK_COLORSPACE_RGB, TRUE, 8, 2, 1, 8, nullptr, nullptr);
    gchar* buffer = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
    // Copied out before the buffer, which GLib allocated, is freed.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return out;
}

TEST(GtkBuiltins, WindowCommandsTheTitleBarUses) {
    AppBuilder builder;
    // The window is created during setup, so a failure there comes back as the setup's error.
    builder.setup([](const AppHandle& app) -> Result<void> {
        WindowOptions options;
        options.label = "main";
        options.url = WebviewUrl::app("index.html");
        options.inner_size = {640, 480};
        options.decorations = Decorations::none;
        if (auto window = app.build_window(std::move(options)); !window)
            return fail(window.error());
        return {};
    });
    auto app = std::move(builder).build(testing::make_context(GRANTS), make_gtk_backend());
    ASSERT_TRUE(app) << app.error();

    // Both are declared outside the callback because they are needed after the loop has ended: the
    // thread to be joined, the flag to be checked.
    std::thread driver;
    std::atomic<bool> finished = false;
    const int code = app->run_return([&](const AppHandle& handle, const RunEvent& event) {
        // The callback receives other events too; the driver must start once the loop is ready to
        // take posted work.
        if (event.kind != RunEventKind::ready)
            return;
        // The commands are sent from a second thread because call() blocks until the main thread
        // has run them. Waiting inside this callback would hold up the very loop that has to do
        // the work. The handle is copied, so it stays valid after the callback returns.
        driver = std::thread([handle, &finished] {
            // Polls up to 100 times with 50 ms between tries, about five seconds plus the calls.
            // An error counts as not yet visible, so early failures are simply retried.
            for (int i = 0; i < 100 && call(handle, "plugin:window|is_visible") != Json(true); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Being visible doesn't mean the size has settled, so the window gets a little longer
            // before it is measured.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));

            EXPECT_EQ(call(handle, "plugin:window|inner_size"),
                      Result<Json>(Json{{"width", 640}, {"height", 480}}));
            EXPECT_EQ(call(handle, "plugin:window|scale_factor"), Result<Json>(Json(1.0)));
            EXPECT_EQ(call(handle, "plugin:window|is_decorated"), Result<Json>(Json(false)));
            auto outer = call(handle, "plugin:window|outer_size");
            ASSERT_TRUE(outer) << outer.error();
            // The outer size includes any frame, so it can't be narrower than the requested 640.
            EXPECT_GE((*outer)["width"].get<int>(), 640);
            auto monitors = call(handle, "plugin:window|available_monitors");
            ASSERT_TRUE(monitors) << monitors.error();
            // The expected values describe the test display: one monitor of 1920 by 1080, at the
            // scale factor of 1 checked above.
            ASSERT_EQ(monitors->size(), 1U);
            EXPECT_EQ((*monitors)[0]["size"], (Json{{"width", 1920}, {"height", 1080}}));
            EXPECT_EQ(call(handle, "plugin:window|current_monitor")->at("size"),
                      (*monitors)[0]["size"]);
            auto theme = call(handle, "plugin:window|theme");
            ASSERT_TRUE(theme) << theme.error();
            // The theme depends on the desktop settings, so either name is accepted.
            EXPECT_TRUE(*theme == "light" || *theme == "dark");

            // Without a window manager the states do not change; the requests still run.
            EXPECT_EQ(call(handle, "plugin:window|minimize"), Result<Json>(Json(nullptr)));
            EXPECT_EQ(call(handle, "plugin:window|toggle_maximize"), Result<Json>(Json(nullptr)));
            auto maximized = call(handle, "plugin:window|is_maximized");
            ASSERT_TRUE(maximized) << maximized.error();
            // Just the type is checked, as the request to maximise may have had no effect.
            EXPECT_TRUE(maximized->is_boolean());

            const auto png = png_of_two_pixels();
            // The answer is an id for the decoded image, which the next two calls pass back to
            // reach it.
            auto rid = call(handle, "plugin:image|from_bytes", {{"bytes", png}});
            ASSERT_TRUE(rid) << rid.error();
            EXPECT_EQ(call(handle, "plugin:image|size", {{"rid", *rid}}),
                      Result<Json>(Json{{"width", 2}, {"height", 1}}));
            // PNG is lossless, so the decoded bytes must equal the eight that went in.
            EXPECT_EQ(call(handle, "plugin:image|rgba", {{"rid", *rid}}),
                      Result<Json>(Json({255, 0, 0, 255, 0, 0, 255, 255})));
            // Three bytes that are no image must give an error, not an id.
            EXPECT_FALSE(call(handle, "plugin:image|from_bytes", {{"bytes", {1, 2, 3}}}));

            EXPECT_EQ(call(handle, "plugin:window|close"), Result<Json>(Json(nullptr)));
            // Set after the last check, so a loop that ends for some other reason, such as the
            // window closing, leaves it false.
            finished = true;
            handle.exit(0);
        });
    });
    // The thread exists only if the ready event came, and it must be joined before its object is
    // destroyed, or the program would terminate.
    if (driver.joinable())
        driver.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace framework
