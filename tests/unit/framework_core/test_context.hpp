#pragma once

// Small contexts and asset providers for the framework's own tests.

#include <map>
#include <string>
#include <vector>

#include "framework/context.hpp"

namespace framework::testing {

// Assets held in memory, with hashes per page and for every page.
class MapAssets final : public AssetProvider {
  public:
    std::map<std::string, std::string> files;
    std::vector<CspHashEntry> global_hashes;
    std::map<std::string, std::vector<CspHashEntry>> page_hashes;

    std::optional<AssetBytes> get(std::string_view path) const override;
    void iter(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit)
        const override;
    std::vector<CspHashEntry> csp_hashes(std::string_view path) const override;
};

// Grants `commands` ("plugin:window|close") to window "main" from local content.
CommandAuthority authority_granting(const std::vector<std::string>& commands);

// A context with a one-page asset table and the given grants.
AppContext make_context(const std::vector<std::string>& granted = {});

}  // namespace framework::testing
