/*
 * Downloads a model over real loopback HTTP and checks progress reports, error texts and which
 * files remain afterwards. One generated model and one server are shared by the whole suite, while
 * each test has its own folder and dictation object, with the URL path choosing how the server
 * behaves. Data goes to a part file first and replaces the model only after it has been checked,
 * so many tests look at both. Where a download must be observed or canceled midway it runs on a
 * second thread, and its result is read after the join.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "local_http_server.hpp"
#include "stt_test_support.hpp"

namespace {

using stt_test::read_file;
using stt_test::write_file;

std::string random_model(std::size_t size) {
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(42);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Progress reports, safe to read while the download runs.
class ProgressLog {
  public:
    // The callback keeps a pointer to this log, so the log must outlive the download that reports
    // to it.
    vyx_stt::DownloadProgress callback() {
        return [this](std::uint64_t bytes) {
            std::lock_guard lock(m_mutex);
            m_reports.push_back(bytes);
        };
    }
    // Hands out a copy made under the lock, so a test can go through it while new reports arrive.
    std::vector<std::uint64_t> reports() {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

  private:
    std::mutex m_mutex;
    std::vector<std::uint64_t> m_reports;
};

// The short default read timeout of 800 ms keeps the test of a stalled transfer brief.
class DownloadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_model = new std::string(random_model(2'000'000));
        s_dir = new stt_test::TempDir();
        write_file(s_dir->path() / "served.bin", *s_model);
        s_server = new stt_fixtures::LocalModelServer(s_dir->path() / "served.bin");
    }
    static void TearDownTestSuite() {
        // The server goes first because it was set up on a file inside the directory deleted next.
        delete s_server;
        delete s_dir;
        delete s_model;
    }

    std::shared_ptr<vyx_stt::Dictation> dictation_for(
        const std::string& path,
        std::chrono::milliseconds read_timeout = std::chrono::milliseconds(800)) {
        return dictation_at(s_server->url(path), read_timeout);
    }

    // The specification always describes the full model, whatever the URL delivers, so a short or
    // wrong body has to fail the check. The models folder is two levels below the test folder and
    // does not exist yet.
    std::shared_ptr<vyx_stt::Dictation> dictation_at(const std::string& url,
                                                     std::chrono::milliseconds read_timeout) {
        vyx_stt::DictationSettings settings;
        settings.model = stt_test::spec_for(*s_model, url);
        settings.download.read_timeout = read_timeout;
        m_fake = stt_test::make_fake_dictation(m_dir.path() / "state" / "models", settings);
        return m_fake.dictation;
    }

    static inline std::string* s_model = nullptr;
    static inline stt_test::TempDir* s_dir = nullptr;
    static inline stt_fixtures::LocalModelServer* s_server = nullptr;
    stt_test::TempDir m_dir;
    stt_test::FakeDictation m_fake;
};

TEST_F(DownloadTest, SuccessReportsProgressAndInstallsAVerifiedModel) {
    auto dictation = dictation_for("/model");
    std::filesystem::create_directories(dictation->model_path().parent_path());
    // Pretends that an earlier model had passed its test. The new model has not, so test_passed
    // must be false at the end.
    write_file(dictation->ready_marker_path(), "ready");
    ProgressLog progress;
    auto result = dictation->download_default_model(progress.callback());
    ASSERT_TRUE(result) << result.error();

    auto reports = progress.reports();
    const std::uint64_t total = s_model->size();
    // At least 0, one step on the way and the total twice. The total is 2000000 bytes, so no more
    // than three steps of 524288 fit in between.
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(reports.front(), 0u);
    EXPECT_EQ(reports[reports.size() - 1], total);
    EXPECT_EQ(reports[reports.size() - 2], total);
    // Leaves out the last two reports, which give the total and may follow the previous one by
    // less than a full step.
    for (std::size_t i = 1; i + 2 < reports.size(); ++i) {
        EXPECT_GE(reports[i] - reports[i - 1], 524288u) << i;
    }

    EXPECT_EQ(read_file(dictation->model_path()), *s_model);
    EXPECT_FALSE(std::filesystem::exists(dictation->part_path()));
    auto status = dictation->status();
    EXPECT_TRUE(status.model_verified);
    EXPECT_FALSE(status.test_passed);
    EXPECT_FALSE(status.download_in_progress);
}

TEST_F(DownloadTest, VerifiedModelReturnsAtOnce) {
    // A request to this path would fail, so success proves that none was sent.
    auto dictation = dictation_for("/missing");
    stt_test::install_verified_model(*dictation, *s_model);
    ProgressLog progress;
    EXPECT_TRUE(dictation->download_default_model(progress.callback()));
    EXPECT_TRUE(progress.reports().empty());
}

TEST_F(DownloadTest, NotFoundLeavesNoPartFile) {
    auto dictation = dictation_for("/missing");
    ProgressLog progress;
    auto result = dictation->download_default_model(progress.callback());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("Could not download the local voice model: ", 0), 0u)
        << result.error();
    EXPECT_NE(result.error().find("404"), std::string::npos) << result.error();
    EXPECT_FALSE(std::filesystem::exists(dictation->part_path()));
    // Not even the first report of 0 bytes is made, because that one follows an accepted response.
    EXPECT_TRUE(progress.reports().empty());
    EXPECT_FALSE(dictation->status().download_in_progress);
}

TEST_F(DownloadTest, ShortBodyFailsTheCheckAndKeepsTheInstalledModel) {
    auto dictation = dictation_for("/short");
    std::filesystem::create_directories(dictation->model_path().parent_path());
    // Stands for a model from before; it must survive a download that fails its check.
    write_file(dictation->model_path(), "an older model");
    auto result = dictation->download_default_model([](std::uint64_t) {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "The local voice model is incomplete (1999999 of 2000000 bytes).");
    // The part file is kept after a failed check, one byte short of the expected size, unlike
    // after a cancel.
    EXPECT_EQ(std::filesystem::file_size(dictation->part_path()), 1999999u);
    EXPECT_EQ(read_file(dictation->model_path()), "an older model");
}

TEST_F(DownloadTest, StalledBodyTimesOutAndKeepsThePartFile) {
    auto dictation = dictation_for("/stall");
    auto result = dictation->download_default_model([](std::uint64_t) {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("Could not download the local voice model: ", 0), 0u)
        << result.error();
    ASSERT_TRUE(std::filesystem::exists(dictation->part_path()));
    // The server stops sending midway, so the read timeout ends the transfer with just a part of
    // the bytes on disk.
    EXPECT_LT(std::filesystem::file_size(dictation->part_path()), s_model->size());
    EXPECT_FALSE(dictation->status().download_in_progress);
}

TEST_F(DownloadTest, CancelMidwayRemovesThePartFileAndASecondDownloadIsRefused) {
    auto dictation = dictation_for("/slow");
    ProgressLog progress;
    std::expected<void, std::string> first;
    std::thread running([&] { first = dictation->download_default_model(progress.callback()); });
    // Two reports mean the response was accepted and at least one step of data has arrived, so the
    // cancel below lands in the middle of the transfer.
    ASSERT_TRUE(stt_test::wait_until([&] { return progress.reports().size() >= 2; }));
    EXPECT_TRUE(dictation->status().download_in_progress);
    // The refusal must not disturb the running download, which is still there to be canceled
    // afterwards.
    EXPECT_EQ(dictation->download_default_model([](std::uint64_t) {}).error(),
              "The local voice model is already downloading.");
    dictation->request_download_cancel();
    running.join();
    EXPECT_EQ(first.error(), "Voice model download canceled.");
    EXPECT_FALSE(std::filesystem::exists(dictation->part_path()));
    EXPECT_FALSE(dictation->status().download_in_progress);
    EXPECT_FALSE(dictation->status().model_installed);
}

TEST_F(DownloadTest, AcceptedHeadCreatesThePartFileAndACancelEndsASilentTransfer) {
    // Much longer than the 4 seconds allowed for the first report, so finishing within it shows
    // that the cancel ended the wait and not the timeout.
    const auto read_timeout = std::chrono::seconds(8);
    auto dictation = dictation_for("/head-only", read_timeout);
    ProgressLog progress;
    std::expected<void, std::string> result;
    const auto started = std::chrono::steady_clock::now();
    std::thread running([&] { result = dictation->download_default_model(progress.callback()); });
    const bool reported =
        stt_test::wait_until([&] { return !progress.reports().empty(); }, std::chrono::seconds(4));
    // A plain expectation lets the test go on to the join; leaving while the thread is still
    // joinable would terminate the process.
    EXPECT_TRUE(reported) << "no 0-byte report once the head was accepted";
    EXPECT_TRUE(std::filesystem::exists(dictation->part_path()));
    dictation->request_download_cancel();
    running.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, read_timeout)
        << "the cancel waited for data that never came";
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Voice model download canceled.");
    // Only the report for the accepted head is there, as no body byte ever came.
    EXPECT_EQ(progress.reports(), std::vector<std::uint64_t>{0});
    EXPECT_FALSE(std::filesystem::exists(dictation->part_path()));
}

// A listener whose accept queue is full drops the client's SYN, so the
// connection stands only after a retransmission, seconds later.
class SlowToConnectServer {
  public:
    // Leaves the port at 0 for the kernel to choose and listens with a backlog of 0, so a single
    // unaccepted connection fills the queue on Linux. The filler is that connection, made before
    // the client can try.
    explicit SlowToConnectServer(const std::string& body) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("could not listen");
        }
        m_port = ntohs(address.sin_port);
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(m_filler, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            throw std::runtime_error("could not fill the accept queue");
        }
        // Gives the filler's connection time to settle in the queue before the constructor
        // returns.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_thread = std::thread([this, body] { serve(body); });
    }
    ~SlowToConnectServer() {
        // The thread still uses the listener, so it has to end before the descriptors are closed.
        // The poll limit in serve bounds this wait when no client comes.
        m_thread.join();
        ::close(m_filler);
        ::close(m_listener);
    }
    // The object owns a thread and two descriptors, and the thread holds its address, so it must
    // not be copied.
    SlowToConnectServer(const SlowToConnectServer&) = delete;
    SlowToConnectServer& operator=(const SlowToConnectServer&) = delete;

    [[nodiscard]] std::string url() const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/model";
    }

  private:
    void serve(const std::string& body) {
        // Linux repeats an unanswered SYN after about one second, while the queue is still full.
        // The client therefore connects only on a later try, after the filler has been accepted
        // and the slot is free.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::close(::accept(m_listener, nullptr, nullptr));  // the filler
        // A client that gave up never connects; the test must still end.
        pollfd waiting{m_listener, POLLIN, 0};
        // Waits at most 10 seconds for the client; the accept below would otherwise block for
        // ever.
        if (::poll(&waiting, 1, 10'000) != 1) {
            return;
        }
        const int client = ::accept(m_listener, nullptr, nullptr);
        char request[4096];
        (void)::read(client, request, sizeof request);
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        // One write may take just part of 2000000 bytes, so the loop drops what was sent and
        // continues with the rest.
        for (std::string_view rest = answer; !rest.empty();) {
            const ssize_t sent = ::write(client, rest.data(), rest.size());
            if (sent <= 0) {
                break;
            }
            rest.remove_prefix(static_cast<std::size_t>(sent));
        }
        ::close(client);
    }

    int m_listener = -1;
    int m_filler = -1;
    int m_port = 0;
    std::thread m_thread;
};

TEST_F(DownloadTest, ReadClockStartsOnceTheRequestIsSent) {
    SlowToConnectServer server(*s_model);
    // Connecting takes far longer than 300 ms, so the download can succeed only if that time is
    // not charged to the read timeout.
    auto dictation = dictation_at(server.url(), std::chrono::milliseconds(300));
    auto result = dictation->download_default_model([](std::uint64_t) {});
    EXPECT_TRUE(result) << "a slow connect counted against the read timeout: " << result.error();
}

TEST_F(DownloadTest, CancelWithoutADownloadIsForgotten) {
    auto dictation = dictation_for("/model");
    // A cancel applies to a running download only. If it were remembered, the next download would
    // end at once.
    dictation->request_download_cancel();
    EXPECT_TRUE(dictation->download_default_model([](std::uint64_t) {}));
}

// Pins the limit from both sides: six redirects fail as a download error, and five still lead to
// the model.
TEST_F(DownloadTest, RedirectsAreFollowedAtMostFiveTimes) {
    auto result = dictation_for("/redirect/6")->download_default_model([](std::uint64_t) {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("Could not download the local voice model: ", 0), 0u);
    EXPECT_TRUE(dictation_for("/redirect/5")->download_default_model([](std::uint64_t) {}));
}

TEST_F(DownloadTest, ModelDirectoryThatCannotBeCreated) {
    // The models folder would lie below this path, so creating it fails with error 20, which is
    // "not a directory" on Linux. The error comes back to the caller with the system's number at
    // its end.
    write_file(m_dir.path() / "state", "a file where the folder should be");
    auto dictation = dictation_for("/model");
    auto result = dictation->download_default_model([](std::uint64_t) {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("Could not create model directory: ", 0), 0u) << result.error();
    EXPECT_TRUE(result.error().ends_with(" (os error 20)")) << result.error();
}

}  // namespace
