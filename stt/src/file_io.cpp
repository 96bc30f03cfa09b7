/*
 * Writes a byte string straight into its target path, and answers two questions about a path with
 * a single stat call each. stat follows links, so a link counts as what it points to.
 */
#include "file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/fd.hpp"
#include "util/file_io.hpp"

namespace vyx_stt {

std::expected<void, std::string> write_file_in_place(const std::filesystem::path& path,
                                                     std::string_view bytes) {
    util::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file) {
        return std::unexpected(util::os_error_text(errno));
    }
    if (auto written = util::write_all(file.get(), bytes); !written) {
        return written;
    }
    // Closed by hand so that a late write error reaches the caller; release() keeps the guard from
    // closing again.
    if (::close(file.release()) != 0) {
        return std::unexpected(util::os_error_text(errno));
    }
    return {};
}

bool names_regular_file(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool metadata_readable(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace vyx_stt
