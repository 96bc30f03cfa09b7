/*
 * Runs a small HTTPS server for the sign-in tests and clears it away afterwards. Starting it makes
 * a folder, has openssl write a certificate and key there, launches the Python script with those
 * paths and reads the port from the script's first line of output. Addresses are built from that
 * port, and the list of requests comes from the log in the same folder. The destructor undoes
 * whichever of these steps were done.
 */
#include "stand_in_provider.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace account_auth::testing {
namespace {

// Output is dropped when the command exits with an error, so an empty result means that it failed
// or printed nothing.
std::string run_and_read(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
    }
    if (pipe && pclose(pipe) != 0) {
        output.clear();
    }
    return output;
}

}  // namespace

std::expected<std::unique_ptr<StandInProvider>, std::string> StandInProvider::start() {
    // Made before the other resources, so that each early return below cleans up through the
    // destructor. The constructor is private, which rules out make_unique.
    std::unique_ptr<StandInProvider> provider(new StandInProvider);
    char* directory = g_dir_make_tmp("brimly-auth-XXXXXX", nullptr);
    if (!directory) {
        return std::unexpected("no temporary folder");
    }
    provider->m_directory = directory;
    g_free(directory);
    const std::string certificate = provider->m_directory + "/cert.pem";
    const std::string key = provider->m_directory + "/key.pem";
    const std::string log = provider->m_directory + "/requests.log";
    // The shell prints "made" just when openssl succeeds, so one comparison covers both a missing
    // program and a failed run.
    std::string made = run_and_read(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + certificate + " 2>/dev/null && echo made");
    if (made != "made\n") {
        return std::unexpected("openssl could not make a certificate");
    }
    provider->m_certificate = g_tls_certificate_new_from_file(certificate.c_str(), nullptr);
    if (!provider->m_certificate) {
        return std::unexpected("the certificate does not load");
    }

    const char* argv[] = {
        "python3", CALLBACK_SERVER_SCRIPT, certificate.c_str(), key.c_str(), log.c_str(), nullptr};
    int input = -1;
    int output = -1;
    // The child must not be reaped by GLib, because the destructor waits for it itself. Standard
    // input stays open as a pipe for as long as the object lives.
    if (!g_spawn_async_with_pipes(
            nullptr, const_cast<char**>(argv), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
            nullptr, &provider->m_server, &input, &output, nullptr, nullptr)) {
        return std::unexpected("the stand-in provider does not start");
    }
    provider->m_server_input = input;
    std::string line;
    char c;
    // Blocks until the script prints its port and a newline. If the script ends first, the read
    // returns 0 and the line stays empty, which is reported as an error.
    while (read(output, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(output);
    if (line.empty()) {
        return std::unexpected("the stand-in provider told no port");
    }
    provider->m_port = line;
    return provider;
}

StandInProvider::~StandInProvider() {
    // Zero means that no server was started; kill with process 0 would signal the test's own
    // process group.
    if (m_server > 0) {
        close(m_server_input);
        kill(m_server, SIGTERM);
        // Waits for the exit, so that no zombie stays behind and the server is gone before its
        // folder is deleted.
        waitpid(m_server, nullptr, 0);
    }
    if (m_certificate) {
        g_object_unref(m_certificate);
    }
    if (!m_directory.empty()) {
        run_and_read("rm -rf '" + m_directory + "'");
    }
}

std::string StandInProvider::address(const std::string& path) const {
    return "https://127.0.0.1:" + m_port + path;
}

// Reads the log afresh on each call; a log that does not exist yet gives an empty list.
std::vector<std::string> StandInProvider::requests() const {
    std::vector<std::string> paths;
    std::ifstream log(m_directory + "/requests.log");
    for (std::string line; std::getline(log, line);) {
        paths.push_back(line);
    }
    return paths;
}

}  // namespace account_auth::testing
