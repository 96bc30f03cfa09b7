#pragma once

// What the plugin tests share: an application context with the real
// permission catalogue and grants, throwaway folders and fake programs.

#include <filesystem>
#include <string>

#include "framework/app_handle.hpp"
#include "framework/context.hpp"

namespace framework::plugins::testing {

// A one-page context named "Brimly Tessaro" whose command authority is the
// application's own catalogue and capability.
AppContext make_app_context();

// Opens window "main" on the application's local page (a setup hook).
Result<void> open_main_window(const AppHandle& app);

// A fresh folder under the test's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// Sets an environment variable for the object's lifetime.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Writes an executable shell script `dir`/`name` with `body`.
void write_program(const std::filesystem::path& dir,
                   const std::string& name,
                   const std::string& body);

std::string read_text(const std::filesystem::path& path);

}  // namespace framework::plugins::testing
