#pragma once
// The event log of the simulated program: one line per event, each with the
// seconds since the log was opened (Clock() time, milliseconds shown), so that
// black-box tests can wait on the program without sleeping blindly.
#include <QString>

#include <cstdint>
#include <cstdio>
#include <mutex>

namespace zorv::test {

class SimEventLog {
public:
    SimEventLog() = default;
    ~SimEventLog();
    SimEventLog(const SimEventLog&) = delete;
    SimEventLog& operator=(const SimEventLog&) = delete;

    // Starts a new log at path ("-" is the standard error stream, empty logs
    // nothing). False when the file cannot be written.
    bool Open(const QString& path);
    // From any thread; each line is on disk when the call returns.
    void Write(const QString& line);

private:
    std::mutex m_mx;
    std::FILE* m_pFile = nullptr;
    bool m_bOwned = false;
    int64_t m_t0Ms = 0;
};

} // namespace zorv::test
