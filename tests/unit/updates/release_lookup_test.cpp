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
#include "updates/update_commands.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const updates::ReleasePageBase BASE{"brimly.example", "/releases"};
const std::string GOOD_DOCUMENT =
    R"({"version":"1.0.7","notes":"Faster start.","url":"https://brimly.example/releases/1.0.7"})";

// The scripted feed of tests/fixtures/release-feed, started for one test.
class FeedServer {
  public:
    FeedServer(const json& routes, const fs::path& dir, std::vector<std::string> tls_args = {}) {
        fs::path routes_file = dir / "routes.json";
        std::ofstream(routes_file) << routes.dump();
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> args{"python3", FEED_SERVER, routes_file.string()};
            args.insert(args.end(), tls_args.begin(), tls_args.end());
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
            ADD_FAILURE() << "feed server did not start";
        fclose(stream);
    }
    ~FeedServer() {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }

    updates::ReleaseFeed feed(const std::string& path, const char* scheme = "http") const {
        return {fmt_url(scheme, path), BASE, std::nullopt};
    }
    int hits(const std::string& path) const { return raw_hits().value(path, 0); }

  private:
    std::string fmt_url(const char* scheme, const std::string& path) const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + path;
    }
    json raw_hits() const {
        std::string body;
        CURL* handle = curl_easy_init();
        std::string address = fmt_url("http", "/__hits");
        curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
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

    pid_t m_pid = -1;
    int m_port = 0;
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
    std::string key = (m_dir / "key.pem").string(), cert = (m_dir / "cert.pem").string();
    std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    FeedServer server({{"/stable", {{"body", GOOD_DOCUMENT}}}}, m_dir,
                      {"--cert", cert, "--key", key});

    auto feed = server.feed("/stable", "https");
    EXPECT_EQ(updates::fetch_update_info("1.0.6", feed).error(), "UPDATE_NETWORK")
        << "an unknown certificate is a failed send";
    feed.ca_file = cert;
    auto result = updates::fetch_update_info("1.0.6", feed);
    ASSERT_TRUE(result) << result.error();
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->version, "1.0.7");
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
