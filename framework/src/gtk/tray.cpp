/*
 * Shows a tray icon through the app indicator library, which takes an icon as a name looked up in
 * a folder, so images are first written there as PNG files. create_gtk_tray checks the menu, makes
 * the folder and calls build(), which has to succeed before the setters are used, as they need the
 * indicator. A click travels from the menu item's signal closure to the TrayMenuModel by index.
 * Menu, item pointers and model belong together: set_menu replaces them as a set, and the menu is
 * destroyed before the model its closures point into.
 */
#include "gtk/tray.hpp"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>

#include "gtk/gobject_ptr.hpp"
#include "gtk/tray_menu.hpp"

namespace framework::gtk {

namespace {

// Shared by all trays of the process, so each icon written gets a new file name and a changed
// image reaches the indicator as a changed name.
std::atomic<unsigned> g_icon_serial{0};

// A private folder (0700) for the icon file: the runtime folder when there
// is one, else the temporary folder. Removed with the tray.
class IconDir {
  public:
    static Result<IconDir> create() {
        const char* runtime = g_get_user_runtime_dir();
        std::filesystem::path base = runtime != nullptr ? runtime : g_get_tmp_dir();
        // mkdtemp overwrites the six X characters in place, so afterwards this string holds the
        // real folder name.
        std::string pattern = (base / "brimly-tray-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return fail(
                fmt::format("cannot create a folder for the tray icon in {}", base.string()));
        return IconDir(pattern);
    }
    // The source's path is emptied explicitly, so that only the last holder removes the folder.
    IconDir(IconDir&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
    IconDir& operator=(IconDir&&) = delete;
    ~IconDir() {
        // The error_code overload reports a failed removal instead of throwing out of the
        // destructor.
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

  private:
    explicit IconDir(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path m_path;
};

// Writes the image as <dir>/<name>.png.
Result<void> write_icon(const Image& image,
                        const std::filesystem::path& dir,
                        const std::string& name) {
    // gdk-pixbuf is given dimensions but no buffer length, so the image has to be checked before
    // it is wrapped.
    if (!image.is_valid())
        return fail("the tray icon is not a valid RGBA image");
    // The pixbuf borrows the pixels without copying or freeing them, so the image must outlive it.
    // Rows follow each other without padding: at 4 bytes a pixel, a width of 32 gives a stride of
    // 128.
    GObjectPtr<GdkPixbuf> pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
        image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
        static_cast<int>(image.height), static_cast<int>(image.width * 4), nullptr, nullptr));
    GError* error = nullptr;
    const std::string file = (dir / (name + ".png")).string();
    if (!gdk_pixbuf_save(pixbuf.get(), file.c_str(), "png", &error, nullptr)) {
        // Formatted before the error is cleared, because the text is read from it.
        std::string message = fmt::format("cannot write the tray icon: {}",
                                          error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        return fail(std::move(message));
    }
    return {};
}

// Ties a menu widget to its entry in the model. The pointer is not owned, so the model must
// outlive the menu whose items carry these closures.
struct ItemClosure {
    const TrayMenuModel* model;
    std::size_t index;
};

void on_item_activated(GtkMenuItem*, gpointer data) {
    const auto* closure = static_cast<const ItemClosure*>(data);
    closure->model->choose(closure->index);
}

void free_item_closure(gpointer data, GClosure*) {
    delete static_cast<ItemClosure*>(data);
}

class IndicatorTray final : public GtkTray {
  public:
    IndicatorTray(TrayMenuModel model,
                  IconDir icon_dir,
                  std::function<void(const std::string&)> on_menu_item)
        : m_model(std::make_unique<TrayMenuModel>(std::move(model))),
          m_icon_dir(std::move(icon_dir)),
          m_on_menu_item(std::move(on_menu_item)) {}

    ~IndicatorTray() override {
        // The indicator is still null if build() failed before creating it. It is released here in
        // the body, ahead of the members, so it is gone before IconDir removes the folder with its
        // icon file.
        if (m_indicator)
            app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_PASSIVE);
        m_indicator.reset();
        // The menu's signal closures point into the model: the menu goes first.
        if (m_menu)
            gtk_widget_destroy(GTK_WIDGET(m_menu.get()));
        m_menu.reset();
    }

    Result<void> set_icon(std::optional<Image> icon) override {
        std::string icon_name = "application-x-executable";
        if (icon) {
            icon_name = fmt::format("{}-icon-{}", m_id, g_icon_serial.fetch_add(1));
            // A failed write returns before m_icon_name changes, so the current icon stays. Files
            // of earlier icons remain until the folder is removed.
            if (auto written = write_icon(*icon, m_icon_dir.path(), icon_name); !written)
                return written;
        }
        m_icon_name = icon_name;
        app_indicator_set_icon_full(m_indicator.get(), m_icon_name.c_str(), m_tooltip.c_str());
        return {};
    }

    Result<void> set_menu(std::optional<Menu> menu) override {
        // The new model is made first, so a menu that is refused leaves the old one working.
        auto model = TrayMenuModel::create(menu, m_on_menu_item);
        if (!model)
            return fail(std::move(model.error()));
        // The old menu's signal closures point into the old model: it goes first.
        if (m_menu)
            gtk_widget_destroy(GTK_WIDGET(m_menu.get()));
        m_menu.reset();
        // These pointers belonged to the menu just destroyed.
        m_items.clear();
        m_model = std::make_unique<TrayMenuModel>(std::move(*model));
        build_menu();
        // The indicator knows only the menu it was last given, so the rebuilt one has to be handed
        // over.
        app_indicator_set_menu(m_indicator.get(), GTK_MENU(m_menu.get()));
        return {};
    }

    Result<void> set_tooltip(const std::string& tooltip) override {
        m_tooltip = tooltip;
        app_indicator_set_title(m_indicator.get(), m_tooltip.c_str());
        // The description can only be set along with an icon name, so the current name is sent
        // again.
        app_indicator_set_icon_full(m_indicator.get(), m_icon_name.c_str(), m_tooltip.c_str());
        return {};
    }

    Result<void> set_title(const std::string& title) override {
        // The second text is the guide for the label's width; passing the title itself asks for no
        // more room than it needs.
        app_indicator_set_label(m_indicator.get(), title.c_str(), title.c_str());
        return {};
    }

    Result<void> set_visible(bool visible) override {
        app_indicator_set_status(m_indicator.get(), visible ? APP_INDICATOR_STATUS_ACTIVE
                                                            : APP_INDICATOR_STATUS_PASSIVE);
        return {};
    }

    Result<void> build(const BackendTrayConfig& config) {
        build_menu();
        // The process id keeps two running instances apart. With an empty id and process 4711 this
        // gives "tray-4711", and the first icon written is named "tray-4711-icon-0".
        m_id = fmt::format("{}-{}", config.id.empty() ? "tray" : config.id, ::getpid());
        const std::string& id = m_id;
        m_tooltip = config.tooltip;
        std::string icon_name;
        if (config.icon) {
            icon_name = fmt::format("{}-icon-{}", id, g_icon_serial.fetch_add(1));
            if (auto written = write_icon(*config.icon, m_icon_dir.path(), icon_name); !written)
                return written;
        }
        // The icon is drawn as a monochrome glyph already: this desktop has no
        // template tinting, so icon_is_template needs nothing further.
        m_indicator = GObjectPtr<AppIndicator>::adopt(app_indicator_new_with_path(
            id.c_str(), icon_name.empty() ? "application-x-executable" : icon_name.c_str(),
            APP_INDICATOR_CATEGORY_APPLICATION_STATUS, m_icon_dir.path().c_str()));
        if (!m_indicator)
            return fail("cannot create the tray icon");
        // Kept non-empty even without an image, since set_tooltip passes it back to the indicator.
        m_icon_name = icon_name.empty() ? "application-x-executable" : icon_name;
        if (!config.tooltip.empty()) {
            app_indicator_set_title(m_indicator.get(), config.tooltip.c_str());
            if (!icon_name.empty())
                app_indicator_set_icon_full(m_indicator.get(), icon_name.c_str(),
                                            config.tooltip.c_str());
        }
        app_indicator_set_menu(m_indicator.get(), GTK_MENU(m_menu.get()));
        app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
        return {};
    }

    [[nodiscard]] std::vector<std::string> menu_labels_for_testing() const override {
        std::vector<std::string> labels;
        for (GtkWidget* item : m_items)
            labels.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(item)));
        return labels;
    }

