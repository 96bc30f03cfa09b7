/*
 * Keeps the keep-awake switch in a small JSON file that is read or rewritten whole on each call,
 * with nothing cached in between.
 */
#include "desktop/desktop_settings.hpp"

#include <fcntl.h>

#include <nlohmann/json.hpp>

#include "util/fd.hpp"
#include "util/file_io.hpp"
#include "util/utf8.hpp"

namespace shell {

bool read_keep_awake_setting(const std::string& state_dir) {
    auto text = util::read_file(util::join_path(state_dir, DESKTOP_SETTINGS_NAME));
    if (!text || !util::is_valid_utf8(*text)) {
        return false;
    }
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so falls into the check below.
    const auto settings = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (!settings.is_object()) {
        return false;
    }
    const auto member = settings.find("keep_awake");
    return member != settings.end() && member->is_boolean() && member->get<bool>();
}

void write_keep_awake_setting(const std::string& state_dir, bool keep_awake) {
    [[maybe_unused]] auto ignored = util::create_directories(state_dir);
    const std::string text = nlohmann::ordered_json{{"keep_awake", keep_awake}}.dump();
    const std::string path = util::join_path(state_dir, DESKTOP_SETTINGS_NAME);
    // O_TRUNC empties an older file first, so no tail of a longer text survives the new one.
    util::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd) {
        [[maybe_unused]] auto written = util::write_all(fd.get(), text);
    }
}

}  // namespace shell
