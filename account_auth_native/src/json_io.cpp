/*
 * Turns the JSON library's failures into plain return values, so callers need no handler for its
 * exceptions.
 */
#include "json_io.hpp"

namespace account_auth_native {

std::optional<nlohmann::ordered_json> read_json(std::string_view text) {
    auto value = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::string write_json(const nlohmann::ordered_json& value) {
    try {
        // dump() throws when a string inside the value is not valid UTF-8.
        return value.dump();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

}  // namespace account_auth_native
