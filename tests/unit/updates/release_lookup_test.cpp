#include "updates/release_lookup.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "plugins/opener/default_handler.hpp"
#include "support/scoped_env.hpp"
#include "updates/update_commands.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using shell_test::ScopedEnv;

const updates::ReleasePageBase BASE{"brimly.example", "/releases"};
const std::string GOOD_DOCUMENT =
    R"({"version":"1.0.7","notes":"Faster start.","url":"https://brimly.example/releases/1.0.7"})";

// GET of a test server's own JSON report, straight to it.
json get_json(const std::string& address, const std::string& ca_file = "") {
    std::string body;
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    if (!ca_file.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file.c_str());
    curl_easy_setopt(
        handle, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
            static_cast<std::string*>(user)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(handle);
    curl_easy_cleanup(handle);
    return json::parse(body);
}

// A python3 server of tests/fixtures/release-feed that prints its port first, started for
// one test.
class ScriptServer {
  public:
    explicit ScriptServer(std::vector<std::string> args) {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (auto& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execvp("python3", argv.data());
            _exit(127);
        }
        close(out[1]);
        FILE* stream = fdopen(out[0], "r");
        if (fscanf(stream, "%d", &m_port) != 1)
            ADD_FAILURE() << args[1] << " did not start";
        fclose(stream);
    }
    ~ScriptServer() {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    int port() const { return m_port; }

  private:
    pid_t m_pid = -1;
    int m_port = 0;
};

// The scripted feed.
class FeedServer {
  public:
    // `tls_args` are "--cert" and "--key" with their files, for HTTPS.
    FeedServer(const json& routes, const fs::path& dir, std::vector<std::string> tls_args = {})
        : m_ca_file(tls_args.size() > 1 ? tls_args[1] : ""),
          m_server(server_args(routes, dir, std::move(tls_args))) {}

    updates::ReleaseFeed feed(const std::string& path, const char* scheme = "http") const {
        return {fmt_url(scheme, path), BASE, std::nullopt};
    }
    int hits(const std::string& path) const {
        return get_json(fmt_url(m_ca_file.empty() ? "http" : "https", "/__hits"), m_ca_file)
            .value(path, 0);
    }
    int port() const { return m_server.port(); }

  private:
    static std::vector<std::string> server_args(const json& routes,
                                                const fs::path& dir,
                                                std::vector<std::string> tls_args) {
        fs::path routes_file = dir / "routes.json";
        std::ofstream(routes_file) << routes.dump();
        std::vector<std::string> args{"python3", FEED_SERVER, routes_file.string()};
        args.insert(args.end(), tls_args.begin(), tls_args.end());
        return args;
    }
    std::string fmt_url(const char* scheme, const std::string& path) const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port()) + path;
    }

    std::string m_ca_file;
    ScriptServer m_server;
};

// The HTTPS proxy of the environment, which the HTTP client's defaults follow; the other
// proxy variables are cleared meanwhile.
class ScopedHttpsProxy {
  public:
    explicit ScopedHttpsProxy(int port)
        : m_https_proxy("https_proxy", ("http://127.0.0.1:" + std::to_string(port)).c_str()) {}

  private:
    ScopedEnv m_https_proxy;
    ScopedEnv m_https_proxy_upper{"HTTPS_PROXY", nullptr};
    ScopedEnv m_all_proxy{"all_proxy", nullptr};
    ScopedEnv m_all_proxy_upper{"ALL_PROXY", nullptr};
    ScopedEnv m_no_proxy{"no_proxy", nullptr};
    ScopedEnv m_no_proxy_upper{"NO_PROXY", nullptr};
};

std::string fmt_hex(unsigned char byte) {
    static constexpr char digits[] = "0123456789abcdef";
    return {digits[byte >> 4], digits[byte & 15]};
}

