/*
 * Builds the application context for the plugin tests and gives them helpers for environment
 * variables, scripts and files. The context joins the application's permissions to one fixed page,
 * and open_main_window then creates the window that most commands are sent from.
 */
#include "plugin_fixture.hpp"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "context/permission_catalogue.hpp"

namespace framework::plugins::testing {

namespace {

class OnePage final : public AssetProvider {
  public:
    std::optional<AssetBytes> get(std::string_view path) const override {
        // The match is exact, leading slash included; other paths have no asset.
        if (path != "/index.html")
            return std::nullopt;
        std::string page = "<html>page</html>";
        return AssetBytes(page.begin(), page.end());
    }
    void iter(const std::function<void(std::string_view, std::span<const std::uint8_t>)>&)
        const override {}
    std::vector<CspHashEntry> csp_hashes(std::string_view) const override { return {}; }
};

}  // namespace

AppContext make_app_context() {
    AppContext context;
    context.config.product_name = "Brimly Tessaro";
    context.config.identifier = "com.lumora.brimly.tessaro";
    context.config.csp.insert("default-src", "'self'");
    context.package.name = "Brimly Tessaro";
    context.package.version = *SemVer::parse("1.0.6");
    auto catalogue = ::context::permission_catalogue();
    // Resolving needs the catalogue, so it comes before the catalogue is moved into the authority.
    auto resolved = resolve_capabilities(catalogue, {::context::app_capability()});
    context.command_authority = CommandAuthority(std::move(catalogue), std::move(*resolved));
    context.assets = std::make_unique<OnePage>();
    return context;
}

Result<void> open_main_window(const AppHandle& app) {
    WindowOptions main;
    main.label = "main";
    auto built = app.build_window(std::move(main));
    if (!built)
        return fail(built.error());
    return {};
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : m_name(std::move(name)) {
    // The old value is copied before setenv, which may invalidate the pointer. A variable that was
    // unset leaves m_old without a value, and the destructor then unsets it again; one that was
    // empty is restored as empty.
    if (const char* old = std::getenv(m_name.c_str()))
        m_old = old;
    ::setenv(m_name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_old)
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

void write_program(const std::filesystem::path& dir,
                   const std::string& name,
                   const std::string& body) {
    const auto path = dir / name;
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it can be run.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::string read_text(const std::filesystem::path& path) {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace framework::plugins::testing
