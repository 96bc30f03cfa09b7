/*
 * Joins two separately drawn UUIDs into one token; if either draw fails its error is returned, so
 * a half-length token never is.
 */
#include "startup/startup_token.hpp"

#include "util/uuid.hpp"

namespace shell {

std::expected<std::string, std::string> generate_api_token() {
    auto first = util::random_uuid_v4();
    if (!first) {
        return std::unexpected(first.error());
    }
    auto second = util::random_uuid_v4();
    if (!second) {
        return std::unexpected(second.error());
    }
    return util::uuid_simple(*first) + util::uuid_simple(*second);
}

}  // namespace shell
