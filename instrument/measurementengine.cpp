#include "instrument/measurementengine.h"

#include <cmath>

namespace zorv {

CMeasurementEngine g_engine;

// Start and stop events are auto-reset and clear from their default construction.
CMeasurementEngine::CMeasurementEngine()
{
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_pevRunning[ch] = new Event(true, false);
        m_nRestart[ch] = 0;
        m_nPoints[ch] = 0;
        m_pHighPass[ch] = new CFilterCascade(8);
        m_pHighPass[ch]->Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 4, 3200.0, 150.0);
    }
}

CMeasurementEngine::~CMeasurementEngine()
{
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        delete m_pHighPass[ch];
        m_pHighPass[ch] = nullptr;
        delete m_pevRunning[ch];
        m_pevRunning[ch] = nullptr;
    }
}

void CMeasurementEngine::StorePoint(int ch)
{
    const int e = m_nPoints[ch];
    const int mean = m_nBlockSum[ch] / SAMPLES_PER_POINT;
    const double light = static_cast<double>(mean);
    double r = std::sqrt(m_dSumSq[ch] / 800.0) * 1000.0 / light;
    // A dark block gives +infinity (kept) or 0/0 (stored as 0).
    if (std::isnan(r) || r < 0.0)
        r = 0.0;
    m_nMeanLevel[ch][e] = mean;
    m_dLightLevel[ch][e] = light;
    m_dMeanRadius[ch][e] = r;

    if (e == 0) {
        m_nMeanLevelMax[ch] = m_nMeanLevelMin[ch] = mean;
        m_dLightLevelMax[ch] = m_dLightLevelMin[ch] = light;
        m_dMeanRadiusMax[ch] = m_dMeanRadiusMin[ch] = r;
    }
    if (mean > m_nMeanLevelMax[ch])
        m_nMeanLevelMax[ch] = mean;
    if (mean < m_nMeanLevelMin[ch])
        m_nMeanLevelMin[ch] = mean;
    if (light > m_dLightLevelMax[ch])
        m_dLightLevelMax[ch] = light;
    if (light < m_dLightLevelMin[ch])
        m_dLightLevelMin[ch] = light;
    if (r > m_dMeanRadiusMax[ch])
        m_dMeanRadiusMax[ch] = r;
    if (r < m_dMeanRadiusMin[ch])
        m_dMeanRadiusMin[ch] = r;

    m_nPoints[ch] = e + 1;
    m_nBlockPos[ch] = 0;
    m_nBlockSum[ch] = 0;
    m_dSumSq[ch] = 0.0;
}

void CMeasurementEngine::ProcessSamples(int ch, const uint8_t* pSamples, uint8_t nCount)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    CFilterCascade& hp = *m_pHighPass[ch];
    for (int i = 0; i < nCount; ++i) {
        const unsigned x = static_cast<unsigned>(pSamples[2 * i]) |
                           (static_cast<unsigned>(pSamples[2 * i + 1]) << 8);
        if (m_nPoints[ch] >= MAX_POINTS)
            m_nPoints[ch] = 0;
        m_nBlockSum[ch] += static_cast<int>(x);
        const double y = hp.Process(static_cast<double>(x));
        m_dSumSq[ch] += y * y;
        if (++m_nBlockPos[ch] >= SAMPLES_PER_POINT)
            StorePoint(ch);
    }
}

double CMeasurementEngine::GetMeanLevel(int ch, int i)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return static_cast<double>(m_nMeanLevel[ch][i]);
}

double CMeasurementEngine::GetLightLevel(int ch, int i)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dLightLevel[ch][i];
}

double CMeasurementEngine::GetMeanRadius(int ch, int i)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dMeanRadius[ch][i];
}

double CMeasurementEngine::GetMeanLevelMax(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return static_cast<double>(m_nMeanLevelMax[ch]);
}

double CMeasurementEngine::GetMeanLevelMin(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return static_cast<double>(m_nMeanLevelMin[ch]);
}

double CMeasurementEngine::GetLightLevelMax(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dLightLevelMax[ch];
}

double CMeasurementEngine::GetLightLevelMin(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dLightLevelMin[ch];
}

double CMeasurementEngine::GetMeanRadiusMax(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dMeanRadiusMax[ch];
}

double CMeasurementEngine::GetMeanRadiusMin(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dMeanRadiusMin[ch];
}

int CMeasurementEngine::GetPointCount(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_nPoints[ch];
}

void CMeasurementEngine::ResetChannelData(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    m_nPoints[ch] = 0;
}

} // namespace zorv
