#pragma once

// UTF-8 checks that tell where the first fault lies. Thread-safe (pure).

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

}  // namespace vyx_stt
