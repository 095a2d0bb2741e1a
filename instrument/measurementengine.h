#pragma once
// The one measurement engine: per channel the curves computed from the raw
// light samples, their extremes, the block accumulators and the high-pass.
#include "lib/event.h"
#include "lib/filters.h"

#include <cstdint>
#include <mutex>

namespace zorv {

constexpr int SAMPLES_PER_SECOND = 3200;
constexpr int SAMPLES_PER_POINT = 800;
constexpr int POINTS_PER_SECOND = 4;
constexpr int MAX_POINTS = 345600; // 24 hours at 4 points per second
constexpr int CHANNEL_COUNT = 4;

class CMeasurementEngine {
public:
    CMeasurementEngine();
    ~CMeasurementEngine();
    CMeasurementEngine(const CMeasurementEngine&) = delete;
    CMeasurementEngine& operator=(const CMeasurementEngine&) = delete;

    // Feeds nCount 16-bit little-endian samples into the channel's block.
    void ProcessSamples(int ch, const uint8_t* pSamples, uint8_t nCount);

    double GetMeanLevel(int ch, int i);
    double GetLightLevel(int ch, int i);
    double GetMeanRadius(int ch, int i);
    // Valid for the life of the engine; read under the channel lock.
    double* GetLightLevelData(int ch) { return m_dLightLevel[ch]; }
    double* GetMeanRadiusData(int ch) { return m_dMeanRadius[ch]; }
    double GetMeanLevelMax(int ch);
    double GetMeanLevelMin(int ch);
    double GetLightLevelMax(int ch);
    double GetLightLevelMin(int ch);
    double GetMeanRadiusMax(int ch);
    double GetMeanRadiusMin(int ch);
    int GetPointCount(int ch);
    // Only the point count: the open block and the filter state run on.
    void ResetChannelData(int ch);

    // The channel lock; re-entrant, since readers take the extremes while holding it.
    std::recursive_mutex& ChannelLock(int ch) { return m_cs[ch]; }
    CFilterCascade& HighPass(int ch) { return *m_pHighPass[ch]; }

    Event m_evStart[CHANNEL_COUNT];
    Event m_evStop[CHANNEL_COUNT];
    Event* m_pevRunning[CHANNEL_COUNT] = {};
    std::recursive_mutex m_cs[CHANNEL_COUNT];
    CFilterCascade* m_pHighPass[CHANNEL_COUNT] = {};
    int m_nRestart[CHANNEL_COUNT] = {};

    int m_nMeanLevel[CHANNEL_COUNT][MAX_POINTS];
    int m_nPoints[CHANNEL_COUNT] = {};
    int m_nMeanLevelMax[CHANNEL_COUNT] = {};
    int m_nMeanLevelMin[CHANNEL_COUNT] = {};
    double m_dLightLevel[CHANNEL_COUNT][MAX_POINTS];
    double m_dLightLevelMax[CHANNEL_COUNT] = {};
    double m_dLightLevelMin[CHANNEL_COUNT] = {};
    double m_dMeanRadius[CHANNEL_COUNT][MAX_POINTS];
    double m_dMeanRadiusMax[CHANNEL_COUNT] = {};
    double m_dMeanRadiusMin[CHANNEL_COUNT] = {};
    int m_nBlockPos[CHANNEL_COUNT] = {};
    int m_nBlockSum[CHANNEL_COUNT] = {};
    double m_dSumSq[CHANNEL_COUNT] = {};

private:
    void StorePoint(int ch);
};

extern CMeasurementEngine g_engine;

} // namespace zorv
