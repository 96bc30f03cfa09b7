#include <gtest/gtest.h>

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
    vyx_stt::DownloadProgress callback() {
        return [this](std::uint64_t bytes) {
            std::lock_guard lock(m_mutex);
            m_reports.push_back(bytes);
        };
    }
    std::vector<std::uint64_t> reports() {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

  private:
    std::mutex m_mutex;
    std::vector<std::uint64_t> m_reports;
};

class DownloadTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_model = new std::string(random_model(2'000'000));
        s_dir = new stt_test::TempDir();
        write_file(s_dir->path() / "served.bin", *s_model);
        s_server = new stt_fixtures::LocalModelServer(s_dir->path() / "served.bin");
    }
    static void TearDownTestSuite() {
        delete s_server;
        delete s_dir;
        delete s_model;
    }

    std::shared_ptr<vyx_stt::Dictation> dictation_for(const std::string& path) {
        vyx_stt::DictationSettings settings;
        settings.model = stt_test::spec_for(*s_model, s_server->url(path));
        settings.download.read_timeout = std::chrono::milliseconds(800);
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
    write_file(dictation->ready_marker_path(), "ready");
    ProgressLog progress;
    auto result = dictation->download_default_model(progress.callback());
    ASSERT_TRUE(result) << result.error();

    auto reports = progress.reports();
    const std::uint64_t total = s_model->size();
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(reports.front(), 0u);
    EXPECT_EQ(reports[reports.size() - 1], total);
    EXPECT_EQ(reports[reports.size() - 2], total);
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
    EXPECT_TRUE(progress.reports().empty());
    EXPECT_FALSE(dictation->status().download_in_progress);
}

TEST_F(DownloadTest, ShortBodyFailsTheCheckAndKeepsTheInstalledModel) {
    auto dictation = dictation_for("/short");
    std::filesystem::create_directories(dictation->model_path().parent_path());
    write_file(dictation->model_path(), "an older model");
    auto result = dictation->download_default_model([](std::uint64_t) {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "The local voice model is incomplete (1999999 of 2000000 bytes).");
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
    EXPECT_LT(std::filesystem::file_size(dictation->part_path()), s_model->size());
    EXPECT_FALSE(dictation->status().download_in_progress);
}

TEST_F(DownloadTest, CancelMidwayRemovesThePartFileAndASecondDownloadIsRefused) {
    auto dictation = dictation_for("/slow");
    ProgressLog progress;
    std::expected<void, std::string> first;
    std::thread running([&] { first = dictation->download_default_model(progress.callback()); });
    ASSERT_TRUE(stt_test::wait_until([&] { return progress.reports().size() >= 2; }));
    EXPECT_TRUE(dictation->status().download_in_progress);
    EXPECT_EQ(dictation->download_default_model([](std::uint64_t) {}).error(),
              "The local voice model is already downloading.");
    dictation->request_download_cancel();
    running.join();
    EXPECT_EQ(first.error(), "Voice model download canceled.");
    EXPECT_FALSE(std::filesystem::exists(dictation->part_path()));
    EXPECT_FALSE(dictation->status().download_in_progress);
    EXPECT_FALSE(dictation->status().model_installed);
}

TEST_F(DownloadTest, CancelWithoutADownloadIsForgotten) {
    auto dictation = dictation_for("/model");
    dictation->request_download_cancel();
    EXPECT_TRUE(dictation->download_default_model([](std::uint64_t) {}));
}

TEST_F(DownloadTest, RedirectsAreFollowedAtMostFiveTimes) {
    auto result = dictation_for("/redirect/6")->download_default_model([](std::uint64_t) {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("Could not download the local voice model: ", 0), 0u);
    EXPECT_TRUE(dictation_for("/redirect/5")->download_default_model([](std::uint64_t) {}));
}

TEST_F(DownloadTest, ModelDirectoryThatCannotBeCreated) {
    write_file(m_dir.path() / "state", "a file where the folder should be");
    auto dictation = dictation_for("/model");
    auto result = dictation->download_default_model([](std::uint64_t) {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().rfind("Could not create model directory: ", 0), 0u) << result.error();
}

}  // namespace
