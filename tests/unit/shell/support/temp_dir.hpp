#pragma once

// A fresh directory under the system's temporary folder, removed at the end of the test.

#include <filesystem>
#include <string>

namespace shell_test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
    [[nodiscard]] std::string file(const std::string& name) const { return m_path / name; }

  private:
    std::filesystem::path m_path;
};

std::string read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, const std::string& text);
// Writes an executable script.
void write_script(const std::filesystem::path& path, const std::string& text);

}  // namespace shell_test
