// The shell's commands in a real webview: the embedded page switches
// keep-awake and opens the creation studio on a loopback server; the studio
// window keeps to its origin and its page has no command access; confirm()
// in either window waits for the message dialog and answers the choice.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "desktop/keep_awake.hpp"
#include "desktop/setup.hpp"
#include "dispatcher.hpp"
#include "framework/app.hpp"
#include "gtk/gtk_backend.hpp"
#include "page_test_support.hpp"
#include "test_files.hpp"
#include "util/process.hpp"

namespace {

using namespace std::chrono_literals;
using framework::Json;
using page_test::eventually;
using page_test::free_port;
using page_test::Reports;

// Letters, digits and underscores need no escaping in a URL, so the window's address can be
// compared with studio_address() as plain text.
const std::string TOKEN = "e2eStudioToken_0123456789";

class ShellInWebview : public page_test::ServedPageTest {
  protected:
    void SetUp() override {
        const std::filesystem::path studio = m_dir.path() / "studio";
        std::filesystem::create_directories(studio);
        test_support::write_text(studio / "index.html", "<html><body>studio</body></html>");
        // Each launch appends one line, which lets the test count starts. `exec` puts the sleep in
        // the shell's own process, so the process id the app holds is that of the sleep, which
        // ends by itself after a minute.
        test_support::write_script(m_dir.path() / "helper", "#!/bin/sh\necho started >> '" +
                                                                (m_dir.path() / "starts").string() +
                                                                "'\nexec sleep 60\n");
        // This comes last because the folder and its page must exist before a request can arrive.
        // Paths other than the index get a 404 page, but the window's address still changes, and
        // that is what the test reads.
        serve({"python3",
               {"-m", "http.server", "--bind", "127.0.0.1", std::to_string(m_port), "--directory",
                studio.string()},
               std::nullopt,
               util::Stdio::null(),
               util::Stdio::null(),
               util::Stdio::null()});
    }

    [[nodiscard]] std::string studio_address() const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/?token=" + TOKEN;
    }
};

enum class DialogAnswer { Accept, Dismiss };

// The open message dialog over the window titled `parent_title`, answered
// with the OK button or dismissed by closing it; false while there is none.
bool answer_message_dialog(const framework::AppHandle& app,
                           const std::string& parent_title,
                           DialogAnswer answer) {
    // The title is captured by copy: on_main() gives up after STEP_LIMIT, yet the posted step may
    // run later, when this function's arguments are gone.
    return page_test::on_main<bool>(app, [parent_title, answer] {
        GtkMessageDialog* dialog = nullptr;
        // Other windows may also be transient for the parent, so the type and modal checks narrow
        // the search to a message dialog that blocks it.
        for (GtkWindow* window : page_test::visible_windows_over(parent_title))
            if (GTK_IS_MESSAGE_DIALOG(window) && gtk_window_get_modal(window))
                dialog = GTK_MESSAGE_DIALOG(window);
        if (dialog && answer == DialogAnswer::Accept)
            gtk_button_clicked(GTK_BUTTON(
                gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK)));
        else if (dialog)
            gtk_window_close(GTK_WINDOW(dialog));
        // True means a dialog was found and acted on, which stops the polling in eventually();
        // false makes it look again, since the page may not have opened the dialog yet.
        return dialog != nullptr;
    });
}

// Runs `script` in the main page once its page API is there.
std::string when_ready(const std::string& body) {
    // `settle` turns a rejection into an {error: ...} value, so a refused command still produces a
    // report. If the page API is missing, the async function fails before `body` runs and nothing
    // is reported.
    return "(async () => { const invoke = window.__BRIMLY__.core.invoke; "
           "const settle = p => p.then(v => ({ok: v}), e => ({error: String(e)})); " +
           body + " })();";
}

