// Samples per second through one channel of the engine, and how many times the
// real-time need of four channels (4 x 3200 samples per second) that is.
#include "instrument/measurementengine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace zorv;

static void BM_ProcessSamples(benchmark::State& state)
{
    auto engine = std::make_unique<CMeasurementEngine>();
    // A report's worth of samples around a light level with some fluctuation.
    std::vector<uint8_t> report(2 * 30);
    for (int i = 0; i < 30; ++i) {
        const uint16_t s = static_cast<uint16_t>(20000 + (i * 7919) % 400);
        report[2 * i] = static_cast<uint8_t>(s & 0xFF);
        report[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    }
    int64_t samples = 0;
    for (auto _ : state) {
        engine->ProcessSamples(0, report.data(), 30);
        samples += 30;
        if (engine->GetPointCount(0) > 10000)
            engine->ResetChannelData(0);
    }
    state.SetItemsProcessed(samples);
    state.counters["samples_per_s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
    state.counters["x_realtime_4ch"] =
        benchmark::Counter(static_cast<double>(samples) / (4.0 * SAMPLES_PER_SECOND), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessSamples);

BENCHMARK_MAIN();
