/*
 * Turns one feed document into a yes, no or error answer about a newer release. `parse` reduces
 * either accepted JSON shape to an `UpdateInfo`, and `validate_release` then checks its link, its
 * notes length and finally the two versions. The first failing check decides the message, so
 * reordering them changes what the user reads. An empty optional means the checks passed and the
 * release is not newer.
 */
#include "updates/release_validation.hpp"

#include "updates/release_version.hpp"
#include "url/url.hpp"

namespace updates {
namespace {

constexpr const char* UNAVAILABLE = "The release information is unavailable.";
constexpr const char* UNVERIFIED = "The release information could not be verified.";

std::optional<UpdateInfo> read_update_info(const nlohmann::json& value) {
    if (value.is_array()) {
        // The size test comes first so that the three index accesses stay in range.
        if (value.size() != 3 || !value[0].is_string() || !value[1].is_string() ||
            !value[2].is_string())
            return std::nullopt;
        return UpdateInfo{value[0].get<std::string>(), value[1].get<std::string>(),
                          value[2].get<std::string>()};
    }
    if (!value.is_object())
        return std::nullopt;
    UpdateInfo info;
    // Each member name is paired with the field it fills; a missing or non-string member rejects
    // the whole object, while extra members are ignored.
    for (auto [key, field] : {std::pair{"version", &info.version}, std::pair{"notes", &info.notes},
                              std::pair{"url", &info.url}}) {
        auto member = value.find(key);
        if (member == value.end() || !member->is_string())
            return std::nullopt;
        *field = member->get<std::string>();
    }
    return info;
}

bool link_points_under_base(const url::Url& link, const ReleasePageBase& base) {
    std::string host = link.hostname();
    if (host.empty() || (host != base.host && host != "www." + base.host))
        return false;
    if (!link.pathname().starts_with(base.path_prefix))
        return false;
    if (link.scheme() != "https")
        return false;
    return link.username().empty() && link.password().empty() && !link.explicit_port();
}

}  // namespace

const ReleasePageBase& release_page_base() {
    static const ReleasePageBase base{BRIMLY_RELEASE_HOST, BRIMLY_RELEASE_PREFIX};
    return base;
}

LookupResult parse(const nlohmann::json& value,
                   std::string_view current_version,
                   const ReleasePageBase& base) {
    auto info = read_update_info(value);
    // A wrong shape stops here, before any link or version is looked at.
    if (!info)
        return std::unexpected(UNAVAILABLE);
    return validate_release(*info, current_version, base);
}

LookupResult validate_release(const UpdateInfo& info,
                              std::string_view current_version,
                              const ReleasePageBase& base) {
    auto link = url::parse(info.url);
    if (!link)
        return std::unexpected("Invalid release link");
    // The limit counts bytes, not characters; notes of exactly 16000 bytes pass.
    if (!link_points_under_base(*link, base) || info.notes.size() > MAX_NOTES_BYTES)
        return std::unexpected(UNVERIFIED);

    auto published = parse_release_version(info.version);
    if (!published)
        return std::unexpected(published.error());
    // The running version goes through the same parser, so "Invalid minor version" can refer to
    // either version.
    auto current = parse_release_version(current_version);
    if (!current)
        return std::unexpected(current.error());

    // Equal versions give nothing too. Parts compare as numbers, so 1.10.0 is newer than 1.9.9.
    if (*published <= *current)
        return std::nullopt;
    return info;
}

}  // namespace updates
