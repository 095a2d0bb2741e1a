/*
 * Finds a phase's averaging window and copies it. PhaseWindowStart works out the first point from
 * the point count, and CopyPhaseWindow applies it to the engine's light and radius arrays while
 * holding the channel lock.
 */
#include "channels/phasewindow.h"

#include "instrument/measurementengine.h"

#include <mutex>

namespace zorv {

bool PhaseWindowStart(int nPointCount, int nWindowPoints, int& nFirst)
{
    // The count is rounded down to whole seconds. With 4 points a second, 23 points and a 4-point
    // window, nWhole is 20 and nFirst is 16.
    const int nWhole = nPointCount / POINTS_PER_SECOND * POINTS_PER_SECOND;
    if (nWindowPoints < 1 || nWhole < nWindowPoints)
        return false;
    nFirst = nWhole - nWindowPoints;
    return true;
}

bool CopyPhaseWindow(CMeasurementEngine& engine, int nChannel, int nWindowPoints, PhaseWindow& w)
{
    std::lock_guard<std::recursive_mutex> lock(engine.ChannelLock(nChannel));
    // The count is stored even when the window fails, so callers can compare phases.
    w.nPointCount = engine.GetPointCount(nChannel);
    w.nSeconds = w.nPointCount / POINTS_PER_SECOND;
    w.light.clear();
    w.radius.clear();
    if (!PhaseWindowStart(w.nPointCount, nWindowPoints, w.nFirst))
        return false;
    const double* pLight = engine.GetLightLevelData(nChannel) + w.nFirst;
    const double* pRadius = engine.GetMeanRadiusData(nChannel) + w.nFirst;
    w.light.assign(pLight, pLight + nWindowPoints);
    w.radius.assign(pRadius, pRadius + nWindowPoints);
    return true;
}

} // namespace zorv
