// The dialog plugin in a real window: the page's alert and confirm are
// synchronous GtkMessageDialogs, the plugin's own message dialog answers, and
// the folder chooser answers the application once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <future>
#include <sstream>
#include <thread>

#include "framework/app.hpp"
#include "framework/page_api.hpp"
#include "gtk/gtk_backend.hpp"
#include "plugin_fixture.hpp"
#include "plugins/dialog/dialog_plugin.hpp"
#include "plugins/dialog/gtk_dialogs.hpp"
#include "plugins/opener/opener_plugin.hpp"

namespace framework::plugins {
namespace {

using ::testing::ElementsAre;

// Raises three dialogs in a fixed order. A field is set only after its dialog has returned, and
// the final report is what ends the run.
constexpr const char* PAGE_SCRIPT = R"JS(
window.addEventListener('DOMContentLoaded', async () => {
  const r = {};
  window.alert('Saved');
  r.alertReturned = true;
  // A boolean, not a promise: the page waited for the answer.
  r.confirmed = window.confirm('Delete the file?');
  r.asked = await __BRIMLY__.dialog.ask('Keep going?', { title: 'Question', kind: 'warning' });
  await __BRIMLY__.core.invoke('report', r);
});
)JS";

// The open message dialogs, answered as the test says.
std::vector<GtkMessageDialog*> open_message_dialogs() {
    // The dialogs are gathered first and answered by the caller later, because a response can
    // destroy a window and change the list being walked. Freeing the list frees its links, not the
    // windows.
    std::vector<GtkMessageDialog*> dialogs;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next)
        if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
            dialogs.push_back(GTK_MESSAGE_DIALOG(item->data));
    g_list_free(toplevels);
    return dialogs;
}

// The folder or file chooser on screen, if there is one.
GtkDialog* open_file_chooser() {
    // Returns the first visible chooser or null; the loop stops at the first match.
    GtkDialog* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr && found == nullptr; item = item->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) &&
            gtk_widget_get_visible(GTK_WIDGET(item->data)))
            found = GTK_DIALOG(item->data);
    g_list_free(toplevels);
    return found;
}

struct Shown {
    std::string text;
    GtkMessageType type;
};

// Runs a real application whose main loop also drives the test: GLib timers look for open dialogs
// and answer them while the page or a worker waits. The exit code tells the outcome apart: 0 for a
// run that finished, 9 for one that hit the time limit and -1 for a failed build.
class DialogPage : public ::testing::Test {
  protected:
    // Runs the application until `finish` exits it, answering message dialogs
    // with `answer(text)` and giving up after 30 s.
    int run(std::function<Result<void>(const AppHandle&)> setup,
            std::function<gint(const std::string&)> answer) {
        AppContext context = testing::make_app_context();
        // These scripts give the page the `__BRIMLY__` functions that the test scripts call.
        context.global_api_scripts = {core_api_script(), dialog_api_script(), opener_api_script()};
        AppBuilder builder;
        builder.plugin(std::make_unique<DialogPlugin>(make_gtk_dialogs()));
        builder.plugin(std::make_unique<OpenerPlugin>());
        // Takes the page's `report` command and leaves other names to the rest of the application
        // by returning false. The call is resolved before the exit is asked for.
        builder.invoke_handler([this](CommandCall& call) {
            if (call.name != "report")
                return false;
            m_report = std::get<Json>(call.payload);
            call.responder.resolve(nullptr);
            call.app.exit(0);
            return true;
        });
        builder.setup([setup = std::move(setup)](const AppHandle& app) { return setup(app); });
        auto app = std::move(builder).build(std::move(context), make_gtk_backend());
        EXPECT_TRUE(app) << app.error();
        // A fatal assertion cannot be used in a function that returns a value, so a failed build
        // is recorded above and -1 makes the caller's check of the code fail.
        if (!app)
            return -1;
        // Has to be set before the loop runs, since the poll calls it for each dialog it finds.
        m_answer = std::move(answer);
        const guint poll = g_timeout_add(50, &DialogPage::answer_dialogs, this);
        // Both timers can fire only once the loop runs, so the handle is in place before `give_up`
        // needs it.
        m_handle = app->handle();
        const guint limit = g_timeout_add(30000, &DialogPage::give_up, this);
        int code = app->run_return({});
        // The poll holds this fixture and asks to be called again each time, so it has to be
        // removed by hand. A test that calls `run` twice would otherwise have two polls answering.
        g_source_remove(poll);
        g_source_remove(limit);
        return code;
    }

