/*
 * Reads the operation, state and optional url from a command call, in that order, and returns the
 * first extraction error unchanged, so a call with several bad arguments reports only the first.
 */
#include "account_auth/account_auth_args.hpp"

#include "framework/extract.hpp"

namespace account_auth {

framework::Result<AccountAuthArgs> account_auth_args(const framework::CommandCall& call) {
    auto operation = framework::required_arg<std::string>(call, "operation");
    if (!operation) {
        return framework::fail(std::move(operation.error()));
    }
    auto state = framework::required_arg<std::string>(call, "state");
    if (!state) {
        return framework::fail(std::move(state.error()));
    }
    // The outer result carries the extraction error, the inner optional an absent url.
    auto url = framework::optional_arg<std::string>(call, "url");
    if (!url) {
        return framework::fail(std::move(url.error()));
    }
    return AccountAuthArgs{std::move(*operation), std::move(*state), std::move(*url)};
}

}  // namespace account_auth
