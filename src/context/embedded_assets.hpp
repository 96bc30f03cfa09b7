#pragma once

#include "context/asset_table.hpp"

namespace context {

// The web interface compiled into this program at build time. Fills the record with
// references to constant data only: no allocation, no file access.
[[nodiscard]] AssetTable embedded_asset_table();

}  // namespace context
