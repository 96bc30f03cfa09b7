#include "desktop/desktop_settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "util/fd.hpp"
#include "util/file_io.hpp"
#include "util/utf8.hpp"

namespace shell {
namespace {

// Created when missing, truncated when a regular file; anything else of that
// name is left alone rather than opened, since opening a FIFO for writing
// waits for a reader.
util::UniqueFd open_regular_for_writing(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return {};
    }
    util::UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666));
    if (fd && (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))) {
        return {};
    }
    return fd;
}

}  // namespace

bool read_keep_awake_setting(const std::string& state_dir) {
    // A FIFO or device of that name is refused unopened, so the start never
    // blocks on it.
    auto text = util::read_regular_file(util::join_path(state_dir, DESKTOP_SETTINGS_NAME),
                                        util::Links::Follow);
    if (!text || !util::is_valid_utf8(*text)) {
        return false;
    }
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
    util::UniqueFd fd = open_regular_for_writing(path);
    if (fd) {
        [[maybe_unused]] auto written = util::write_all(fd.get(), text);
    }
}

}  // namespace shell
