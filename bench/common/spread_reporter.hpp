#pragma once

// Runs Google Benchmark binaries as repeated, interleaved runs and keeps every run's
// time per benchmark, so each bench prints min, median and max over its runs and can
// set two benchmarks side by side as a ratio measured in the same process. The time
// kept is the thread's CPU time, which a busy machine's preemptions do not inflate.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct Spread {
    double min_ns = 0;
    double median_ns = 0;
    double max_ns = 0;
    std::size_t runs = 0;
};

class SpreadReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            m_ns[run.run_name.str()].push_back(
                run.GetAdjustedCPUTime() *
                benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    [[nodiscard]] std::optional<Spread> spread(const std::string& name) const {
        const auto found = m_ns.find(name);
        if (found == m_ns.end() || found->second.empty())
            return std::nullopt;
        std::vector<double> sorted = found->second;
        std::ranges::sort(sorted);
        const std::size_t n = sorted.size();
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        return Spread{sorted.front(), median, sorted.back(), n};
    }

    // Every benchmark's min, median and max over its runs, in `unit_ns` units.
    void print_spreads(double unit_ns = 1000, std::string_view unit = "us") const {
        fmt::print("\n{:<40} {:>5} {:>12} {:>12} {:>12}\n", "over the runs", "runs",
                   fmt::format("min {}", unit), fmt::format("median {}", unit),
                   fmt::format("max {}", unit));
        for (const auto& [name, times] : m_ns) {
            const Spread s = *spread(name);
            fmt::print("{:<40} {:>5} {:>12.3f} {:>12.3f} {:>12.3f}\n", name, s.runs,
                       s.min_ns / unit_ns, s.median_ns / unit_ns, s.max_ns / unit_ns);
        }
    }

    // `ours` over `floor`: the ratio of the medians, with those of the minimums and
    // maximums beside it.
    void print_ratio(std::string_view label,
                     const std::string& ours,
                     const std::string& floor) const {
        const auto a = spread(ours);
        const auto b = spread(floor);
        if (!a || !b)
            return;
        fmt::print("{}: median {:.3f}x (min {:.3f}x, max {:.3f}x)\n", label,
                   a->median_ns / b->median_ns, a->min_ns / b->min_ns, a->max_ns / b->max_ns);
    }

  private:
    std::map<std::string, std::vector<double>> m_ns;
};

// Runs every benchmark `repetitions` times in random interleaving (unless the command
// line says otherwise), then hands the reporter to `summary`.
inline int run_benchmarks(int argc,
                          char** argv,
                          int repetitions,
                          const std::function<void(const SpreadReporter&)>& summary) {
    std::vector<char*> args(argv, argv + argc);
    std::string repeat = fmt::format("--benchmark_repetitions={}", repetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    const bool repeated = std::ranges::any_of(args, [](const char* arg) {
        return std::string_view(arg).starts_with("--benchmark_repetitions");
    });
    if (!repeated) {
        args.push_back(repeat.data());
        args.push_back(interleave.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    SpreadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_spreads();
    summary(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
