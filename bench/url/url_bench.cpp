// Parse rate over the differential corpus (every input, with its base where it has one).
// bench/url/compare.sh runs this next to Node's URL on the same corpus.

#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "url/url.hpp"

namespace {

struct Request {
    std::string input;
    std::optional<std::string> base;
};

std::vector<Request> load_corpus(bool only_valid) {
    std::vector<Request> requests;
    std::ifstream file(URL_BENCH_CORPUS);
    std::string line;
    while (std::getline(file, line)) {
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_discarded()) {
            continue;
        }
        Request request{json["input"].get<std::string>(), std::nullopt};
        if (json.contains("base")) {
            request.base = json["base"].get<std::string>();
        }
        if (only_valid) {
            const auto base = request.base ? url::parse(*request.base) : std::nullopt;
            if ((request.base && !base) || !url::parse(request.input, base ? &*base : nullptr)) {
                continue;
            }
        }
        requests.push_back(std::move(request));
    }
    return requests;
}

// Parses each input (and its base, as Node's URL does for a base string) and serialises it.
void parse_corpus(benchmark::State& state, bool only_valid) {
    const auto requests = load_corpus(only_valid);
    size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& request : requests) {
            std::optional<url::Url> base;
            if (request.base) {
                base = url::parse(*request.base);
                if (!base) {
                    continue;
                }
            }
            auto parsed = url::parse(request.input, base ? &*base : nullptr);
            if (parsed) {
                bytes += parsed->href().size();
            }
            benchmark::DoNotOptimize(parsed);
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * requests.size()));
}

void BM_ParseMixedCorpus(benchmark::State& state) {
    parse_corpus(state, false);
}
void BM_ParseValidCorpus(benchmark::State& state) {
    parse_corpus(state, true);
}

BENCHMARK(BM_ParseMixedCorpus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseValidCorpus)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
