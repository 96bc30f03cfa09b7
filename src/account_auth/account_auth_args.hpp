#pragma once

// The `account_authenticate` arguments as the dispatcher extracts them, with
// the framework's texts for a missing or mistyped argument. Thread-safe.

#include "account_auth/account_authenticate.hpp"
#include "framework/command.hpp"
#include "framework/result.hpp"

namespace account_auth {

[[nodiscard]] framework::Result<AccountAuthArgs> account_auth_args(
    const framework::CommandCall& call);

}  // namespace account_auth
