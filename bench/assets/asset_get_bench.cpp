// Serving an embedded asset (look-up + Brotli decode on every request) against reading
// the same uncompressed bytes from a file, and the look-up alone.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "context/embedded_assets.hpp"

namespace {
namespace fs = std::filesystem;
using context::AssetTable;

struct Fixture {
    AssetTable table = context::embedded_asset_table();
    std::string largest_path;
    std::size_t largest_size = 0;
    std::size_t largest_compressed = 0;
    fs::path plain_file;

    Fixture() {
        for (const auto& entry : table.entries()) {
            const auto bytes = table.get(entry.path);
            if (bytes && bytes->size() > largest_size) {
                largest_size = bytes->size();
                largest_compressed = entry.data.size();
                largest_path = entry.path;
            }
        }
        plain_file = fs::temp_directory_path() / fmt::format("brimly-asset-bench-{}", getpid());
        const auto bytes = table.get(largest_path);
        std::ofstream(plain_file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::streamsize>(bytes->size()));
    }
    ~Fixture() { fs::remove(plain_file); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_GetLargestAsset(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        auto bytes = f.table.get(f.largest_path);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.largest_size));
}

void BM_ReadSameBytesFromFile(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::ifstream in(f.plain_file, std::ios::binary);
        std::vector<std::uint8_t> bytes(f.largest_size);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.largest_size));
}

void BM_LookupOnly(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const auto* entry = f.table.asset_map().find(f.largest_path);
        benchmark::DoNotOptimize(entry);
    }
}

BENCHMARK(BM_GetLargestAsset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSameBytesFromFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupOnly)->Unit(benchmark::kNanosecond);

// Prints the usual table, then the two serving paths side by side as one ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            m_ns[run.benchmark_name()] = run.GetAdjustedRealTime() *
                                         benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                         benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

    void print_summary() const {
        const Fixture& f = fixture();
        const double get = m_ns.at("BM_GetLargestAsset");
        const double read = m_ns.at("BM_ReadSameBytesFromFile");
        fmt::print("\nlargest asset {} ({} bytes, {} compressed)\n", f.largest_path, f.largest_size,
                   f.largest_compressed);
        fmt::print("get (decode every call): {:.1f} us   file read: {:.1f} us   ratio {:.2f}x\n",
                   get / 1000, read / 1000, get / read);
        fmt::print("look-up alone: {:.1f} ns\n", m_ns.at("BM_LookupOnly"));
    }

  private:
    std::map<std::string, double> m_ns;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (argc == 1)
        reporter.print_summary();
    benchmark::Shutdown();
}
