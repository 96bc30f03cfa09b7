/*
 * Works out the state directory and passes it around through an environment variable.
 * default_state_dir_env runs first and fills the variable when it is absent; state_dir reads it
 * afresh on each call. The two have different fallbacks, so calling state_dir before the default
 * is set can name another directory.
 */
#include "startup/startup_state_dir.hpp"

#include <cstdlib>

#include "util/file_io.hpp"
#include "util/utf8.hpp"

namespace shell {
namespace {

// HOME when present and valid UTF-8, else the working directory.
std::string home_or_dot(const char* home) {
    if (home != nullptr && util::is_valid_utf8(home)) {
        return home;
    }
    return ".";
}

}  // namespace

std::string state_dir() {
    const std::string name(STATE_DIR_ENV);
    if (const char* value = std::getenv(name.c_str()); value && util::is_valid_utf8(value)) {
        return value;
    }
    return util::join_path(util::join_path(home_or_dot(std::getenv("HOME")), ".config"),
                           "helpmate");
}

// With home "/home/u" and no XDG value the result lies under "/home/u/.local/share". A relative
// XDG value such as "data" is ignored in the same way as an absent one.
std::string default_state_dir_for(const char* home, const char* xdg_data_home) {
    std::string data_home;
    if (xdg_data_home != nullptr && xdg_data_home[0] == '/' && util::is_valid_utf8(xdg_data_home)) {
        data_home = xdg_data_home;
    } else {
        data_home = util::join_path(home_or_dot(home), ".local/share");
    }
    return util::join_path(data_home, BUNDLE_IDENTIFIER);
}

void default_state_dir_env() {
    const std::string name(STATE_DIR_ENV);
    // Presence alone decides, so a value that state_dir will pass over as invalid UTF-8 is still
    // kept for child processes.
    if (std::getenv(name.c_str()) != nullptr) {
        return;
    }
    const std::string value =
        default_state_dir_for(std::getenv("HOME"), std::getenv("XDG_DATA_HOME"));
    ::setenv(name.c_str(), value.c_str(), 0);
}

}  // namespace shell
