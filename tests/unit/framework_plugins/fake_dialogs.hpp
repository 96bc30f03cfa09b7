/*
 * Lets a test script the answers of the dialogs and inspect the requests made through them. The
 * test and the fake share one FakeDialogRecord: the test sets the answers before a command, and
 * the fake appends the options before it calls back.
 */
#pragma once

// NativeDialogs that answer at once with what the test set, and record what
// they were asked.

#include <mutex>
#include <vector>

#include "plugins/dialog/native_dialogs.hpp"

namespace framework::plugins::testing {

struct FakeDialogRecord {
    std::vector<MessageDialogOptions> messages;
    std::vector<std::pair<FileDialogMode, FileDialogOptions>> choosers;
    bool accept = true;
    std::vector<std::filesystem::path> paths;
};

class FakeDialogs final : public NativeDialogs {
  public:
    explicit FakeDialogs(std::shared_ptr<FakeDialogRecord> record) : m_record(std::move(record)) {}

    void show_message(MessageDialogOptions options,
                      std::move_only_function<void(bool)> done) override {
        m_record->messages.push_back(std::move(options));
        done(m_record->accept);
    }
    void choose_paths(
        FileDialogMode mode,
        FileDialogOptions options,
        std::move_only_function<void(std::vector<std::filesystem::path>)> done) override {
        m_record->choosers.emplace_back(mode, std::move(options));
        // The callback gets a copy, so the same paths answer later calls too.
        done(m_record->paths);
    }

  private:
    // Shared, because the fake itself is handed over to the plugin.
    std::shared_ptr<FakeDialogRecord> m_record;
};

}  // namespace framework::plugins::testing
