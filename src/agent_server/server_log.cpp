/*
 * Prepares the log file for one launch under the state directory, keeping a single earlier log
 * beside it.
 */
#include "agent_server/server_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "util/file_io.hpp"

namespace shell {

std::optional<util::UniqueFd> open_server_log(const std::string& state_dir) {
    const std::string logs = util::join_path(state_dir, "logs");
    if (!util::create_directories(logs)) {
        return std::nullopt;
    }
    const std::string log = util::join_path(logs, SERVER_LOG_NAME);
    struct stat info {};
    if (::stat(log.c_str(), &info) == 0) {
        // rename replaces an older ".old" file. Its result is not checked: if it fails, O_TRUNC
        // below still empties the log.
        std::rename(log.c_str(), util::join_path(logs, SERVER_LOG_OLD_NAME).c_str());
    }
    util::UniqueFd fd(::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd) {
        return std::nullopt;
    }
    return fd;
}

}  // namespace shell