    bool activate_for_testing(const std::string& id) override {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            // Index i means the same entry in both lists, because build_menu adds one widget per
            // item in order. Activating the widget takes the same signal path as a click; of
            // duplicate ids the first wins, and an unknown one gives false.
            if (m_model->items()[i].id == id) {
                gtk_menu_item_activate(GTK_MENU_ITEM(m_items[i]));
                return true;
            }
        }
        return false;
    }

  private:
    void build_menu() {
        // A new menu starts with a floating reference; sinking it makes it a real one for the
        // pointer to adopt.
        m_menu = GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
        for (std::size_t i = 0; i < m_model->items().size(); ++i) {
            const MenuItem& item = m_model->items()[i];
            GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
            gtk_widget_set_sensitive(widget, item.enabled);
            // The connection owns the closure and frees it through free_item_closure when the
            // widget is destroyed.
            g_signal_connect_data(widget, "activate", G_CALLBACK(on_item_activated),
                                  new ItemClosure{m_model.get(), i}, &free_item_closure,
                                  static_cast<GConnectFlags>(0));
            gtk_menu_shell_append(GTK_MENU_SHELL(m_menu.get()), widget);
            gtk_widget_show(widget);
            m_items.push_back(widget);
        }
    }

    std::unique_ptr<TrayMenuModel> m_model;
    IconDir m_icon_dir;
    std::function<void(const std::string&)> m_on_menu_item;
    std::string m_id;
    std::string m_icon_name;
    std::string m_tooltip;
    GObjectPtr<GtkWidget> m_menu;
    std::vector<GtkWidget*> m_items;  // owned by the menu
    GObjectPtr<AppIndicator> m_indicator;
};

}  // namespace

Result<std::unique_ptr<GtkTray>> create_gtk_tray(BackendTrayConfig config) {
    // Checked before the folder is created, so a bad menu leaves nothing on disk.
    auto model = TrayMenuModel::create(config.menu, config.on_menu_item);
    if (!model)
        return fail(std::move(model.error()));
    auto icon_dir = IconDir::create();
    if (!icon_dir)
        return fail(std::move(icon_dir.error()));
    // The callback leaves config here; build() below reads only the id, tooltip and icon. If
    // build() fails, destroying the tray also removes its folder.
    auto tray = std::make_unique<IndicatorTray>(std::move(*model), std::move(*icon_dir),
                                                std::move(config.on_menu_item));
    if (auto built = tray->build(config); !built)
        return fail(std::move(built.error()));
    return std::unique_ptr<GtkTray>(std::move(tray));
}

}  // namespace framework::gtk
