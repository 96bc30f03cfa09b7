// Serving an embedded asset (look-up + Brotli decode on every request) against a plain
// one-shot Brotli decode of the same stream into a buffer of the decoded size, and
// against reading the same uncompressed bytes from a file. Measured for the largest
// asset and for the main bundle (the script the page loads first).
#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "context/embedded_assets.hpp"
#include "spread_reporter.hpp"

namespace {
namespace fs = std::filesystem;

// One asset under measurement. `size` counts the decoded bytes, while `stream` is a borrowed view
// of the compressed ones.
struct Subject {
    const char* role = "";
    std::string path;
    std::size_t size = 0;
    std::span<const std::uint8_t> stream;
    fs::path plain_file;
};

// The module script the index page names; the largest script when it names none.
std::string main_bundle_path(const context::AssetTable& table) {
    const auto page = table.get("/index.html");
    if (page) {
        const std::string html(page->begin(), page->end());
        std::smatch match;
        // The match holds iterators into `html`, so the capture is copied out before both go. It
        // later serves unchanged as the look-up key.
        if (std::regex_search(html, match, std::regex(R"re(<script[^>]*\bsrc="([^"]+)")re")))
            return match[1].str();
    }
    // Stays empty when the table has no script; among equal sizes the first one wins.
    std::string largest;
    std::size_t size = 0;
    for (const context::AssetEntry& entry : table.entries())
        if (entry.path.ends_with(".js") && entry.size > size)
            largest = std::string(entry.path), size = entry.size;
    return largest;
}

struct Fixture {
    context::AssetTable table = context::embedded_asset_table();
    std::array<Subject, 2> subjects{Subject{"largest asset"}, Subject{"main bundle"}};

    Fixture() {
        const context::AssetEntry* largest = nullptr;
        for (const context::AssetEntry& entry : table.entries())
            if (!largest || entry.size > largest->size)
                largest = &entry;
        const context::AssetEntry* bundle = table.asset_map().find(main_bundle_path(table));
        // The order must match `subjects`: 0 is the largest asset, 1 the main bundle. Both may be
        // the same entry, which is then measured twice, each time with its own file.
        const std::array<const context::AssetEntry*, 2> entries{largest, bundle};
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            Subject& s = subjects[i];
            // A subject without an entry keeps its empty `plain_file`, which the destructor skips.
            if (!entries[i])
                continue;
            s.path = std::string(entries[i]->path);
            s.size = entries[i]->size;
            s.stream = entries[i]->data;
            // The process id keeps simultaneous runs apart, and the index keeps the two subjects
            // of one run apart.
            s.plain_file =
                fs::temp_directory_path() / fmt::format("brimly-asset-bench-{}-{}", getpid(), i);
            const auto bytes = table.get(s.path);
            // The temporary stream closes at the end of this statement, so the file is flushed
            // before a benchmark opens it.
            std::ofstream(s.plain_file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes->data()),
                       static_cast<std::streamsize>(bytes->size()));
        }
    }
    ~Fixture() {
        for (const Subject& s : subjects)
            if (!s.plain_file.empty())
                fs::remove(s.plain_file);
    }
};

// Built on first use. The benchmarks reach it through subject() before their timing loops, so
// decoding the assets and writing the files is not measured; the static's destructor removes the
// files at normal exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

const Subject& subject(const benchmark::State& state) {
    // The benchmark's argument, 0 or 1, is the index into `subjects`.
    return fixture().subjects[static_cast<std::size_t>(state.range(0))];
}

void BM_Get(benchmark::State& state) {
    const Subject& s = subject(state);
    for (auto _ : state) {
        auto bytes = fixture().table.get(s.path);
        benchmark::DoNotOptimize(bytes);
    }
    // Counts decoded bytes, as the plain decode and the file read do, so the three throughputs
    // compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size));
}

// The floor: what any server of this stream must do, a fresh buffer of the decoded
// size (not cleared) and one decoder call.
void BM_PlainDecode(benchmark::State& state) {
    const Subject& s = subject(state);
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[s.size]);
        // In and out: the decoder takes the buffer's capacity here and overwrites it with the
        // length written, so it is set afresh for each call.
        std::size_t size = s.size;
        if (BrotliDecoderDecompress(s.stream.size(), s.stream.data(), &size, out.get()) !=
            BROTLI_DECODER_RESULT_SUCCESS)
            state.SkipWithError("the stream does not decode");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size));
}

// Opens the file and allocates a buffer in each iteration. Unlike the plain decode's buffer, the
// vector is cleared before it is filled, and that cost is part of the figure.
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

// The look-up alone, without decoding, which shows how little or much of BM_Get it accounts for.
void BM_Lookup(benchmark::State& state) {
    const Subject& s = subject(state);
    for (auto _ : state) {
        const auto* entry = fixture().table.asset_map().find(s.path);
        benchmark::DoNotOptimize(entry);
    }
}

// Each Arg becomes a suffix of the run's name, such as "BM_Get/1" for the main bundle;
// print_summary builds the same names to find the times.
BENCHMARK(BM_Get)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lookup)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// Runs after the benchmarks. A ratio above 1 means the table's get took longer than the other
// side; print_ratio prints nothing if either side has no recorded runs.
void print_summary(const bench::SpreadReporter& reporter) {
    for (std::size_t i = 0; i < fixture().subjects.size(); ++i) {
        const Subject& s = fixture().subjects[i];
        fmt::print("\n{}: {} ({} bytes, {} compressed)\n", s.role, s.path, s.size, s.stream.size());
        reporter.print_ratio("  get / plain one-shot decode", fmt::format("BM_Get/{}", i),
                             fmt::format("BM_PlainDecode/{}", i));
        reporter.print_ratio("  get / file read", fmt::format("BM_Get/{}", i),
                             fmt::format("BM_ReadFile/{}", i));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Nine repetitions unless the command line sets its own count; with an odd number the median
    // is a real run, the fifth of the sorted nine.
    return bench::run_benchmarks(argc, argv, 9, print_summary);
}
