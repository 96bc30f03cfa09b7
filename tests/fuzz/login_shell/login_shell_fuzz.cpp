// libFuzzer target for the parser of what the login shell printed (valid UTF-8, as the reader
// passes it on). Every variable it reads has a name without "=", line breaks or white space,
// and printing the variables again between the markers reads back the same variables.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "agent_server/login_shell_env.hpp"
#include "util/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view output(reinterpret_cast<const char*>(data), size);
    if (!util::is_valid_utf8(output))
        return 0;
    const shell::EnvMap env = shell::parse_captured_env(output);

    // CRLF endings: the parser drops one "\r" before each "\n", so a value ending in "\r" survives.
    std::string printed = "profile noise\r\n" + std::string(shell::ENV_START_MARKER) + "\r\n";
    for (const auto& [name, value] : env) {
        if (name.empty() || name.find_first_of("=\n") != std::string::npos ||
            util::contains_unicode_whitespace(name) || value.find('\n') != std::string::npos)
            __builtin_trap();
        printed += name + "=" + value + "\r\n";
    }
    printed += std::string(shell::ENV_END_MARKER) + "\r\nAFTER=end\r\n";
    if (shell::parse_captured_env(printed) != env)
        __builtin_trap();
    return 0;
}
