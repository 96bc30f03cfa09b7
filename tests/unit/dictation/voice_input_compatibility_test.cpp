/*
 * Checks the rule that decides from a machine name, a CPU info text and a system name whether
 * voice input can run, plus the summary line built from the same facts. The table and the summary
 * case use hand-written facts, so the host does not affect them. The last test reads the real host
 * and therefore asserts only relations that hold on any machine.
 */
#include "dictation/voice_input_compatibility.hpp"

#include <gtest/gtest.h>

namespace {

using dictation::DeviceFacts;
using dictation::voice_input_compatibility;

constexpr const char* CPUINFO_ALL =
    "processor\t: 0\nvendor_id\t: GenuineIntel\n"
    "flags\t\t: fpu sse sse2 avx f16c fma avx2 bmi2\nbogomips\t: 4000\n";
constexpr const char* CPUINFO_NO_AVX2 = "processor\t: 0\nflags\t\t: fpu sse sse2 avx f16c fma\n";
constexpr const char* CPUINFO_NO_FMA = "flags\t\t: avx2 f16c\n";
// Holds avx2 only inside the longer word avx2x and under the key flagsx, so a substring search or
// a prefix match on the key would wrongly accept it.
constexpr const char* CPUINFO_LOOKALIKE = "flags\t\t: avx2x fma f16c\nflagsx : avx2\n";

TEST(VoiceInputCompatibilityTest, ProcessorRules) {
    struct Case {
        const char* machine;
        std::optional<std::string> cpuinfo;
        bool supported;
    };
    // Without CPU info x86_64 is refused, since the flags cannot be confirmed, while aarch64
    // passes with or without it.
    const Case cases[] = {
        {"x86_64", CPUINFO_ALL, true},
        {"x86_64", CPUINFO_NO_AVX2, false},
        {"x86_64", CPUINFO_NO_FMA, false},
        {"x86_64", CPUINFO_LOOKALIKE, false},
        {"x86_64", std::nullopt, false},
        {"aarch64", std::nullopt, true},
        {"aarch64", "Features\t: fp asimd\n", true},
        {"i686", CPUINFO_ALL, false},
        {"riscv64", std::nullopt, false},
    };
    for (const Case& c : cases) {
        auto result = voice_input_compatibility(DeviceFacts{c.machine, c.cpuinfo, "Some OS 1"});
        EXPECT_EQ(result.supported, c.supported) << c.machine << " " << c.cpuinfo.value_or("-");
        if (c.supported) {
            EXPECT_FALSE(result.compatibility_reason);
        } else {
            // The same text is expected for each refusal, even for missing FMA or an i686 machine.
            EXPECT_EQ(result.compatibility_reason, "Voice Input requires a processor with AVX2.");
        }
    }
}

TEST(VoiceInputCompatibilityTest, DeviceSummaryNamesSystemAndMachine) {
    auto result = voice_input_compatibility(
        DeviceFacts{"x86_64", CPUINFO_ALL, "Debian GNU/Linux 12 (bookworm)"});
    EXPECT_EQ(result.device_summary, "Debian GNU/Linux 12 (bookworm) \u00b7 x86_64");
}

TEST(VoiceInputCompatibilityTest, ThisMachineIsReadNotGuessed) {
    auto facts = dictation::read_device_facts();
    EXPECT_FALSE(facts.machine.empty());
    EXPECT_FALSE(facts.pretty_name.empty());
    auto result = voice_input_compatibility(facts);
    EXPECT_EQ(result.device_summary, facts.pretty_name + " \u00b7 " + facts.machine);
}

}  // namespace
