// Document speed, each operation timed in the same run as its floor:
// - writing and reading 100 records of 14,400 points (an hour each) in memory,
//   against copying the same bytes into mapped memory (counter "ratio_to_memcpy");
// - opening a document file of 40 records of 345,600 points (a day each,
//   about 330 MB) from the page cache, against reading the same file into one
//   freshly allocated buffer of its size, the floor of any loader that must
//   hold the data (counter "ratio_to_read"), with the loader's peak memory
//   over the file's size (counter "peak_memory_to_file");
// - saving that document (temporary file, synced, renamed over the old one,
//   folder synced) against writing as many bytes to a file in the same
//   folder in 1 MiB writes and syncing its data, as dd bs=1M conv=fdatasync
//   does (counter "ratio_to_synced_write").
#include "records/archive.h"
#include "records/listviewitems.h"
#include "records/zorvdoc.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace zorv;

namespace {

constexpr int kRecords = 100;
constexpr int kPoints = 14400;
constexpr int kLargeRecords = 40;
constexpr int kLargePoints = 345600;

CListDataItem MakeMeasurement(int n, int nPoints)
{
    CListDataItem r;
    r.m_strName = QStringLiteral("Record %1").arg(n);
    r.m_nFrequency = 4;
    r.ClearParams();
    r.SetCurves(
        n % 4, [](int, int i) { return 20000.0 + i % 97; }, 20096, 20000,
        [](int, int i) { return 20000.0 + i % 97; }, 20096, 20000,
        [](int, int i) { return 0.001 * (i % 1013); }, 1.012, 0, nPoints);
    return r;
}

const ListViewItems& Document()
{
    static const ListViewItems list = [] {
        ListViewItems l;
        for (int n = 0; n < kRecords; ++n)
            l.Add(MakeMeasurement(n, kPoints));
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

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times op and its floor in every run and reports the ratio of the two.
template <class Op, class Floor>
void RunAgainstFloor(benchmark::State& state, const char* counter, qint64 nBytes, Op op, Floor floor)
{
    double tOp = 0, tFloor = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!op())
            state.SkipWithError("document operation failed");
        const double t = Seconds(t0);
        state.SetIterationTime(t);
        tOp += t;
        t0 = std::chrono::steady_clock::now();
        if (!floor())
            state.SkipWithError("floor operation failed");
        tFloor += Seconds(t0);
    }
    state.SetBytesProcessed(state.iterations() * nBytes);
    state.counters[counter] = tOp / tFloor;
}

void BM_WriteDocument(benchmark::State& state)
{
    auto& list = const_cast<ListViewItems&>(Document());
    const QByteArray ref = DocumentBytes();
    // One output buffer for all runs, as the copy has one target: both then
    // write to memory that is already mapped.
    QByteArray out;
    out.reserve(ref.size());
    std::vector<char> copy(static_cast<size_t>(ref.size()));
    RunAgainstFloor(
        state, "ratio_to_memcpy", ref.size(),
        [&] {
            out.resize(0);
            {
                CArchive ar(&out, CArchive::store);
                list.Serialize(ar);
            }
            benchmark::DoNotOptimize(out.data());
            return out.size() == ref.size();
        },
        [&] {
            std::memcpy(copy.data(), ref.constData(), static_cast<size_t>(ref.size()));
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            return true;
        });
}
BENCHMARK(BM_WriteDocument)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state)
{
    const QByteArray ref = DocumentBytes();
    std::vector<char> copy(static_cast<size_t>(ref.size()));
    RunAgainstFloor(
        state, "ratio_to_memcpy", ref.size(),
        [&] {
            ListViewItems list;
            CArchive ar(ref);
            const bool ok = list.Serialize(ar) == ListSerializeResult::ok;
            benchmark::DoNotOptimize(list.m_arrListData.data());
            return ok;
        },
        [&] {
            std::memcpy(copy.data(), ref.constData(), static_cast<size_t>(ref.size()));
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            return true;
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

// The large document as a real file, written once record by record.
class LargeFile {
public:
    LargeFile() : m_path(m_dir.filePath(QStringLiteral("large.qzv")))
    {
        QFile f(m_path);
        if (!m_dir.isValid() || !f.open(QIODevice::WriteOnly))
            return;
        CArchive ar(&f, CArchive::store, 1 << 20);
        ListViewItems::WriteHeader(ar, kLargeRecords, 0);
        CListDataItem r = MakeMeasurement(0, kLargePoints);
        for (int n = 0; n < kLargeRecords; ++n) {
            r.m_strName = QStringLiteral("Record %1").arg(n);
            r.Serialize(ar);
        }
        m_bOk = ar.Flush();
        f.close();
        m_nSize = QFileInfo(m_path).size();
    }
    bool IsOk() const { return m_bOk; }
    const QString& Path() const { return m_path; }
    qint64 Size() const { return m_nSize; }

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/zorv-bench-XXXXXX")};
    QString m_path;
    qint64 m_nSize = 0;
    bool m_bOk = false;
};

// Resident and peak resident memory of the process in bytes; the peak can be reset.
qint64 StatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line; !(line = f.readLine()).isEmpty();)
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool ResetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

void BM_OpenLargeDocument(benchmark::State& state)
{
    static const LargeFile file;
    if (!file.IsOk()) {
        state.SkipWithError("the large document could not be written");
        return;
    }
    // Blocks of 128 KiB and more are fresh memory from the system from here
    // on, for the curves as for the buffer they are compared with; the
    // allocator would otherwise keep freed curves for the next run, which the
    // buffer of the floor, larger than any it keeps, never gets.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The page cache holds the file from its writing; both sides read it as it is.
    double dPeak = -1;
    {
        CZorvDoc doc;
        const qint64 nBefore = StatusKb("VmRSS:");
        if (ResetPeakMemory() && doc.OpenFile(file.Path()))
            dPeak = double(StatusKb("VmHWM:") - nBefore) * 1024 / double(file.Size());
    }
    CZorvDoc doc;
    RunAgainstFloor(
        state, "ratio_to_read", file.Size(),
        [&] {
            // Also frees the records of the previous run, as the floor frees its buffer.
            return doc.OpenFile(file.Path()) &&
                   doc.GetRecords()->m_arrListData.size() == size_t(kLargeRecords);
        },
        [&] {
            QFile f(file.Path());
            if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                return false;
            const qint64 n = f.size();
            std::unique_ptr<char[]> buf(new char[static_cast<size_t>(n)]);
            qint64 done = 0;
            for (qint64 got; done < n && (got = f.read(buf.get() + done, n - done)) > 0;)
                done += got;
            benchmark::DoNotOptimize(buf.get());
            benchmark::ClobberMemory();
            return done == n;
        });
    state.counters["peak_memory_to_file"] = dPeak;
}
BENCHMARK(BM_OpenLargeDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Writes nSize bytes over the file at path in writes of 1 MiB and waits for
// its data to reach the disk.
bool PlainSyncedWrite(const QString& path, qint64 nSize)
{
    static const std::vector<char> block = [] {
        std::vector<char> b(1 << 20);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<char>(i * 31 + 7);
        return b;
    }();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qint64 done = 0; ok && done < nSize;) {
        const size_t n = static_cast<size_t>(std::min<qint64>(qint64(block.size()), nSize - done));
        const ssize_t got = ::write(fd, block.data(), n);
        ok = got > 0;
        done += got;
    }
    ok = ::fdatasync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

void BM_SaveLargeDocument(benchmark::State& state)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zorv-bench-XXXXXX"));
    const QString docPath = dir.filePath(QStringLiteral("save.qzv"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.bin"));
    CZorvDoc doc;
    if (!dir.isValid() || !doc.OpenFile(docPath)) {
        state.SkipWithError("the document could not be created");
        return;
    }
    {
        CListDataItem r = MakeMeasurement(0, kLargePoints);
        for (int n = 0; n < kLargeRecords; ++n) {
            r.m_strName = QStringLiteral("Record %1").arg(n);
            doc.GetRecords()->Add(r);
        }
    }
    // Both sides replace a file of the document's size from here on.
    const qint64 nSize = doc.Save() ? QFileInfo(docPath).size() : 0;
    if (nSize == 0 || !PlainSyncedWrite(plainPath, nSize)) {
        state.SkipWithError("the first save failed");
        return;
    }
    RunAgainstFloor(
        state, "ratio_to_synced_write", nSize,
        [&] { return doc.Save() && QFileInfo(docPath).size() == nSize; },
        [&] { return PlainSyncedWrite(plainPath, nSize); });
}
BENCHMARK(BM_SaveLargeDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);

} // namespace

BENCHMARK_MAIN();
