#pragma once

// What the plugin tests share: an application context with the real
// permission catalogue and grants, throwaway folders and fake programs.

#include <filesystem>
#include <string>

#include "framework/app_handle.hpp"
#include "framework/context.hpp"
#include "test_files.hpp"

namespace framework::plugins::testing {

// A one-page context named "Brimly Tessaro" whose command authority is the
// application's own catalogue and capability.
AppContext make_app_context();

// Opens window "main" on the application's local page (a setup hook).
Result<void> open_main_window(const AppHandle& app);

using test_support::TempDir;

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
