// Serving an embedded asset (look-up + Brotli decode on every request) against reading
// the same uncompressed bytes from a file, and the look-up alone. Measured for the
// largest asset and for the largest script (the main bundle).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>

#include "context/embedded_assets.hpp"

namespace {
namespace fs = std::filesystem;

struct Subject {
    const char* role = "";
    std::string path;
    std::size_t size = 0;
    std::size_t compressed = 0;
    fs::path plain_file;
};

struct Fixture {
    context::AssetTable table = context::embedded_asset_table();
    std::array<Subject, 2> subjects{Subject{"largest asset"}, Subject{"largest script"}};

    Fixture() {
        for (const context::AssetEntry& entry : table.entries()) {
            const auto bytes = table.get(entry.path);
            const bool script = entry.path.ends_with(".js") || entry.path.ends_with(".mjs");
            for (Subject* s : {&subjects[0], script ? &subjects[1] : nullptr}) {
                if (s && bytes && bytes->size() > s->size) {
                    s->path = entry.path;
                    s->size = bytes->size();
                    s->compressed = entry.data.size();
                }
            }
        }
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            Subject& s = subjects[i];
            s.plain_file =
                fs::temp_directory_path() / fmt::format("brimly-asset-bench-{}-{}", getpid(), i);
            const auto bytes = table.get(s.path);
            std::ofstream(s.plain_file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes->data()),
                       static_cast<std::streamsize>(bytes->size()));
        }
    }
    ~Fixture() {
        for (const Subject& s : subjects)
            fs::remove(s.plain_file);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

const Subject& subject(const benchmark::State& state) {
    return fixture().subjects[static_cast<std::size_t>(state.range(0))];
}

void BM_Get(benchmark::State& state) {
    const Subject& s = subject(state);
    for (auto _ : state) {
        auto bytes = fixture().table.get(s.path);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size));
}

void BM_ReadFile(benchmark::State& state) {
    const Subject& s = subject(state);
    for (auto _ : state) {
        std::ifstream in(s.plain_file, std::ios::binary);
        std::vector<std::uint8_t> bytes(s.size);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size));
}

void BM_Lookup(benchmark::State& state) {
    const Subject& s = subject(state);
    for (auto _ : state) {
        const auto* entry = fixture().table.asset_map().find(s.path);
        benchmark::DoNotOptimize(entry);
    }
}

BENCHMARK(BM_Get)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lookup)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// Prints the usual table, then each subject's two serving paths side by side as a ratio.
// With --benchmark_repetitions the medians are compared; the machine may be busy.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median)
                m_ns[run.run_name.str()] =
                    run.GetAdjustedRealTime() *
                    benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print_summary() const {
        for (std::size_t i = 0; i < fixture().subjects.size(); ++i) {
            const Subject& s = fixture().subjects[i];
            const auto get = m_ns.find(fmt::format("BM_Get/{}", i));
            const auto read = m_ns.find(fmt::format("BM_ReadFile/{}", i));
            const auto lookup = m_ns.find(fmt::format("BM_Lookup/{}", i));
            if (get == m_ns.end() || read == m_ns.end() || lookup == m_ns.end())
                continue;
            fmt::print("\n{}: {} ({} bytes, {} compressed)\n", s.role, s.path, s.size,
                       s.compressed);
            fmt::print(
                "  get (decodes every call) {:.1f} us | file read {:.1f} us | ratio {:.1f}x\n",
                get->second / 1000, read->second / 1000, get->second / read->second);
            fmt::print("  look-up alone {:.1f} ns\n", lookup->second);
        }
    }

  private:
    std::map<std::string, double> m_ns;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_summary();
    benchmark::Shutdown();
}
