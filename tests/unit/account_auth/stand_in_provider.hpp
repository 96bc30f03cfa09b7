#pragma once

// A stand-in identity provider over HTTPS on 127.0.0.1 (callback_server.py)
// with a throwaway certificate that only the tests trust.

#include <gio/gio.h>

#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace account_auth::testing {

class StandInProvider {
  public:
    // Makes the certificate and starts the server; the error says what failed.
    [[nodiscard]] static std::expected<std::unique_ptr<StandInProvider>, std::string> start();
    ~StandInProvider();
    StandInProvider(const StandInProvider&) = delete;
    StandInProvider& operator=(const StandInProvider&) = delete;

    [[nodiscard]] std::string address(const std::string& path) const;
    [[nodiscard]] GTlsCertificate* certificate() const { return m_certificate; }
    // The paths (with their queries) asked for so far, oldest first.
    [[nodiscard]] std::vector<std::string> requests() const;

  private:
    StandInProvider() = default;

    std::string m_directory;
    std::string m_port;
    GTlsCertificate* m_certificate = nullptr;
    GPid m_server = 0;
    int m_server_input = -1;
};

}  // namespace account_auth::testing
