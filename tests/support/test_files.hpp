#pragma once

// What many tests need: a throwaway folder and small file helpers.

#include <filesystem>
#include <string>

namespace test_support {

// A fresh folder under the system's temporary folder, removed (even when a
// test took its write permission away) at the end of the test.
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

}  // namespace test_support
