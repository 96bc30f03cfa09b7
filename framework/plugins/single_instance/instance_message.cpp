/*
 * Converts a launch to and from the JSON text sent over the instance socket, and collects the
 * launch of the current process. The starting process calls this_launch and encodes the result;
 * the running copy decodes it and takes nothing from a message with a wrong shape.
 */
#include "plugins/single_instance/instance_message.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/text.hpp"
#include "framework/json.hpp"

namespace framework::plugins {

std::string encode_second_launch(const SecondLaunch& launch) {
    Json args = Json::array();
    // dump() throws on text that is not UTF-8, and Linux arguments may hold any bytes, hence the
    // conversion first.
    for (const std::string& arg : launch.args)
        args.push_back(detail::utf8_lossy(arg));
    Json message = Json::object();
    message["args"] = std::move(args);
    message["cwd"] = detail::utf8_lossy(launch.cwd);
    return message.dump();
}

Result<SecondLaunch> decode_second_launch(std::string_view text) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    Json message = Json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object())
        return fail("the second launch's message is not a JSON object");
    auto args = message.find("args");
    auto cwd = message.find("cwd");
    if (args == message.end() || !args->is_array() || cwd == message.end() || !cwd->is_string())
        return fail("the second launch's message lacks its arguments or folder");
    SecondLaunch launch;
    for (const Json& arg : *args) {
        if (!arg.is_string())
            return fail("the second launch's arguments are not texts");
        launch.args.push_back(arg.get<std::string>());
    }
    launch.cwd = cwd->get<std::string>();
    return launch;
}

SecondLaunch this_launch() {
    SecondLaunch launch;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    // Read to the end of the stream, because files in /proc report a size of zero.
    std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < all.size()) {
        // Each argument ends with a NUL. "app\0-x\0" gives "app" from 0 to 3 and "-x" from 4 to 6,
        // then start is 7, the size, and the loop ends. Two NULs in a row yield an empty argument,
        // which is kept.
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        launch.args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    std::error_code error;
    // A working directory that no longer exists leaves cwd empty instead of throwing.
    launch.cwd = std::filesystem::current_path(error).string();
    return launch;
}

}  // namespace framework::plugins
