/*
 * Works out the environment a child will get, either for one variable or as the full list for a
 * spawn request, with the command's own values taking precedence over inherited ones.
 */
#include "agent_server/launch_command.hpp"

#include <cstdlib>

#include "util/utf8.hpp"

namespace shell {

std::string command_env_var(const LaunchCommand& command, std::string_view name) {
    if (auto set = command.env.find(std::string(name)); set != command.env.end()) {
        return util::utf8_lossy(set->second);
    }
    const char* own = std::getenv(std::string(name).c_str());
    if (own && util::is_valid_utf8(own)) {
        return own;
    }
    return {};
}

util::SpawnRequest to_spawn_request(const LaunchCommand& command) {
    std::vector<std::string> environment;
    for (auto& entry : util::current_environment()) {
        const std::string name = entry.substr(0, entry.find('='));
        // Inherited entries that the command overrides are left out, so the child does not see a
        // name twice: PATH=/a with a command value of /b yields only PATH=/b.
        if (!command.env.contains(name)) {
            environment.push_back(std::move(entry));
        }
    }
    for (const auto& [name, value] : command.env) {
        environment.push_back(name + "=" + value);
    }
    return {command.program,      command.args,          std::move(environment),
            command.stdin_stream, command.stdout_stream, command.stderr_stream};
}

}  // namespace shell
