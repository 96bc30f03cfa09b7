#pragma once

#include <nlohmann/json.hpp>

namespace framework {

// Field order matters in the answers the page sees, so every JSON value keeps it.
using Json = nlohmann::ordered_json;

}  // namespace framework