class ReleaseLookupTest : public testing::Test {
  protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("release-lookup-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A self-signed certificate for the feed at 127.0.0.1, also named "feed.test".
    bool make_certificate() const {
        std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1,DNS:feed.test -keyout " +
            key_file() + " -out " + cert_file() + " 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }
    std::string cert_file() const { return (m_dir / "cert.pem").string(); }
    std::string key_file() const { return (m_dir / "key.pem").string(); }
    std::vector<std::string> tls_args() const {
        return {"--cert", cert_file(), "--key", key_file()};
    }

    fs::path m_dir;
};

struct BodyCase {
    const char* name;
    json route;
    const char* error;  // nullptr: a release is offered
};

TEST_F(ReleaseLookupTest, AnswersEveryKindOfFeedResponse) {
    std::string exact = GOOD_DOCUMENT + std::string(65536 - GOOD_DOCUMENT.size(), ' ');
    std::vector<BodyCase> cases = {
        {"ok", {{"body", GOOD_DOCUMENT}}, nullptr},
        {"exactly-limit", {{"body", exact}}, nullptr},
        {"over-limit", {{"body", exact + " "}}, "The release response was too large."},
        {"over-limit-garbage",
         {{"repeat", json::array({"x", 70000})}},
         "The release response was too large."},
        {"empty", {{"body", ""}}, "Invalid release information"},
        {"trailing", {{"body", GOOD_DOCUMENT + " x"}}, "Invalid release information"},
        {"not-json", {{"body", "<html>"}}, "Invalid release information"},
        {"byte-order-mark",
         {{"body", "\xEF\xBB\xBF" + GOOD_DOCUMENT}},
         "Invalid release information"},
        {"number", {{"body", "5"}}, "The release information is unavailable."},
        {"moved",
         {{"status", 301}, {"headers", {{"Location", "/ok"}}}},
         "Invalid release information"},
        {"cut",
         {{"body", GOOD_DOCUMENT}, {"cut_after", 20}},
         "The release information was incomplete."},
        {"not-found", {{"status", 404}, {"body", GOOD_DOCUMENT}}, "UPDATE_SERVICE"},
        {"unavailable", {{"status", 503}}, "UPDATE_SERVICE"},
        {"teapot-599", {{"status", 599}}, "UPDATE_SERVICE"},
        {"silent", {{"no_response", true}}, "UPDATE_NETWORK"},
    };
    json routes = json::object();
    for (const auto& c : cases)
        routes["/" + std::string(c.name)] = c.route;
    // Invalid UTF-8 inside a string of an otherwise good document.
    std::string bad_utf8 = GOOD_DOCUMENT;
    bad_utf8.insert(bad_utf8.find("Faster"), "\xff");
    std::string hex;
    for (unsigned char byte : bad_utf8)
        hex += fmt_hex(byte);
    routes["/bad-utf8"] = {{"body_hex", hex}};
    FeedServer server(routes, m_dir);

    for (const auto& c : cases) {
        auto result = updates::fetch_update_info("1.0.6", server.feed("/" + std::string(c.name)));
        if (!c.error) {
            ASSERT_TRUE(result) << c.name << ": " << result.error();
            ASSERT_TRUE(*result) << c.name;
            EXPECT_EQ((*result)->url, "https://brimly.example/releases/1.0.7");
        } else {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error(), c.error) << c.name;
        }
    }
    EXPECT_EQ(updates::fetch_update_info("1.0.6", server.feed("/bad-utf8")).error(),
              "Invalid release information");
    EXPECT_EQ(server.hits("/not-found"), 1) << "an error status is not retried";
    EXPECT_EQ(server.hits("/unavailable"), 1);
    EXPECT_EQ(server.hits("/silent"), 2) << "no response: exactly one retry";
    EXPECT_EQ(server.hits("/cut"), 1) << "a response that breaks is not retried";
    EXPECT_EQ(server.hits("/ok"), 1) << "a redirect is not followed";
}

TEST_F(ReleaseLookupTest, RefusedConnectionIsNetworkError) {
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);  // nobody listens on this port now

    updates::ReleaseFeed feed{"http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/v1",
                              BASE, std::nullopt};
    EXPECT_EQ(updates::fetch_update_info("1.0.6", feed).error(), "UPDATE_NETWORK");
    EXPECT_EQ(updates::check_for_update("1.0.6", feed).error(), "UPDATE_NETWORK");
}

TEST_F(ReleaseLookupTest, HttpsFeedIsTrustedOnlyWithItsCertificate) {
    ASSERT_TRUE(make_certificate());
    FeedServer server({{"/stable", {{"body", GOOD_DOCUMENT}}}}, m_dir, tls_args());

    auto feed = server.feed("/stable", "https");
    EXPECT_EQ(updates::fetch_update_info("1.0.6", feed).error(), "UPDATE_NETWORK")
        << "an unknown certificate is a failed send";
    feed.ca_file = cert_file();
    auto result = updates::fetch_update_info("1.0.6", feed);
    ASSERT_TRUE(result) << result.error();
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->version, "1.0.7");
}

// A proxy's answer to CONNECT is not the feed's: when the proxy refuses the tunnel, or
// accepts it and then drops it, no response arrived, so the IPv4 retry follows and the
// lookup is a network failure.
TEST_F(ReleaseLookupTest, ProxyWithoutATunnelIsANetworkFailure) {
    for (const char* mode : {"drop", "refuse"}) {
        ScriptServer proxy({"python3", CONNECT_PROXY, mode});
        ScopedHttpsProxy environment(proxy.port());
        updates::ReleaseFeed feed{"https://feed.test/v1/releases/tessaro/stable", BASE,
                                  std::nullopt};

        EXPECT_EQ(updates::fetch_update_info("1.0.6", feed).error(), "UPDATE_NETWORK") << mode;
        EXPECT_EQ(get_json("http://127.0.0.1:" + std::to_string(proxy.port()) + "/__connects"), 2)
            << mode << ": both attempts went through the proxy";
    }
}

