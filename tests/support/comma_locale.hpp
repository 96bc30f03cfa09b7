#pragma once

// Runs a test under a C locale whose decimal separator is a comma, the way a
// German or French desktop runs the app once GTK has applied the user's locale.

#include <string>

namespace test_support {

class CommaLocale {
  public:
    // Switches the process's C locale; when the system has no such locale, one
    // is built with localedef into a throwaway folder. `ok()` is false (and
    // `why_not()` says why) when neither works; nothing is switched then.
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    [[nodiscard]] bool ok() const { return m_why_not.empty(); }
    [[nodiscard]] const std::string& why_not() const { return m_why_not; }

  private:
    std::string m_why_not;
};

}  // namespace test_support