    // The page is blocked inside alert or confirm, but the main loop goes on, which is what lets
    // this timer find the dialog and answer it.
    static gboolean answer_dialogs(gpointer data) {
        auto* self = static_cast<DialogPage*>(data);
        for (GtkMessageDialog* dialog : open_message_dialogs()) {
            gchar* text = nullptr;
            GtkMessageType type = GTK_MESSAGE_OTHER;
            // The text comes back as a copy that the caller must free, and the null ends the
            // property list. A dialog without text counts as an empty string.
            g_object_get(dialog, "text", &text, "message-type", &type, nullptr);
            std::string shown = text != nullptr ? text : "";
            g_free(text);
            // Recorded before the response, so the list keeps the order in which the dialogs were
            // found.
            self->m_shown.push_back({shown, type});
            gtk_dialog_response(GTK_DIALOG(dialog), self->m_answer(shown));
        }
        return G_SOURCE_CONTINUE;
    }
    // Cancels the first folder chooser; in the next one, goes to the folder
    // and accepts it a moment later.
    struct ChooserScript {
        // State carried between timer ticks: `seen` counts the choosers met, and `accepting` is
        // set only between choosing the folder and accepting it.
        std::filesystem::path folder;
        int seen = 0;
        GtkWidget* accepting = nullptr;
    };
    static gboolean answer_choosers(gpointer data) {
        auto* script = static_cast<ChooserScript*>(data);
        // With a tick every 100 ms, one tick cancels the first chooser, a later one sets the
        // folder in the second, and the one after that accepts it. The chooser loads a folder
        // asynchronously, so accepting in the same tick could come too early.
        if (script->accepting != nullptr) {
            gtk_dialog_response(GTK_DIALOG(script->accepting), GTK_RESPONSE_ACCEPT);
            script->accepting = nullptr;
            return G_SOURCE_CONTINUE;
        }
        GtkDialog* dialog = open_file_chooser();
        if (dialog == nullptr)
            return G_SOURCE_CONTINUE;
        // The count is read before it is raised: 0 for the first chooser, which is cancelled, and
        // 1 for the second.
        if (script->seen++ == 0) {
            gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
        } else {
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), script->folder.c_str());
            script->accepting = GTK_WIDGET(dialog);
        }
        return G_SOURCE_CONTINUE;
    }

    // Asks the app to end once a folder chooser is on screen.
    static gboolean quit_while_a_chooser_is_open(gpointer data) {
        // The timer goes on ticking while the application shuts down, so the flag keeps the exit
        // from being asked for twice.
        auto* self = static_cast<DialogPage*>(data);
        if (open_file_chooser() != nullptr && !self->m_quit_asked) {
            self->m_quit_asked = true;
            self->m_handle->exit(0);
        }
        return G_SOURCE_CONTINUE;
    }

    // Any code other than 0 would do for the tests; 9 is one that no other path here uses. The
    // timer fires once.
    static gboolean give_up(gpointer data) {
        static_cast<DialogPage*>(data)->m_handle->exit(9);
        return G_SOURCE_REMOVE;
    }

    Json m_report;
    // Grows over the whole test, across several calls of `run`.
    std::vector<Shown> m_shown;
    std::function<gint(const std::string&)> m_answer;
    // Empty until `run` has built the application.
    std::optional<AppHandle> m_handle;
    bool m_quit_asked = false;
};

