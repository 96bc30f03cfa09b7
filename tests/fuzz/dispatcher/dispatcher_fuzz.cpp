// libFuzzer target for command calls from a page: a command name and a JSON or bytes payload go
// through the fake backend into the application's handler, the framework's own commands and its
// plugins, each input in a fresh application (sharing one dictation). No crash, no hang, and every
// call is answered.
//
// Input: one byte of choices (bit 0: bytes payload; bits 1-2: calling window; bit 3: a foreign
// origin), the command name up to the first newline, then the payload (JSON text, or the bytes).
// The outside world is stubbed: the sign-in answers at once, the release feed and the model
// address refuse connections, the dialogs cancel, and every folder is a throwaway one.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "desktop/keep_awake.hpp"
#include "dictation.hpp"
#include "dispatcher.hpp"
#include "fake_audio_layer.hpp"
#include "fake_dialogs.hpp"
#include "framework/fake/fake_app.hpp"
#include "framework/local_content.hpp"
#include "plugins/autostart/autostart_plugin.hpp"
#include "plugins/dialog/dialog_plugin.hpp"
#include "plugins/opener/opener_plugin.hpp"

namespace {

namespace plugins = framework::plugins;

std::filesystem::path g_scratch;

void answer_sign_in(const char*, void* context, void (*reply)(void*, const char*)) {
    reply(context, R"({"ok":false,"code":"cancelled"})");
}

// One for the whole run, as in the program: its capture thread is detached and outlives it.
std::shared_ptr<vyx_stt::Dictation> dictation() {
    static const std::shared_ptr<vyx_stt::Dictation> shared = [] {
        vyx_stt::DictationSettings settings;
        settings.model.url = "http://127.0.0.1:9/model.bin";
        settings.model.bytes = 16;
        settings.download.connect_timeout = std::chrono::milliseconds(500);
        settings.download.read_timeout = std::chrono::milliseconds(500);
        auto created = vyx_stt::Dictation::create(g_scratch / "models",
                                                  vyx_stt::FakeAudio::create()->layer(), settings);
        if (!created)
            std::abort();
        return std::move(*created);
    }();
    return shared;
}

std::unique_ptr<framework::fake::FakeApp> start_app() {
    shell::CommandServices services;
    services.sign_in.entry = &answer_sign_in;
    services.sign_in.reply_wait = std::chrono::seconds(2);
    services.keep_awake_helper = "/bin/true";
    services.release_feed = updates::release_feed();
    services.release_feed.endpoint = "http://127.0.0.1:9/releases/latest.json";
    services.open_url = [](const std::string&) -> framework::Result<void> { return {}; };

    framework::AppBuilder builder;
    // Every dialog is dismissed at once.
    auto dialogs = std::make_shared<plugins::testing::FakeDialogRecord>();
    dialogs->accept = false;
    builder.plugin(std::make_unique<plugins::DialogPlugin>(
        std::make_unique<plugins::testing::FakeDialogs>(std::move(dialogs))));
    plugins::AutostartOptions autostart;
    autostart.dir = g_scratch / "autostart";
    autostart.program = "/bin/true";
    builder.plugin(std::make_unique<plugins::AutostartPlugin>(std::move(autostart)));
    builder.plugin(std::make_unique<plugins::OpenerPlugin>());
    builder.invoke_handler(shell::make_invoke_handler(std::move(services)));
    builder.setup([](const framework::AppHandle& app) -> framework::Result<void> {
        app.manage(std::make_shared<shell::KeepAwakeState>(std::nullopt));
        app.manage(dictation());
        framework::WindowOptions options;
        options.label = "main";
        if (auto window = app.build_window(std::move(options)); !window)
            return std::unexpected(window.error());
        return {};
    });
    auto app = framework::fake::FakeApp::start(
        std::move(builder), context::build_app_context(context::embedded_asset_table()));
    if (!app)
        __builtin_trap();
    return std::move(*app);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/dispatcher-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        std::abort();
    g_scratch = pattern;
    // Nothing a command writes lands outside the scratch folder, and no real opener runs.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HELPMATE_STATE_DIR",
                             "XDG_RUNTIME_DIR", "TMPDIR"})
        ::setenv(name, g_scratch.c_str(), 1);
    std::filesystem::create_directories(g_scratch / "bin");
    ::setenv("PATH", (g_scratch / "bin").c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(g_scratch); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choices = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t newline = rest.find('\n');
    if (newline == std::string_view::npos)
        return 0;
    const std::string command(rest.substr(0, newline));
    const std::string_view payload = rest.substr(newline + 1);
    static constexpr const char* WINDOWS[] = {"main", "", "creation-studio", "ghost"};
    const std::string window = WINDOWS[(choices >> 1) & 3];
    const std::string origin =
        choices & 8 ? "https://evil.example" : std::string(framework::LOCAL_ORIGIN);

    framework::Json json;
    if (!(choices & 1)) {
        json = framework::Json::parse(payload, nullptr, /*allow_exceptions=*/false);
        if (json.is_discarded())
            return 0;
    }

    auto app = start_app();
    const auto answer =
        choices & 1 ? app->backend().invoke_bytes_for_testing(
                          window, origin, command, framework::Bytes(payload.begin(), payload.end()))
                    : app->backend().invoke_for_testing(window, origin, command, std::move(json));
    if (!answer && answer.error() == "no answer within the time limit")
        __builtin_trap();
    app.reset();
    return 0;
}