// The steps build on one another: the page must be up before commands are sent, the studio must be
// open before it is probed, and the files are read after the run has ended.
TEST_F(ShellInWebview, KeepAwakeAndTheStudioWindow) {
    Reports reports;
    shell::CommandServices services;
    services.keep_awake_helper = (m_dir.path() / "helper").string();
    auto app = page_test::build_shell_app(
        std::move(services), reports,
        [](const framework::AppHandle& app) -> framework::Result<void> {
            // The state is managed before the window is built, so it is in place when the page
            // sends its first command.
            app.manage(std::make_shared<shell::KeepAwakeState>(std::nullopt));
            return shell::build_main_window(app, "window.__E2E__ = 1;");
        });
    ASSERT_TRUE(app) << app.error();
    framework::AppHandle handle = app->handle();

    page_test::Failures failures;
    // Checks record and carry on, so the steps after a failed one still run; the missing answers
    // are therefore tested before they are dereferenced.
    auto check = [&](bool ok, const std::string& what) { return failures.check(ok, what); };
    const int code = page_test::run_driven(*app, failures, [&] {
        auto main = [&] { return handle.get_window("main"); };
        // The page is up once its API answers.
        check(
            eventually([&] {
                if (auto window = main())
                    (void)window->eval(when_ready(
                        "await invoke('report', {loaded: await settle(invoke('app_version'))});"));
                // A script sent too early is lost, so each round sends it again. With 500 ms of
                // waiting here and 50 ms between polls, the 20 second limit allows about 36
                // rounds. Several "loaded" reports may pile up, which does no harm under their own
                // key.
                return reports.wait_for("loaded", 500ms).has_value();
            }),
            "the main page did not load");

        (void)main()->eval(
            when_ready("const a = await settle(invoke('set_keep_awake', {enabled: true}));"
                       "const b = await settle(invoke('set_keep_awake', {enabled: true}));"
                       "await invoke('report', {keep_awake: [a, b]});"));
        auto keep = reports.wait_for("keep_awake");
        // Both calls must succeed, the second although the helper is already running; that it was
        // not launched twice shows later in the "starts" file.
        check(keep && (*keep)["keep_awake"] == Json::parse(R"([{"ok":true},{"ok":true}])"),
              "set_keep_awake twice: " + (keep ? keep->dump() : std::string("no answer")));

        (void)main()->eval(
            when_ready("await invoke('report', {studio: await settle(invoke("
                       "'open_creation_studio', {url: '" +
                       studio_address() + "'}))});"));
        auto opened = reports.wait_for("studio");
        check(opened && (*opened)["studio"] == Json::parse(R"({"ok":null})"),
              "open_creation_studio: " + (opened ? opened->dump() : std::string("no answer")));
        auto studio = [&] { return handle.get_window("creation-studio"); };
        // The command can answer before the new window has committed its address, so a missing
        // window or URL counts as not yet.
        check(eventually([&] {
                  auto window = studio();
                  return window && window->url().value_or("") == studio_address();
              }),
              "the studio window did not show its address");

        // The studio page's command is refused; it says so by moving within its own
        // origin. A script sent while the page is still loading is lost, so send it again.
        const std::string refusal_probe =
            "if (!window.__BRIMLY__) { location.href = '/no-page-api'; } else {"
            "window.__BRIMLY__.core.invoke('app_version').then("
            "v => { location.href = '/answered'; },"
            "e => { location.href = '/refused?' + encodeURIComponent(String(e)); }); }";
        // Declared outside the polling lambda so that the check after it can inspect the address
        // that ended the wait.
        std::string moved_to;
        check(eventually([&] {
                  auto window = studio();
                  if (!window)
                      return false;
                  moved_to = window->url().value_or("");
                  // Any move away from the start address is an answer; which one is judged
                  // afterwards.
                  if (moved_to != studio_address())
                      return true;
                  (void)window->eval(refusal_probe);
                  std::this_thread::sleep_for(200ms);
                  return false;
              }),
              "the studio page's command got no answer");
        // encodeURIComponent() writes spaces as %20, so "Command app_version not allowed by ACL"
        // appears in this form. A page without the API passes as well, while "/answered" fails
        // both searches.
        check(moved_to.find("/no-page-api") != std::string::npos ||
                  moved_to.find("Command%20app_version%20not%20allowed%20by%20ACL") !=
                      std::string::npos,
              "the studio page's command was not refused: " + moved_to);

        // confirm() blocks the page until the dialog over its own window answers.
        const std::string studio_title = "Brimly Tessaro \u00b7 Creation Studio";
        // The expected value is what confirm() returns: true for the OK button, false for a closed
        // dialog.
        const std::pair<DialogAnswer, bool> choices[] = {{DialogAnswer::Accept, true},
                                                         {DialogAnswer::Dismiss, false}};
        for (const auto& [choice, expected] : choices) {
            // Each pass needs its own key, or the second would find the report left by the first.
            const std::string key = expected ? "confirm_accepted" : "confirm_dismissed";
            (void)main()->eval(
                when_ready("const answer = confirm('Remove this chat?');"
                           "await invoke('report', {" +
                           key + ": answer, alerted: alert('Removed.')});"));
            check(
                eventually([&] { return answer_message_dialog(handle, "Brimly Tessaro", choice); }),
                "no confirm dialog over the main window");
            // The page calls alert() while it builds the report's argument, so the report is not
            // sent until this second dialog is closed. An alert offers no choice, hence Accept in
            // both passes.
            check(eventually([&] {
                      return answer_message_dialog(handle, "Brimly Tessaro", DialogAnswer::Accept);
                  }),
                  "no alert dialog over the main window");
            auto confirmed = reports.wait_for(key);
            check(confirmed && (*confirmed)[key] == expected,
                  key + " in the main window: " +
                      (confirmed ? confirmed->dump() : std::string("no answer")));

            (void)studio()->eval("setTimeout(() => { location.href = '/" + key +
                                 "?' + confirm('Leave the studio?'); }, 0);");
            // The script calls confirm() from a timer, so the evaluation itself returns before the
            // dialog blocks the page.
            check(eventually([&] { return answer_message_dialog(handle, studio_title, choice); }),
                  "no confirm dialog over the studio window");
            // The studio page cannot report, so it puts the answer in its address: accepting gives
            // "/confirm_accepted?true", dismissing "/confirm_dismissed?false".
            const std::string wanted = "/" + key + "?" + (expected ? "true" : "false");
            check(eventually([&] {
                      return studio() &&
                             studio()->url().value_or("").find(wanted) != std::string::npos;
                  }),
                  key + " in the studio window: " +
                      (studio() ? studio()->url().value_or("") : std::string("closed")));
        }

        // Another origin is cancelled; the page stays on the studio's origin.
        const std::string origin = "http://127.0.0.1:" + std::to_string(m_port) + "/";
        // The host is the same, but a different port already makes it another origin.
        const std::string elsewhere =
            "location.href = 'http://127.0.0.1:" + std::to_string(free_port()) + "/elsewhere';";
        // Something that must not happen cannot be waited for, so the navigation is tried ten
        // times at 200 ms intervals, about two seconds in total, before the address is examined.
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (auto window = studio())
                (void)window->eval(elsewhere);
            std::this_thread::sleep_for(200ms);
        }
        // The slash after the port matters: without it, port 4000 would also match an address on
        // port 40001.
        check(studio() && studio()->url().value_or("").starts_with(origin),
              "the studio window left its origin: " +
                  (studio() ? studio()->url().value_or("") : std::string("closed")));
    });
    EXPECT_EQ(code, page_test::FINISHED);

    // Exactly one line means that enabling keep-awake twice launched the helper once.
    EXPECT_EQ(test_support::read_text(m_dir.path() / "starts"), "started\n");
    // The folder is the one the fixture's constructor put in HELPMATE_STATE_DIR.
    EXPECT_EQ(test_support::read_text(m_dir.path() / "state" / "desktop.json"),
              R"({"keep_awake":true})");
    // Both lookups may come up empty, as when setup failed or no helper was started; otherwise the
    // child is moved out of the state and handed on.
    if (auto keep_awake = handle.try_state<shell::KeepAwakeState>())
        if (auto child = keep_awake->take())
            util::release_child(std::move(*child));
}

}  // namespace
