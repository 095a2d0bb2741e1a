/*
 * Writes time-stamped lines to a file, to standard error or nowhere, under one mutex so any thread
 * may call Write. Open closes a file it owns, resets the time origin and picks the target; Write
 * prefixes seconds.milliseconds since then, e.g. 12345 ms as 12.345, and flushes.
 */
#include "tests/support/simeventlog.h"

#include "lib/clock.h"

#include <QFile>

namespace zorv::test {

SimEventLog::~SimEventLog()
{
    if (m_pFile && m_bOwned)
        std::fclose(m_pFile);
}

bool SimEventLog::Open(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mx);
    if (m_pFile && m_bOwned)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    m_bOwned = false;
    m_t0Ms = Clock().NowMs();
    if (path.isEmpty())
        return true;
    if (path == QLatin1String("-")) {
        m_pFile = stderr;
        return true;
    }
    m_pFile = std::fopen(QFile::encodeName(path).constData(), "w");
    m_bOwned = m_pFile != nullptr;
    return m_pFile != nullptr;
}

void SimEventLog::Write(const QString& line)
{
    std::lock_guard<std::mutex> lock(m_mx);
    if (!m_pFile)
        return;
    const int64_t ms = Clock().NowMs() - m_t0Ms;
    std::fprintf(m_pFile, "%lld.%03lld %s\n", static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000),
                 line.toUtf8().constData());
    std::fflush(m_pFile);
}

} // namespace zorv::test
