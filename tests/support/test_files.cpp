/*
 * Gives a test a private folder and reads or writes whole files as bytes. The constructor creates
 * the folder on disk and the destructor deletes it with its contents, so paths taken from the
 * object are good just for its lifetime. Scripts are ordinary text files whose mode is set after
 * writing.
 */
#include "test_files.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {

TempDir::TempDir() {
    std::string pattern = std::filesystem::temp_directory_path() / "brimly-test-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so the pattern must be writable and
    // afterwards holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Entries can't be deleted from a folder without write permission, so the owner's rights come
    // back first. Both calls take an error code because a destructor must not throw.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void write_script(const std::filesystem::path& path, const std::string& text) {
    write_text(path, text);
    // Replaces the mode rather than adding to it: the result is 0750, with nothing for others.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
}

}  // namespace test_support
