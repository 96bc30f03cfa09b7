// libFuzzer target for the sign-in module's callback check. The input is the state, a newline,
// then the address. No crash, and an accepted code is bound to its state and issuer: the same
// address with any other state, or with an issuer other than the one it names, is refused.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "callback_code.hpp"
#include "url_parts.hpp"

namespace {

constexpr std::string_view ISSUER = "https://id.example.com/";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t newline = text.find('\n');
    if (newline == std::string_view::npos)
        return 0;
    const std::string state(text.substr(0, newline));
    const std::string address(text.substr(newline + 1));

    (void)account_auth_native::parse_url_parts(address);
    const auto items = account_auth_native::parse_query_items(address);
    const auto code = account_auth_native::callback_code(address, state, ISSUER);
    if (!code)
        return 0;
    if (code->empty() || code->size() > 8'192)
        __builtin_trap();
    if (account_auth_native::callback_code(address, state + "x", ISSUER))
        __builtin_trap();
    const auto other_issuer = account_auth_native::callback_code(address, state, "https://other/");
    const bool names_issuer =
        items &&
        std::ranges::find(*items, "iss", &account_auth_native::QueryItem::name) != items->end();
    if (other_issuer.has_value() == names_issuer)
        __builtin_trap();
    return 0;
}