// Opens the window the tests work in, with `scripts` run in its page, and passes a build error on
// to the setup hook.
Result<void> open_main(const AppHandle& app, std::vector<std::string> scripts) {
    WindowOptions main;
    main.label = "main";
    main.init_scripts = std::move(scripts);
    // Links the page script leaves alone must not take the test page away.
    main.on_navigation = [](const std::string& url) { return url.starts_with("brimly:"); };
    auto built = app.build_window(std::move(main));
    if (!built)
        return fail(built.error());
    return {};
}

TEST_F(DialogPage, AlertAndConfirmReachTheMessageDialog) {
    // Only the question is answered with No. The confirm gets OK, so the report must hold true for
    // one and false for the other, which shows that the answers are not mixed up.
    int code = run([](const AppHandle& app) { return open_main(app, {PAGE_SCRIPT}); },
                   [](const std::string& text) {
                       return text == "Keep going?" ? GTK_RESPONSE_NO : GTK_RESPONSE_OK;
                   });
    ASSERT_EQ(code, 0) << "the page did not report in time";
    // The fallback is the opposite of the expected value here and for `asked`, so a key missing
    // from the report fails the test.
    EXPECT_EQ(m_report.value("alertReturned", false), true);
    EXPECT_EQ(m_report["confirmed"], true);
    EXPECT_EQ(m_report.value("asked", true), false);
    ASSERT_EQ(m_shown.size(), 3u);
    EXPECT_EQ(m_shown[0].text, "Saved");
    EXPECT_EQ(m_shown[1].text, "Delete the file?");
    EXPECT_EQ(m_shown[2].text, "Keep going?");
    // The page asked for the kind `warning`, which has to arrive as the GTK message type.
    EXPECT_EQ(m_shown[2].type, GTK_MESSAGE_WARNING);
}

TEST_F(DialogPage, ConfirmCancelledOrDismissedIsFalse) {
    constexpr const char* script = R"JS(
window.addEventListener('DOMContentLoaded', async () => {
  await __BRIMLY__.core.invoke('report', { confirmed: window.confirm('Really?') });
});)JS";
    // Covers the cancel button and a dialog closed by the window manager. Each response gets an
    // application of its own.
    for (gint response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
        int code = run([script](const AppHandle& app) { return open_main(app, {script}); },
                       [response](const std::string&) { return response; });
        ASSERT_EQ(code, 0);
        EXPECT_EQ(m_report, (Json{{"confirmed", false}})) << "response " << response;
    }
}

// The folder chooser, asked for from a worker as the application does;
// the test cancels the first and picks a folder in the second.
TEST_F(DialogPage, PickFolderAnswersOnceFromAWorker) {
    // Written by the worker and read here only after the join, so it needs no lock.
    std::vector<std::optional<std::filesystem::path>> answers;
    std::thread worker;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // The poll keeps a pointer to this, so it must stay in scope until the poll is removed.
    ChooserScript chooser{folder};
    guint chooser_poll = 0;
    int code = run(
        [&](const AppHandle& app) -> Result<void> {
            auto* dialog = app.plugin<DialogPlugin>();
            // The wait for an answer blocks, and the chooser needs the main loop to run, so the
            // waiting has to happen on another thread.
            worker = std::thread([dialog, app, &answers] {
                for (int round = 0; round < 2; ++round) {
                    std::promise<std::optional<std::filesystem::path>> answer;
                    auto future = answer.get_future();
                    // A promise can only be moved, so the callback owns it and is mutable. Setting
                    // it a second time would throw, so a chooser that answered twice would not go
                    // unnoticed.
                    dialog->pick_folder([answer = std::move(answer)](auto chosen) mutable {
                        answer.set_value(std::move(chosen));
                    });
                    // Waits before the next round, so there is one chooser at a time and the count
                    // in the script matches the round.
                    answers.push_back(future.get());
                }
                app.exit(0);
            });
            chooser_poll = g_timeout_add(100, &DialogPage::answer_choosers, &chooser);
            return {};
        },
        [](const std::string&) { return GTK_RESPONSE_OK; });
    // The join comes before the answers are read and before the variables the worker refers to go
    // out of scope.
    worker.join();
    g_source_remove(chooser_poll);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], std::nullopt);
    ASSERT_TRUE(answers[1]);
    // The temporary folder may be reached through a symbolic link, so both paths are resolved
    // before they are compared.
    EXPECT_EQ(std::filesystem::canonical(*answers[1]), std::filesystem::canonical(folder));
}

