#pragma once
// The averaging window of one phase of a channel-1 procedure: the points
// before the last whole second of data, copied out under the channel's lock
// so that the arithmetic runs on its own copy while the reading thread goes on.
#include <vector>

namespace zorv {

class CMeasurementEngine;

struct PhaseWindow {
    int nPointCount = 0; // the channel's points when the window was taken
    int nSeconds = 0;    // whole seconds of data: nPointCount / 4
    int nFirst = 0;      // first point of the window
    std::vector<double> light;  // curve 1 over the window
    std::vector<double> radius; // curve 2 over the window
};

// First point of the nWindowPoints points that end before the last whole
// second of nPointCount points; false when there are fewer such points.
bool PhaseWindowStart(int nPointCount, int nWindowPoints, int& nFirst);

// Takes the channel's window of nWindowPoints points; false, with nothing
// copied but the counts, when the channel holds too few points.
bool CopyPhaseWindow(CMeasurementEngine& engine, int nChannel, int nWindowPoints, PhaseWindow& w);

// A later phase whose count is below the earlier one's saw a reset in
// between: its points do not continue the earlier phase.
inline bool PhaseCountFell(const PhaseWindow& before, const PhaseWindow& after)
{
    return after.nPointCount < before.nPointCount;
}

// A later window that begins inside the earlier one: no new points came in
// between (the instrument stopped delivering), so it holds the earlier
// phase's points.
inline bool PhaseWindowsOverlap(const PhaseWindow& before, const PhaseWindow& after)
{
    return after.nFirst < before.nFirst + static_cast<int>(before.light.size());
}

} // namespace zorv
