// Path commands: the user's and the application's directories (XDG base and
// user directories) and lexical operations on paths.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/builtin/common.hpp"

namespace framework::detail {

namespace {

namespace fs = std::filesystem;

// Answers the page's path commands by turning a directory name or path text into a tidied path. A
// named directory goes through base_directory, which asks the environment, user-dirs.dirs or the
// application, and falls back to the usual place under the home directory where there is one. The
// other commands read their arguments with path_list or add_path_command and work on the text,
// apart from resolve, which starts at the working directory. Results that are paths pass through
// normalized, and failures travel back as Result errors. A variable that is unset, empty or
// relative counts as not set, so the fallbacks apply.
std::optional<fs::path> env_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0' || value[0] != '/')
        return std::nullopt;
    return fs::path(value);
}

// Without a usable HOME the root stands in, so the paths built on it stay absolute: ".config" then
// becomes "/.config".
fs::path home() {
    return env_path("HOME").value_or(fs::path("/"));
}

// The fallback is relative to the home directory and must not start with a slash, since the /
// operator would then drop the home part.
fs::path xdg(const char* variable, const char* fallback) {
    return env_path(variable).value_or(home() / fallback);
}

// An entry of user-dirs.dirs: XDG_DOWNLOAD_DIR="$HOME/Downloads".
std::optional<fs::path> user_dir(std::string_view key) {
    // The file is read again on each call, so edits by the user count at once. If it can't be
    // opened, the loop ends straight away and the result is nothing.
    std::ifstream file(xdg("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
    std::string line;
    const std::string prefix = "XDG_" + std::string(key) + "_DIR=\"";
    while (std::getline(file, line)) {
        // The opening quote is part of the prefix and the closing one must be the last character.
        // Comment lines and unquoted values therefore fall through to the next line.
        if (!line.starts_with(prefix) || !line.ends_with('"'))
            continue;
        // Cuts out what stands between the quotes; the final 1 takes off the closing quote.
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        // With "$HOME/Downloads", substr(5) leaves "/Downloads" and relative_path makes it
        // "Downloads". Without that step the absolute right side would replace home() and give
        // "/Downloads".
        if (value.starts_with("$HOME"))
            return home() / fs::path(value.substr(5)).relative_path();
        // A value that is neither under $HOME nor absolute is passed over, and the search goes on.
        if (value.starts_with('/'))
            return fs::path(value);
    }
    return std::nullopt;
}

// The desktop is the one user directory with a fallback; the others fail when user-dirs.dirs has
// no usable entry. The key is the name used in that file, while name is the page's word and goes
// into the message.
Result<fs::path> known_user_dir(std::string_view key, std::string_view name) {
    if (auto dir = user_dir(key))
        return *dir;
    if (key == "DESKTOP")
        return home() / "Desktop";
    return fail("the " + std::string(name) + " directory is not set on this system");
}

// Maps the page's directory name to a path without creating it. The app* names are the matching
// base directory plus the application's identifier, and the logs sit in a folder below the data
// one. An unknown name is an error, not a default.
Result<fs::path> base_directory(const CommandCall& call, std::string_view name) {
    const std::string& identifier = call.app.context().config.identifier;
    // Both sides are string literals, so the views stay valid for the static map's whole life.
    static const std::map<std::string_view, std::string_view, std::less<>> user_dirs = {
        {"audio", "MUSIC"},        {"document", "DOCUMENTS"}, {"download", "DOWNLOAD"},
        {"picture", "PICTURES"},   {"public", "PUBLICSHARE"}, {"video", "VIDEOS"},
        {"template", "TEMPLATES"}, {"desktop", "DESKTOP"}};
    if (auto found = user_dirs.find(name); found != user_dirs.end())
        return known_user_dir(found->second, name);
    if (name == "home")
        return home();
    if (name == "config")
        return xdg("XDG_CONFIG_HOME", ".config");
    // Linux has no separate local data directory, so both names lead to the same place.
    if (name == "data" || name == "localData")
        return xdg("XDG_DATA_HOME", ".local/share");
    if (name == "cache")
        return xdg("XDG_CACHE_HOME", ".cache");
    if (name == "font")
        return xdg("XDG_DATA_HOME", ".local/share") / "fonts";
    if (name == "executable")
        return xdg("XDG_BIN_HOME", ".local/bin");
    if (name == "runtime") {
        if (auto dir = env_path("XDG_RUNTIME_DIR"))
            return *dir;
        return fail("the runtime directory is not set on this system");
    }
    if (name == "temp")
        return env_path("TMPDIR").value_or("/tmp");
    if (name == "resource") {
        if (auto dir = call.app.resource_dir())
            return *dir;
        return fail("the resource directory is unknown");
    }
    if (name == "appConfig")
        return xdg("XDG_CONFIG_HOME", ".config") / identifier;
    if (name == "appData" || name == "appLocalData")
        return xdg("XDG_DATA_HOME", ".local/share") / identifier;
    if (name == "appCache")
        return xdg("XDG_CACHE_HOME", ".cache") / identifier;
    if (name == "appLog")
        return xdg("XDG_DATA_HOME", ".local/share") / identifier / "logs";
    return fail("unknown base directory `" + std::string(name) + "`");
}

// "a/./b/../c/" -> "a/c"; "" -> ".".
std::string normalized(const fs::path& path) {
    // This works on the text alone: links are not followed and nothing needs to exist.
    // lexically_normal keeps a trailing slash, "a/b/" for example, which the loop then takes off;
    // the size test leaves the root "/" whole.
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return text.empty() ? "." : text;
}

// Reads the `paths` argument and stops at the first entry that isn't a string. An empty list is
// valid and gives an empty vector.
Result<std::vector<std::string>> path_list(const CommandCall& call) {
    auto paths = required_arg<Json>(call, "paths");
    if (!paths)
        return fail(std::move(paths.error()));
    if (!paths->is_array())
        return fail(invalid_args_text(call, "paths", type_mismatch_text(*paths, "a sequence")));
    std::vector<std::string> out;
    for (const Json& entry : *paths) {
        if (!entry.is_string())
            return fail(invalid_args_text(call, "paths", type_mismatch_text(entry, "a string")));
        out.push_back(entry.get<std::string>());
    }
    return out;
}

// A command of one `path` argument.
template <typename Body>
void add_path_command(CommandRegistry& registry, std::string_view name, Body body) {
    // The body is copied into the stored handler, because the handler runs long after this
    // function has returned. It is called only once `path` has been read, so it needn't handle a
    // missing one.
    registry.add("path", name, answering([body](const CommandCall& call) -> Result<Json> {
                     auto path = required_arg<std::string>(call, "path");
                     if (!path)
                         return fail(std::move(path.error()));
                     return body(call, fs::path(*path));
                 }));
}

}  // namespace

void register_path_commands(CommandRegistry& registry) {
    registry.add("path", "resolve_directory",
                 answering([](const CommandCall& call) -> Result<Json> {
                     auto directory = required_arg<std::string>(call, "directory");
                     if (!directory)
                         return fail(std::move(directory.error()));
                     auto path = optional_arg<std::string>(call, "path");
                     if (!path)
                         return fail(std::move(path.error()));
                     auto base = base_directory(call, *directory);
                     if (!base)
                         return fail(std::move(base.error()));
                     // Joining an absolute path would throw the base away, so it is refused here
                     // instead of silently leaving the named directory.
                     if (*path && fs::path(**path).is_absolute())
                         return fail("the path `" + **path + "` is not relative");
                     return Json(normalized(*path ? *base / **path : *base));
                 }));
    registry.add("path", "resolve", answering([](const CommandCall& call) -> Result<Json> {
                     auto paths = path_list(call);
                     if (!paths)
                         return fail(std::move(paths.error()));
                     // The error_code form reports a deleted or unreadable working directory as a
                     // failed command instead of throwing.
                     std::error_code error;
                     fs::path out = fs::current_path(error);
                     if (error)
                         return fail("the working directory is unknown: " + error.message());
                     // From "/work", the parts "a", "/b", "../c" go through "/work/a" and "/b" to
                     // "/b/../c", which normalized turns into "/c". An empty list gives the
                     // working directory.
                     for (const std::string& part : *paths)
                         out /= part;  // an absolute part starts over
                     return Json(normalized(out));
                 }));
    registry.add("path", "join", answering([](const CommandCall& call) -> Result<Json> {
                     auto paths = path_list(call);
                     if (!paths)
                         return fail(std::move(paths.error()));
                     std::string joined;
                     // Joins with plain slashes, unlike resolve, so a leading slash doesn't start
                     // over: "a" and "/b" make "a//b", then "a/b". Empty parts are skipped, so an
                     // empty first part can't turn a relative result into an absolute one. No
                     // parts at all give ".".
                     for (const std::string& part : *paths) {
                         if (part.empty())
                             continue;
                         if (!joined.empty())
                             joined += '/';
                         joined += part;
                     }
                     return Json(normalized(joined));
                 }));
    add_path_command(registry, "normalize", [](const CommandCall&, const fs::path& path) {
        return Result<Json>(Json(normalized(path)));
    });
    add_path_command(registry, "is_absolute", [](const CommandCall&, const fs::path& path) {
        return Result<Json>(Json(path.is_absolute()));
    });
    add_path_command(
        registry, "dirname", [](const CommandCall&, const fs::path& path) -> Result<Json> {
            // Tidying first drops the trailing slash, so "/a/b/" gives "/a" and not "/a/b". A
            // single name such as "a" has an empty parent and answers ".".
            const fs::path clean(normalized(path));
            if (clean == "/" || clean == "." || clean == "..")
                return fail("the path `" + path.string() + "` has no parent");
            return Json(clean.has_parent_path() ? clean.parent_path().string() : std::string("."));
        });
    add_path_command(registry, "extname",
                     [](const CommandCall&, const fs::path& path) -> Result<Json> {
                         const std::string extension =
                             fs::path(normalized(path)).filename().extension().string();
                         // An extension is counted with its dot, so one character means a bare
                         // final dot, as in "name.". "b.tar.gz" answers "gz", and ".bashrc" has
                         // none because a leading dot belongs to the name.
                         if (extension.size() < 2)
                             return fail("the path `" + path.string() + "` has no extension");
                         return Json(extension.substr(1));
                     });
    add_path_command(
        registry, "basename", [](const CommandCall& call, const fs::path& path) -> Result<Json> {
            auto ext = optional_arg<std::string>(call, "ext");
            if (!ext)
                return fail(std::move(ext.error()));
            const fs::path clean(normalized(path));
            if (clean == "/" || clean == "." || clean == "..")
                return fail("the path `" + path.string() + "` has no file name");
            std::string name = clean.filename().string();
            // The ending is compared as plain text, dot included: "a.txt" without ".txt" is "a",
            // but without "txt" it is "a.". The name must be longer than the ending, so ".txt" is
            // never cut down to nothing.
            if (*ext && !(*ext)->empty() && name.size() > (*ext)->size() && name.ends_with(**ext))
                name.resize(name.size() - (*ext)->size());
            return Json(name);
        });
}

}  // namespace framework::detail
