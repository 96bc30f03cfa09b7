/*
 * Turns an application name, program path and arguments into the text of a desktop entry and keeps
 * it as a file in the user's autostart folder. The text and path are built once in create();
 * enable(), disable() and is_enabled() then work only on that path, so the file system holds the
 * on/off state. Arguments pass through two layers of escaping, first as Exec words and then as an
 * entry value. Failures come back as Result texts, mostly built from errno.
 */
#include "plugins/autostart/autostart_entry.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace framework::plugins {

namespace {

// Any of these forces quotes around an Exec word. "%" is absent because exec_word() doubles it
// whether quoted or not.
constexpr std::string_view RESERVED = " \t\n\"'\\><~|&;$*?#()`";

// An empty or relative value counts as unset, so autostart_dir() moves on to its next choice.
bool is_absolute_dir_value(const char* value) {
    return value != nullptr && value[0] == '/';
}

// A desktop entry value: backslash and line breaks written as escapes.
std::string escape_value(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// Reads errno when called, so nothing that may change errno should come between the failed call
// and this one.
std::string errno_text(std::string_view what, const std::filesystem::path& path) {
    return fmt::format("{} {}: {}", what, path.string(), std::strerror(errno));
}

class Fd {
  public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    // Gives up ownership: the destructor then sees -1 and does not close the descriptor again.
    int release() { return std::exchange(m_fd, -1); }

  private:
    int m_fd;
};

Result<void> write_all(int fd, std::string_view text) {
    // write() may take only part of the text, so the loop drops what was written and goes on with
    // the rest.
    while (!text.empty()) {
        ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too; retrying it could loop forever.
        if (written <= 0)
            return fail(fmt::format("cannot write the autostart entry: {}", std::strerror(errno)));
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

Result<std::filesystem::path> autostart_dir(const char* xdg_config_home, const char* home) {
    if (is_absolute_dir_value(xdg_config_home))
        return std::filesystem::path(xdg_config_home) / "autostart";
    if (is_absolute_dir_value(home))
        return std::filesystem::path(home) / ".config" / "autostart";
    return fail("no configuration folder: neither XDG_CONFIG_HOME nor HOME is an absolute path");
}

std::string exec_word(std::string_view argument) {
    std::string word;
    const bool quoted =
        argument.empty() || argument.find_first_of(RESERVED) != std::string_view::npos;
    if (quoted)
        word.push_back('"');
    for (char c : argument) {
        // Inside quotes these four need a backslash: a$b becomes "a\$b", which escape_value()
        // later turns into "a\\$b" in the file.
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\'))
            word.push_back('\\');
        // A single "%" would start a field code in Exec, so 50% is written as 50%%.
        if (c == '%')
            word.push_back('%');
        word.push_back(c);
    }
    if (quoted)
        word.push_back('"');
    return word;
}

std::string desktop_entry_text(std::string_view name,
                               const std::filesystem::path& program,
                               const std::vector<std::string>& args) {
    std::string exec = exec_word(program.string());
    for (const std::string& arg : args)
        exec += " " + exec_word(arg);
    return fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.0\n"
        "Name={}\n"
        "Exec={}\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n",
        escape_value(name), escape_value(exec));
}

Result<AutostartEntry> AutostartEntry::create(std::filesystem::path dir,
                                              std::string_view name,
                                              std::filesystem::path program,
                                              std::vector<std::string> args) {
    std::string file_name(name);
    for (char& c : file_name)
        if (c == '/')
            c = '-';
    // Checked after the replacement, so "/" is accepted as "-". The entry's Name line still shows
    // the name as given.
    if (file_name.empty() || file_name == "." || file_name == "..")
        return fail(fmt::format("no usable autostart entry name in \"{}\"", name));
    AutostartEntry entry;
    entry.m_path = std::move(dir) / (file_name + ".desktop");
    entry.m_text = desktop_entry_text(name, program, args);
    return entry;
}

Result<void> AutostartEntry::enable() const {
    std::error_code error;
    std::filesystem::create_directories(m_path.parent_path(), error);
    if (error)
        return fail(
            fmt::format("cannot create {}: {}", m_path.parent_path().string(), error.message()));
    // The temporary file sits in the target's own folder because rename() replaces in one step
    // only within one file system.
    std::string temp = m_path.string() + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return fail(errno_text("cannot create", temp));
    auto written = write_all(fd.get(), m_text);
    // mkostemp() creates the file with mode 0600. From here each step runs only if the earlier
    // ones succeeded, so the first error is the one returned.
    if (written && ::fchmod(fd.get(), 0644) != 0)
        written = fail(errno_text("cannot set the mode of", temp));
    // Flushed before the rename, so a crash should not leave the final name on an entry with
    // missing contents.
    if (written && ::fsync(fd.get()) != 0)
        written = fail(errno_text("cannot write", temp));
    // Closes even after a failure, but reports a close error only when there is no earlier one.
    if (::close(fd.release()) != 0 && written)
        written = fail(errno_text("cannot write", temp));
    if (written && ::rename(temp.c_str(), m_path.c_str()) != 0)
        written = fail(errno_text("cannot replace", m_path));
    if (!written)
        ::unlink(temp.c_str());
    return written;
}

Result<void> AutostartEntry::disable() const {
    if (::unlink(m_path.c_str()) != 0 && errno != ENOENT)
        return fail(errno_text("cannot remove", m_path));
    return {};
}

Result<bool> AutostartEntry::is_enabled() const {
    // Only a missing entry means "off"; anything else unreadable is an error,
    // so the caller does not take a broken folder for a clear answer.
    struct stat info {};
    if (::stat(m_path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return false;
        return fail(errno_text("cannot read", m_path));
    }
    // A directory or other non-regular file at this path reads as off; the contents are not
    // examined.
    return S_ISREG(info.st_mode);
}

}  // namespace framework::plugins
