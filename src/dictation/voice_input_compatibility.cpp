/*
 * Decides whether the speech engine can run here and says so in a form the page can show.
 * read_device_facts collects the raw facts from the system, and the overload taking DeviceFacts
 * judges them without touching the system, so the same facts give the same verdict.
 */
#include "dictation/voice_input_compatibility.hpp"

#include <fmt/format.h>
#include <sys/utsname.h>

#include <set>
#include <sstream>

#include "platform/os_release.hpp"
#include "util/file_io.hpp"
#include "util/utf8.hpp"

namespace dictation {
namespace {

// os-release's own default when PRETTY_NAME is missing.
constexpr std::string_view DEFAULT_PRETTY_NAME = "Linux";

}  // namespace

DeviceFacts read_device_facts() {
    DeviceFacts facts;
    struct utsname name {};
    // If uname fails, machine stays empty, which the verdict below treats as unsupported.
    if (::uname(&name) == 0) {
        facts.machine = name.machine;
    }
    if (auto cpuinfo = util::read_file("/proc/cpuinfo")) {
        facts.cpuinfo = std::move(*cpuinfo);
    }
    auto release = platform::read_os_release();
    auto pretty = release.find("PRETTY_NAME");
    // The name ends up in JSON through device_summary, and the JSON library by default throws on
    // invalid UTF-8 when it writes text, hence the lossy conversion.
    facts.pretty_name = pretty != release.end() && !pretty->second.empty()
                            ? util::utf8_lossy(pretty->second)
                            : std::string(DEFAULT_PRETTY_NAME);
    return facts;
}

// The first "flags" line decides and later processors' lines are not read; text without such a
// line gives false.
bool cpuinfo_has_engine_features(std::string_view cpuinfo) {
    std::istringstream lines{std::string(cpuinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos || line.compare(0, 5, "flags") != 0) {
            continue;
        }
        std::string key = line.substr(0, colon);
        // The key is padded before the colon: "flags\t\t: fpu avx2" gives "flags\t\t", trimmed to
        // "flags". A longer key that merely starts with "flags" passes the prefix test above but
        // fails the comparison below.
        key.erase(key.find_last_not_of(" \t") + 1);
        if (key != "flags") {
            continue;
        }
        std::istringstream words(line.substr(colon + 1));
        std::set<std::string> flags;
        for (std::string word; words >> word;) {
            flags.insert(word);
        }
        // Whole words are compared, so "avx" or "avx512f" does not count as "avx2".
        return flags.contains("avx2") && flags.contains("fma") && flags.contains("f16c");
    }
    return false;
}

VoiceInputCompatibility voice_input_compatibility(const DeviceFacts& facts) {
    VoiceInputCompatibility result;
    result.device_summary = fmt::format("{} \u00b7 {}", facts.pretty_name, facts.machine);
    if (facts.machine == "aarch64" || facts.machine == "arm64") {
        result.supported = true;
    } else if (facts.machine == "x86_64") {
        // An x86 machine whose cpuinfo could not be read counts as unsupported, because starting
        // the engine without these features would kill the process.
        result.supported = facts.cpuinfo && cpuinfo_has_engine_features(*facts.cpuinfo);
    }
    if (!result.supported) {
        result.compatibility_reason = std::string(UNSUPPORTED_PROCESSOR_REASON);
    }
    return result;
}

VoiceInputCompatibility voice_input_compatibility() {
    return voice_input_compatibility(read_device_facts());
}

}  // namespace dictation
