#pragma once

// The page's entry to the shell's own commands: one table of names, each row
// saying how the command runs and which module's body answers it.
//
// Thread safety: invoke_handler is called on the main thread; the table is
// immutable. Task rows answer from runtime threads.

#include <memory>
#include <string>
#include <string_view>

#include "account_auth/account_authenticate.hpp"
#include "framework/app.hpp"
#include "framework/command.hpp"
#include "updates/release_lookup.hpp"
#include "updates/update_commands.hpp"

namespace shell {

// What the commands reach outside the call itself. The shipped program fills
// it in run(); tests put their own sign-in entry, helper and feed here.
struct CommandServices {
    account_auth::NativeBridge sign_in;
    std::string keep_awake_helper;
    updates::ReleaseFeed release_feed;
    // Opens a checked release page with the desktop's default handler.
    updates::UrlOpener open_url;
};

enum class CommandRun {
    // Runs and answers before invoke_handler returns (main thread).
    sync,
    // A task on the runtime's workers, which may wait there for a while (the user's
    // choice, the main thread, a release lookup) without holding up the main thread.
    task,
    // A task that is blocking work through and through (recording, transcription,
    // model files, the sign-in wait): on the blocking pool, keeping the workers free.
    blocking,
};

using CommandBody = framework::Result<framework::Json> (*)(const framework::CommandCall& call,
                                                           const CommandServices& services);

struct CommandRow {
    std::string_view name;
    CommandRun run;
    CommandBody body;
};

// The row whose name is exactly `name`, or null. Matches on the length first.
[[nodiscard]] const CommandRow* find_command(std::string_view name);

// Takes the call over when its name is one of the table's (and answers it
// exactly once); returns false and leaves the call untouched otherwise.
bool invoke_handler(framework::CommandCall& call,
                    const std::shared_ptr<const CommandServices>& services);

[[nodiscard]] framework::InvokeHandler make_invoke_handler(CommandServices services);

}  // namespace shell
