#pragma once

// Launch at login through an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/<name>.desktop (XDG_CONFIG_HOME when absolute,
// else $HOME/.config), per user.
//
// Thread safety: an AutostartEntry is an immutable value; its calls touch
// only the file system and may run on any thread (the last writer wins).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"

namespace framework::plugins {

// The autostart folder from the values of XDG_CONFIG_HOME and HOME (either
// may be null); fails when neither gives an absolute folder.
[[nodiscard]] Result<std::filesystem::path> autostart_dir(const char* xdg_config_home,
                                                          const char* home);

// `argument` as one word of a desktop entry's Exec line, quoted when it
// holds a reserved character.
[[nodiscard]] std::string exec_word(std::string_view argument);

// The whole entry: an application named `name` started as `program` `args...`.
[[nodiscard]] std::string desktop_entry_text(std::string_view name,
                                             const std::filesystem::path& program,
                                             const std::vector<std::string>& args);

class AutostartEntry {
  public:
    // `name` names the file ("<name>.desktop"); a "/" in it becomes "-".
    static Result<AutostartEntry> create(std::filesystem::path dir,
                                         std::string_view name,
                                         std::filesystem::path program,
                                         std::vector<std::string> args);

    // Writes the entry (replacing any earlier one in one step).
    [[nodiscard]] Result<void> enable() const;
    // Removes the entry; nothing to remove is success.
    [[nodiscard]] Result<void> disable() const;
    // Whether the entry exists; fails when that cannot be found out.
    [[nodiscard]] Result<bool> is_enabled() const;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

  private:
    AutostartEntry() = default;

    std::filesystem::path m_path;
    std::string m_text;
};

}  // namespace framework::plugins
