/*
 * Joins the core's backend interface to the GLib main loop, GTK and WebKitGTK. Construction only
 * looks up the resource directory; initialize() then opens the display, creates the web context
 * and routes local-scheme requests to the host. run() blocks in the main loop until quit() ends it
 * and hands back the exit code. Each new window is given the loop, context and host held here, so
 * initialize() has to succeed before create_window() can.
 */
#include "gtk/gtk_backend.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <system_error>

#include "framework/local_content.hpp"
#include "framework/resource_dir.hpp"
#include "framework/startup_trace.hpp"
#include "gtk/desktop_queries.hpp"
#include "gtk/engine_settings.hpp"
#include "gtk/freed_memory.hpp"
#include "gtk/gtk_window.hpp"
#include "gtk/main_loop.hpp"
#include "gtk/quit_requests.hpp"
#include "gtk/scheme_server.hpp"
#include "gtk/tray.hpp"

namespace framework {

namespace {

using gtk::MainLoop;
using gtk::SchemeRequest;
using gtk::SchemeResponse;

std::optional<std::filesystem::path> find_resource_dir() {
    std::error_code error;
    // The link is resolved through the error_code overload, so a failure gives an empty result
    // instead of an exception, and the app runs on without a resource directory.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return resource_dir_of_executable(exe);
}

SchemeResponse to_scheme_response(AssetResponse asset) {
    SchemeResponse response;
    response.status = asset.status;
    // Read while the asset is still whole; the two lines below move its headers and body out.
    response.content_type = asset.content_type();
    response.headers = std::move(asset.headers);
    response.body = std::move(asset.body);
    return response;
}

class GtkBackend final : public Backend {
  public:
    GtkBackend() : m_resource_dir(find_resource_dir()) {}
    ~GtkBackend() override {
        // Still null when initialize() never ran or could not open the display. Otherwise this
        // drops the reference that new_app_web_context() returned.
        if (m_context)
            g_object_unref(m_context);
    }

    bool post(Task task) override { return m_loop.post(std::move(task)); }
    [[nodiscard]] bool is_main_thread() const override { return m_loop.is_main_thread(); }

    Result<void> initialize(BackendHost& host) override {
        gtk::keep_freed_memory_small();
        // Must be a named local: it has to be in place before gtk_init_check() and last until the
        // web context exists. Leaving this function by either return withdraws the variable.
        const gtk::StartupRendererChoice renderer(gtk::has_gpu_render_node());
        // gtk_init_check() reports a display that won't open through its return value, where
        // gtk_init() would end the process.
        if (!gtk_init_check(nullptr, nullptr))
            return fail("cannot open a display");
        startup_trace::mark("display open");
        // Kept only once the display is open, so after a failed start create_window() still sees
        // null and refuses. The host is borrowed, and the callbacks below hold references to it.
        m_host = &host;
        m_quit_signals.emplace([&host] { host.quit_requested(); });
        m_context = gtk::new_app_web_context(web_process_modules());
        g_signal_connect(m_context, "initialize-web-extensions",
                         G_CALLBACK(&GtkBackend::on_web_process_launch), nullptr);
        gtk::serve_scheme(
            m_context, std::string(LOCAL_SCHEME),
            [&host](const SchemeRequest& request) -> std::expected<SchemeResponse, std::string> {
                Result<AssetResponse> asset = host.serve_local(request.path);
                // A failed lookup travels on as the error text, not as a response with a status.
                if (!asset)
                    return std::unexpected(asset.error());
                return to_scheme_response(std::move(*asset));
            });
        startup_trace::mark("web context");
        return {};
    }

    int run(Task on_ready) override {
        // Posted before run() because run() does not return until the loop has ended.
        m_loop.post(std::move(on_ready));
        const int code = m_loop.run();
        // The quit callback refers to the host, so it is dropped as soon as the loop is over.
        m_quit_signals.reset();
        return code;
    }

    void quit(int code) override {
        // The loop is only told to quit on its own thread. A worker calling quit(3) posts a task
        // that carries the 3 and returns at once, possibly before the loop has ended.
        if (m_loop.is_main_thread()) {
            m_loop.quit(code);
            return;
        }
        m_loop.post([this, code] { m_loop.quit(code); });
    }

    [[nodiscard]] Result<std::unique_ptr<BackendWindow>> create_window(
        BackendWindowConfig config) override {
        // m_host doubles as the mark of a finished display setup; without it there is no context
        // or host to pass on.
        if (!m_host)
            return fail("the backend is not initialised");
        return gtk::create_gtk_window(m_loop, m_context, *m_host, std::move(config));
    }

    [[nodiscard]] Result<std::unique_ptr<BackendTray>> create_tray(
        BackendTrayConfig config) override {
        auto tray = gtk::create_gtk_tray(std::move(config));
        if (!tray)
            return fail(std::move(tray.error()));
        return std::unique_ptr<BackendTray>(std::move(*tray));
    }

    [[nodiscard]] std::optional<std::filesystem::path> resource_dir() const override {
        return m_resource_dir;
    }
    [[nodiscard]] Result<std::vector<MonitorInfo>> monitors() override {
        return gtk::list_monitors();
    }
    [[nodiscard]] Result<PhysicalPosition> cursor_position() override {
        return gtk::pointer_position();
    }
    [[nodiscard]] Result<DecodedImage> decode_image(std::span<const std::uint8_t> bytes) override {
        return gtk::decode_image_bytes(bytes);
    }

  private:
    // Where a build or an installation puts the web processes' module; absent elsewhere
    // (a test program's folder), and then the engine is not sent looking for it.
    [[nodiscard]] std::optional<std::filesystem::path> web_process_modules() const {
        if (!m_resource_dir)
            return std::nullopt;
        std::filesystem::path dir = gtk::web_process_module_dir(*m_resource_dir);
        std::error_code error;
        // With the error_code overload a missing or unreadable folder counts as false and does not
        // throw.
        if (!std::filesystem::is_directory(dir, error))
            return std::nullopt;
        return dir;
    }

    static void on_web_process_launch(WebKitWebContext*, gpointer) {
        startup_trace::mark("web process launch");
    }

    // Declared first and so destroyed last of the members, after the quit signals.
    MainLoop m_loop;
    std::optional<gtk::QuitSignals> m_quit_signals;
    std::optional<std::filesystem::path> m_resource_dir;
    BackendHost* m_host = nullptr;
    WebKitWebContext* m_context = nullptr;
};

}  // namespace

std::unique_ptr<Backend> make_gtk_backend() {
    return std::make_unique<GtkBackend>();
}

}  // namespace framework
