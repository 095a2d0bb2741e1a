// Samples per second through one channel of the engine, for a varying light
// and for a steady one (a saturated or constant channel, whose high-pass
// output decays towards zero), each also as a multiple of the real-time need
// of four channels (4 x 3200 samples per second). Both inputs are timed in
// every run; "ratio_constant_to_varying" is the steady input's rate over the
// varying one's.
#include "instrument/denormals.h"
#include "instrument/measurementengine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace zorv;

namespace {

constexpr int kReportSamples = 30;
constexpr int kReportsPerRun = 1000;
constexpr double kRealTime4Ch = 4.0 * SAMPLES_PER_SECOND;

std::vector<uint8_t> Samples(uint16_t (*value)(int))
{
    std::vector<uint8_t> bytes(2 * kReportSamples);
    for (int i = 0; i < kReportSamples; ++i) {
        const uint16_t s = value(i);
        bytes[2 * i] = static_cast<uint8_t>(s & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    }
    return bytes;
}

double FeedSeconds(CMeasurementEngine& engine, int ch, const std::vector<uint8_t>& report)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < kReportsPerRun; ++r)
        engine.ProcessSamples(ch, report.data(), kReportSamples);
    benchmark::ClobberMemory();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (engine.GetPointCount(ch) > 10000)
        engine.ResetChannelData(ch);
    return t;
}

void BM_ProcessSamples(benchmark::State& state)
{
    // As on a reading thread.
    FlushDenormalsOnThisThread();
    auto engine = std::make_unique<CMeasurementEngine>();
    // A report's worth of samples around a light level with some fluctuation,
    // and the same level without any.
    const auto varying = Samples([](int i) { return static_cast<uint16_t>(20000 + (i * 7919) % 400); });
    const auto constant = Samples([](int) { return static_cast<uint16_t>(20000); });
    constexpr int kVarying = 0;
    constexpr int kConstant = 1;
    // Ten seconds of the steady input first: its filter has settled and its
    // output has decayed as far as it will.
    for (int r = 0; r < 10 * SAMPLES_PER_SECOND / kReportSamples; ++r)
        engine->ProcessSamples(kConstant, constant.data(), kReportSamples);

    double tVarying = 0, tConstant = 0;
    for (auto _ : state) {
        tVarying += FeedSeconds(*engine, kVarying, varying);
        tConstant += FeedSeconds(*engine, kConstant, constant);
    }
    const double n = static_cast<double>(state.iterations()) * kReportsPerRun * kReportSamples;
    state.SetItemsProcessed(static_cast<int64_t>(2 * n));
    state.counters["varying_samples_per_s"] = n / tVarying;
    state.counters["constant_samples_per_s"] = n / tConstant;
    state.counters["varying_x_realtime_4ch"] = n / tVarying / kRealTime4Ch;
    state.counters["constant_x_realtime_4ch"] = n / tConstant / kRealTime4Ch;
    state.counters["ratio_constant_to_varying"] = tVarying / tConstant;
}
BENCHMARK(BM_ProcessSamples)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