// The app ends while the folder chooser is open: the chooser answers as cancelled, so a
// worker that waits for it (and the runtime that joins that worker) is not held forever.
TEST_F(DialogPage, AChooserStillOpenWhenTheAppEndsAnswersNothing) {
    // Kept outside `run` because the callback refers to it and may be called while the application
    // is ending.
    std::promise<std::optional<std::filesystem::path>> answer;
    std::future<std::optional<std::filesystem::path>> answered = answer.get_future();
    guint quit_poll = 0;
    int code = run(
        [&](const AppHandle& app) -> Result<void> {
            // Called on the main thread, which must not wait for the answer: the chooser would
            // never get to run.
            app.plugin<DialogPlugin>()->pick_folder(
                [&answer](auto chosen) { answer.set_value(std::move(chosen)); });
            quit_poll = g_timeout_add(100, &DialogPage::quit_while_a_chooser_is_open, this);
            return {};
        },
        [](const std::string&) { return GTK_RESPONSE_OK; });
    g_source_remove(quit_poll);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(m_quit_asked);
    // The time limit turns a chooser that never answers into a failed test instead of a hang in
    // `get`.
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answered.get(), std::nullopt);
}

// Link clicks the opener's page script takes over, and those it leaves alone.
TEST_F(DialogPage, LinkClicksOpenWithTheDefaultHandler) {
    testing::TempDir bin;
    const auto record = bin.path() / "opened";
    // Each link starts its own xdg-open process, so the script appends; a plain redirect would
    // keep only the last address.
    testing::write_program(bin.path(), "xdg-open",
                           "printf '%s\\n' \"$1\" >> \"" + record.string() + "\"");
    testing::ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
    // The first three clicks are to be taken over: a `_blank` target, control and shift. The other
    // five are left alone: a plain link, meta, alt, a click the page has already handled, and an
    // ftp address. The report waits 1500 ms to give the openers time to write their lines.
    constexpr const char* script = R"JS(
window.addEventListener('DOMContentLoaded', () => {
  const click = (href, target, modifiers = {}, handled = false) => {
    const link = document.createElement('a');
    link.href = href;
    if (target) link.target = target;
    if (handled) link.addEventListener('click', (event) => event.preventDefault());
    document.body.appendChild(link);
    link.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...modifiers }));
  };
  click('https://example.com/blank', '_blank');
  click('mailto:someone@example.com', '', { ctrlKey: true });
  click('tel:+15551234', '', { shiftKey: true });
  click('https://example.com/plain', '');
  click('https://example.com/meta', '_blank', { metaKey: true });
  click('https://example.com/alt', '_blank', { altKey: true });
  click('https://example.com/handled', '_blank', {}, true);
  click('ftp://example.com/file', '_blank');
  setTimeout(() => __BRIMLY__.core.invoke('report', { page: window.location.href }), 1500);
});)JS";
    int code = run([script](const AppHandle& app) { return open_main(app, {script}); },
                   [](const std::string&) { return GTK_RESPONSE_OK; });
    ASSERT_EQ(code, 0);
    // The plain link does try to navigate, and the window's navigation rule has to refuse it for
    // the page to be still here.
    EXPECT_EQ(m_report.value("page", ""), "brimly://localhost/index.html");
    // Each opens on the blocking pool, so in any order.
    std::vector<std::string> opened;
    std::istringstream lines(testing::read_text(record));
    for (std::string line; std::getline(lines, line);)
        opened.push_back(line);
    EXPECT_THAT(opened,
                ::testing::UnorderedElementsAre("https://example.com/blank",
                                                "mailto:someone@example.com", "tel:+15551234"));
}

}  // namespace
}  // namespace framework::plugins
