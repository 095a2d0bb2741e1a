// A writer process is killed with SIGKILL at random moments while it appends
// records to a document or saves it whole; after every kill the document must
// open undamaged with every record that was complete before the kill, and a
// further append must leave it whole, to the byte. The retrying writer's disk
// fills up in the middle of two appends out of three, so that the third
// writes three records at once.
#include "records/registry.h"
#include "records/zorvdoc.h"
#include "tests/support/faultydisk.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/testprompt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorv;
using zorv::test::Bytes;
using zorv::test::ExpectedRecordBytes;
using zorv::test::MakeRecord;

namespace {

enum class Writer { append, save, retriedAppend };

// Records that one write of each writer may add to the file.
int MaxBatch(Writer writer) { return writer == Writer::retriedAppend ? 3 : 1; }

constexpr int kTrials = 60;
constexpr int kTrialsPerDocument = 5; // then the document starts again
constexpr int kMaxRecords = 80;
constexpr int kAckTimeoutMs = 20000;

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Registry::SetBaseFolder(m_dir.filePath("registry"));
        m_path = m_dir.filePath("doc.qzv");
        // Records of several write calls each, of both layouts, all different.
        for (int i = 0; i < kMaxRecords; ++i) {
            CListDataItem r = MakeRecord(i % 3 == 2 ? 4 : 0, 3000 + 7 * i, i % 3 == 2 ? 500 : 0);
            r.m_strName = QStringLiteral("Record %1").arg(i);
            m_expected.push_back(ExpectedRecordBytes(r));
            m_records.push_back(std::move(r));
        }
    }
    void TearDown() override { Registry::SetBaseFolder(QString()); }

    // The child: opens the document holding nFirst records and writes more,
    // telling the parent the record count once it is open and after each
    // write the number of records that the file then holds.
    [[noreturn]] void RunWriter(Writer writer, int nFirst, int fd)
    {
        CZorvDoc doc;
        if (!doc.OpenFile(m_path) || doc.IsDamaged() ||
            doc.GetRecords()->m_arrListData.size() != size_t(nFirst))
            _exit(2);
        if (write(fd, &nFirst, sizeof nFirst) != sizeof nFirst)
            _exit(4);
        test::FaultyDisk disk;
        for (int i = nFirst; i < kMaxRecords; ++i) {
            doc.GetRecords()->Add(m_records[i]);
            bool bOk;
            if (writer == Writer::retriedAppend) {
                // Full after half of this record, or room for it and those waiting.
                const bool bRefused = i % 3 != 2;
                if (bRefused)
                    disk.room = m_expected[i].size() / 2;
                else
                    disk.Free();
                bOk = doc.AppendLastRecord() == (bRefused ? 21010 : 0);
            } else {
                bOk = writer == Writer::append ? doc.AppendLastRecord() == 0 : doc.Save();
            }
            if (!bOk)
                _exit(3);
            const int32_t nDone = i + 1 - doc.GetRecords()->m_nUnwritten;
            if (write(fd, &nDone, sizeof nDone) != sizeof nDone)
                _exit(4);
        }
        _exit(0);
    }

    // The file as it must be with the first n records.
    QByteArray DocumentBytes(int n, int nCurrent) const
    {
        QByteArray all = Bytes().raw("zorv").i32(0).i32(n).i32(nCurrent);
        for (int i = 0; i < n; ++i)
            all += m_expected[i];
        return all;
    }

    QByteArray FileBytes() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Opens the document after a kill, checks it and appends one more record.
    // Returns the records it then holds.
    int CheckAndExtend(int nAcked, int nMaxBatch)
    {
        CZorvDoc doc;
        EXPECT_TRUE(doc.OpenFile(m_path));
        EXPECT_FALSE(doc.IsDamaged());
        const int n = int(doc.GetRecords()->m_arrListData.size());
        // The write in flight may have completed before the kill.
        EXPECT_GE(n, nAcked);
        EXPECT_LE(n, nAcked + nMaxBatch);
        for (int i = 0; i < n && i < kMaxRecords; ++i)
            EXPECT_EQ(ExpectedRecordBytes(doc.GetRecords()->m_arrListData[size_t(i)]), m_expected[i]) << i;
        if (n >= kMaxRecords)
            return n;
        doc.GetRecords()->Add(m_records[n]);
        EXPECT_EQ(doc.AppendLastRecord(), 0);
        EXPECT_EQ(FileBytes(), DocumentBytes(n + 1, doc.GetRecords()->m_nCurrent));
        return n + 1;
    }

    // Reads one count from the writer; -1 when it ended or fell silent.
    static int32_t ReadAck(int fd, int nTimeoutMs)
    {
        pollfd p{fd, POLLIN, 0};
        int32_t n = 0;
        if (poll(&p, 1, nTimeoutMs) != 1 || read(fd, &n, sizeof n) != sizeof n)
            return -1;
        return n;
    }

    void Run(Writer writer, int nTrials = kTrials)
    {
        std::mt19937 rng(20260116);
        // A first guess at one write's duration, refined from what the writers report.
        double dWriteUs = 2000;
        int nRecords = 0;
        for (int trial = 0; trial < nTrials; ++trial) {
            SCOPED_TRACE(trial);
            if (trial % kTrialsPerDocument == 0) {
                // The append writer starts from an empty file (its first record
                // writes the header), the saver from a document of two records.
                QFile::remove(m_path);
                CZorvDoc doc;
                ASSERT_TRUE(doc.OpenFile(m_path));
                nRecords = writer == Writer::save ? 2 : 0;
                for (int i = 0; i < nRecords; ++i)
                    doc.GetRecords()->Add(m_records[i]);
                if (nRecords) {
                    ASSERT_TRUE(doc.Save());
                }
            }
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(fds[0]);
                RunWriter(writer, nRecords, fds[1]);
            }
            close(fds[1]);

            // Kill at a random moment of the writer's first to third write;
            // a new document always in its first, which writes the header.
            ASSERT_EQ(ReadAck(fds[0], kAckTimeoutMs), nRecords) << "the writer could not open the document";
            const int nWaitFor = trial % kTrialsPerDocument == 0 ? 0 : int(rng() % 3);
            int nAcked = nRecords;
            auto tLast = std::chrono::steady_clock::now();
            for (int k = 0; k < nWaitFor; ++k) {
                const int32_t n = ReadAck(fds[0], kAckTimeoutMs);
                ASSERT_GE(n, 0) << "the writer stopped";
                const auto t = std::chrono::steady_clock::now();
                dWriteUs = 0.8 * dWriteUs + 0.2 * std::chrono::duration<double, std::micro>(t - tLast).count();
                tLast = t;
                nAcked = n;
            }
            const auto delay = std::chrono::microseconds(int64_t(std::uniform_real_distribution<>(0, 1.2)(rng) * dWriteUs));
            std::this_thread::sleep_for(delay);
            ASSERT_EQ(kill(pid, SIGKILL), 0);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                << "the writer failed with " << WEXITSTATUS(status);
            for (int32_t n; (n = ReadAck(fds[0], 0)) >= 0;)
                nAcked = n;
            close(fds[0]);

            nRecords = CheckAndExtend(nAcked, MaxBatch(writer));
            ASSERT_FALSE(HasFailure());
        }
        EXPECT_TRUE(m_prompt.Shown().empty());
    }

    QTemporaryDir m_dir;
    QString m_path;
    test::RecordingPrompt m_prompt;
    std::vector<CListDataItem> m_records;
    std::vector<QByteArray> m_expected;
};

TEST_F(CrashTest, KilledAppendNeverDamagesTheDocument) { Run(Writer::append); }

TEST_F(CrashTest, KilledSaveNeverDamagesTheDocument) { Run(Writer::save); }

TEST_F(CrashTest, KilledRetryOfRefusedRecordsNeverDamagesTheDocument) { Run(Writer::retriedAppend, 40); }

} // namespace
