#pragma once

#include <string>

namespace framework::gtk::testing {

// The policy source that allows exactly `script` inline: "'sha256-<base64>'".
// Worked out with GLib, apart from the framework's own hashing.
std::string sha256_source(const std::string& script);

}  // namespace framework::gtk::testing