TEST_F(ReleaseLookupTest, FeedBehindAProxyAnswersAsItself) {
    ASSERT_TRUE(make_certificate());
    FeedServer server({{"/stable", {{"body", GOOD_DOCUMENT}}}, {"/unavailable", {{"status", 503}}}},
                      m_dir, tls_args());
    ScriptServer proxy({"python3", CONNECT_PROXY, "tunnel"});
    ScopedHttpsProxy environment(proxy.port());
    const std::string origin = "https://feed.test:" + std::to_string(server.port());

    auto result = updates::fetch_update_info("1.0.6", {origin + "/stable", BASE, cert_file()});
    ASSERT_TRUE(result) << result.error();
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->version, "1.0.7");
    EXPECT_EQ(
        updates::fetch_update_info("1.0.6", {origin + "/unavailable", BASE, cert_file()}).error(),
        "UPDATE_SERVICE");
    EXPECT_EQ(server.hits("/unavailable"), 1) << "an error status from the feed is not retried";
}

TEST_F(ReleaseLookupTest, CommandsAnswerAndOpenOnlyTheValidatedLink) {
    FeedServer server(
        {{"/newer", {{"body", GOOD_DOCUMENT}}},
         {"/same",
          {{"body", R"({"version":"1.0.6","notes":"","url":"https://brimly.example/releases"})"}}},
         {"/forged",
          {{"body", R"({"version":"2.0.0","notes":"","url":"https://evil.test/releases"})"}}},
         {"/broken", {{"status", 500}}}},
        m_dir);
    std::vector<std::string> opened;
    updates::UrlOpener opener = [&](const std::string& url) -> std::expected<void, std::string> {
        opened.push_back(url);
        return {};
    };

    auto check = updates::check_for_update("1.0.6", server.feed("/newer"));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->dump(), GOOD_DOCUMENT) << "fields in order, exactly as the feed sent them";
    EXPECT_EQ(*updates::install_update("1.0.6", opener, server.feed("/newer")), nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"https://brimly.example/releases/1.0.7"});

    EXPECT_EQ(*updates::check_for_update("1.0.6", server.feed("/same")), nullptr);
    EXPECT_EQ(updates::install_update("1.0.6", opener, server.feed("/same")).error(),
              "No newer release is available.");
    EXPECT_EQ(updates::install_update("1.0.6", opener, server.feed("/forged")).error(),
              "The release information could not be verified.");
    EXPECT_EQ(updates::install_update("1.0.6", opener, server.feed("/broken")).error(),
              "UPDATE_SERVICE");
    EXPECT_EQ(opened.size(), 1u) << "nothing else was opened";

    updates::UrlOpener failing = [](const std::string&) -> std::expected<void, std::string> {
        return std::unexpected("xdg-open exited with 4");
    };
    EXPECT_EQ(updates::install_update("1.0.6", failing, server.feed("/newer")).error(),
              "Could not open the update page.");
    EXPECT_EQ(*updates::download_update(), nullptr);
    EXPECT_EQ(*updates::clear_pending_update(), nullptr);
}

// The shipped opener: xdg-open from PATH with the link as its one argument.
TEST_F(ReleaseLookupTest, InstallUpdateHandsExactlyTheLinkToXdgOpen) {
    FeedServer server({{"/newer", {{"body", GOOD_DOCUMENT}}}}, m_dir);
    fs::path bin = m_dir / "bin";
    fs::create_directories(bin);
    fs::path record = m_dir / "xdg-open.args";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '"
                                    << record.string() << "'\nexit \"${FAKE_XDG_OPEN_EXIT:-0}\"\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    std::string old_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);

    updates::UrlOpener opener = [](const std::string& url) -> std::expected<void, std::string> {
        auto opened = framework::plugins::open_url(url);
        if (!opened)
            return std::unexpected(opened.error());
        return {};
    };
    EXPECT_EQ(*updates::install_update("1.0.6", opener, server.feed("/newer")), nullptr);
    std::ifstream recorded(record);
    std::string count, argument;
    std::getline(recorded, count);
    std::getline(recorded, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, "https://brimly.example/releases/1.0.7");

    setenv("FAKE_XDG_OPEN_EXIT", "4", 1);
    EXPECT_EQ(updates::install_update("1.0.6", opener, server.feed("/newer")).error(),
              "Could not open the update page.");
    unsetenv("FAKE_XDG_OPEN_EXIT");
    setenv("PATH", old_path.c_str(), 1);
}

}  // namespace
