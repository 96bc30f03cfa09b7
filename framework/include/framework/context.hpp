#pragma once

// What the framework takes from the application: its identity, the policy of
// its pages, the grants of its commands, its local content, the default window
// icon and the page-API scripts. Built once by the application, handed to
// AppBuilder::build() and never changed afterwards.
//
// Thread safety: immutable after build(); read from any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/acl.hpp"
#include "framework/assets.hpp"
#include "framework/csp.hpp"
#include "framework/image.hpp"
#include "framework/result.hpp"

namespace framework {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;     // identifiers joined by ".", empty when none
    std::string build_metadata;  // empty when none

    // "MAJOR.MINOR.PATCH[-pre][+build]"; fails on anything else.
    static Result<SemVer> parse(std::string_view text);
    [[nodiscard]] std::string to_string() const;

    friend bool operator==(const SemVer&, const SemVer&) = default;
};

struct AppIdentity {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;  // reverse-DNS bundle identifier
    CspPolicy csp;
    bool global_api_enabled = true;
    // Loaded instead of local content by development builds only.
    std::string dev_url;
    std::string frontend_dist;
    std::vector<std::string> bundle_icons;
};

struct AppContext {
    AppConfig config;
    AppIdentity package;
    Image default_window_icon;
    CommandAuthority command_authority;
    std::unique_ptr<AssetProvider> assets;
    // Added, in this order, to every page of the application's windows.
    std::vector<std::string_view> global_api_scripts;
};

}  // namespace framework
