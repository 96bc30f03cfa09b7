/*
 * Puts the process under a decimal-comma locale for the lifetime of one object. Installed
 * candidates are tried in order, and only when all fail is a locale built with localedef and tried
 * the same way. The locale is process-wide state, so two such objects must not overlap.
 */
#include "comma_locale.hpp"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "test_files.hpp"

namespace test_support {
namespace {

constexpr const char* CANDIDATES[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"};
constexpr std::string_view BUILT = "de_DE.UTF-8";

bool switch_to_comma_locale(const char* name) {
    if (std::setlocale(LC_ALL, name) == nullptr) {
        return false;
    }
    // A name can load and still use another decimal point, so the separator itself decides; a
    // mismatch goes back to "C".
    if (std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
        return true;
    }
    std::setlocale(LC_ALL, "C");
    return false;
}

// Built once per process; the folder must outlive every switch to it.
std::string build_locale() {
    static TempDir folder;
    static bool built = [] {
        std::string command = "localedef -c -i de_DE -f UTF-8 '" +
                              (folder.path() / BUILT).string() + "' >/dev/null 2>&1";
        (void)std::system(command.c_str());  // warnings give a non-zero status
        // The folder's existence decides, not the exit status.
        return std::filesystem::exists(folder.path() / BUILT);
    }();
    if (!built) {
        return {};
    }
    ::setenv("LOCPATH", folder.path().c_str(), 1);
    return std::string(BUILT);
}

}  // namespace

CommaLocale::CommaLocale() {
    for (const char* name : CANDIDATES) {
        if (switch_to_comma_locale(name)) {
            return;
        }
    }
    std::string built = build_locale();
    if (!built.empty() && switch_to_comma_locale(built.c_str())) {
        return;
    }
    m_why_not = "no locale with a decimal comma is installed and localedef could not build de_DE";
}

CommaLocale::~CommaLocale() {
    // Restores "C", not whatever locale was active before construction.
    std::setlocale(LC_ALL, "C");
}

}  // namespace test_support
