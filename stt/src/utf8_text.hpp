#pragma once

// UTF-8 checks with the position of the first fault, and White_Space
// trimming. Thread-safe (pure).

#include <cstddef>
#include <optional>
#include <string_view>

namespace vyx_stt {

struct Utf8Fault {
    // Bytes of valid text before the fault.
    std::size_t valid_up_to = 0;
    // Length of the invalid sequence; nothing when the text ends inside an
    // incomplete one.
    std::optional<std::size_t> error_length;
};

[[nodiscard]] std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes);

// Strips leading and trailing characters with the Unicode White_Space
// property from valid UTF-8 text.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

}  // namespace vyx_stt
