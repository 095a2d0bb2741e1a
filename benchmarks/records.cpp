// Reading and writing a document of 100 records of 14,400 points (an hour
// each), against a plain copy of the same bytes. The counter
// "ratio_to_memcpy" is the document operation's time over the copy's.
#include "records/archive.h"
#include "records/listviewitems.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

using namespace zorv;

namespace {

constexpr int kRecords = 100;
constexpr int kPoints = 14400;

const ListViewItems& Document()
{
    static const ListViewItems list = [] {
        ListViewItems l;
        for (int n = 0; n < kRecords; ++n) {
            CListDataItem r;
            r.m_strName = QStringLiteral("Record %1").arg(n);
            r.m_nFrequency = 4;
            r.ClearParams();
            r.SetCurves(
                n % 4, [](int, int i) { return 20000.0 + i % 97; }, 20096, 20000,
                [](int, int i) { return 20000.0 + i % 97; }, 20096, 20000,
                [](int, int i) { return 0.001 * (i % 1013); }, 1.012, 0, kPoints);
            l.Add(r);
        }
        return l;
    }();
    return list;
}

QByteArray DocumentBytes()
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    const_cast<ListViewItems&>(Document()).Serialize(ar);
    return out;
}

double CopySeconds(const QByteArray& src, std::vector<char>& dst)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(dst.data(), src.constData(), static_cast<size_t>(src.size()));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times op in every run against a plain copy of the document's bytes, and
// reports the ratio of the two.
template <class Op>
void RunAgainstCopy(benchmark::State& state, const QByteArray& ref, Op op)
{
    std::vector<char> copy(static_cast<size_t>(ref.size()));
    double tDoc = 0, tCopy = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!op())
            state.SkipWithError("document operation failed");
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(t);
        tDoc += t;
        tCopy += CopySeconds(ref, copy);
    }
    state.SetBytesProcessed(state.iterations() * ref.size());
    state.counters["ratio_to_memcpy"] = tDoc / tCopy;
}

void BM_WriteDocument(benchmark::State& state)
{
    auto& list = const_cast<ListViewItems&>(Document());
    const QByteArray ref = DocumentBytes();
    // One output buffer for all runs, as the copy has one target: both then
    // write to memory that is already mapped.
    QByteArray out;
    out.reserve(ref.size());
    RunAgainstCopy(state, ref, [&] {
        out.resize(0);
        {
            CArchive ar(&out, CArchive::store);
            list.Serialize(ar);
        }
        benchmark::DoNotOptimize(out.data());
        return out.size() == ref.size();
    });
}
BENCHMARK(BM_WriteDocument)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state)
{
    const QByteArray ref = DocumentBytes();
    RunAgainstCopy(state, ref, [&] {
        ListViewItems list;
        CArchive ar(ref);
        const bool ok = list.Serialize(ar) == ListSerializeResult::ok;
        benchmark::DoNotOptimize(list.m_arrListData.data());
        return ok;
    });
}
BENCHMARK(BM_ReadDocument)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CopyDocumentBytes(benchmark::State& state)
{
    const QByteArray ref = DocumentBytes();
    std::vector<char> copy(static_cast<size_t>(ref.size()));
    for (auto _ : state) {
        std::memcpy(copy.data(), ref.constData(), static_cast<size_t>(ref.size()));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * ref.size());
}
BENCHMARK(BM_CopyDocumentBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
