// Mono mixing and resampling throughput over one second of 48 kHz stereo.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sample_math.hpp"
#include "spread_reporter.hpp"

namespace {

// Times appending interleaved stereo to a fresh recording buffer in small blocks, once from float
// and once from 16-bit input, and resampling a ready-made signal to 16 kHz. Inputs are built
// before each timed loop, so only the library calls and buffer handling are measured.
constexpr std::size_t FRAMES = 48000;

std::vector<float> stereo_f32() {
    std::vector<float> block(FRAMES * 2);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    }
    return block;
}

void BM_AppendMonoF32Stereo(benchmark::State& state) {
    const auto block = stereo_f32();
    // FRAMES must stay a multiple of 480, since subspan needs a full chunk at every offset: 96000
    // floats / 960 gives exactly 100 appends.
    const std::size_t chunk = 480 * 2;  // 10 ms blocks, as an input thread delivers them
    for (auto _ : state) {
        // A new buffer per iteration keeps samples from piling up across iterations; its
        // construction and growth are timed too.
        vyx_stt::RecordingBuffer buffer;
        for (std::size_t at = 0; at < block.size(); at += chunk) {
            vyx_stt::append_mono_f32(buffer, 2, std::span(block).subspan(at, chunk));
        }
        benchmark::DoNotOptimize(buffer.lock()->data());
    }
    // Counts stereo frames, not individual floats, so the rate compares directly with the 16-bit
    // benchmark.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FRAMES));
}
BENCHMARK(BM_AppendMonoF32Stereo);

void BM_AppendMonoI16Stereo(benchmark::State& state) {
    std::vector<std::int16_t> block(FRAMES * 2);
    for (std::size_t i = 0; i < block.size(); ++i) {
        // The narrowing wraps modulo 65536, covering both signs: i = 886 gives 32782, stored as
        // -32754.
        block[i] = static_cast<std::int16_t>(i * 37);
    }
    const std::size_t chunk = 480 * 2;
    for (auto _ : state) {
        vyx_stt::RecordingBuffer buffer;
        for (std::size_t at = 0; at < block.size(); at += chunk) {
            vyx_stt::append_mono_i16(buffer, 2, std::span(block).subspan(at, chunk));
        }
        benchmark::DoNotOptimize(buffer.lock()->data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FRAMES));
}
BENCHMARK(BM_AppendMonoI16Stereo);

void BM_Resample(benchmark::State& state) {
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    // Ten seconds of input at the given rate, e.g. 480000 samples for 48000.
    std::vector<float> samples(rate * 10);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    }
    for (auto _ : state) {
        auto out = vyx_stt::resample_to_16k(samples, rate);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are input samples, so rates with different output lengths stay comparable per sample
    // read.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples.size()));
}
// Covers a whole-number ratio (3:1), a fractional one (2.75625:1) and upsampling (1:2).
BENCHMARK(BM_Resample)->Arg(48000)->Arg(44100)->Arg(8000);

}  // namespace

int main(int argc, char** argv) {
    return bench::run_benchmarks(argc, argv, 5, [](const bench::SpreadReporter&) {});
}
