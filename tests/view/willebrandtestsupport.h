#pragma once
// Records of the von Willebrand tests: calibration records and test
// recordings of a day and channel with curves the test chooses.
#include "tests/support/recordfixtures.h"
#include "view/willebrandresult.h"

#include <functional>

namespace zorv::test {

// A record of the type (percentage p in word 0 for a calibration record,
// negative: not used) of a day on a channel whose curves follow the
// functions, check point c.
inline CListDataItem WillebrandRecord(int nType, int p, RecordDay day, int ch, int nPoints = 200, int c = 8,
                                      std::function<double(int)> light = [](int) { return 1000.0; },
                                      std::function<double(int)> radius = [](int i) { return 1.0 + 0.01 * i; })
{
    CListDataItem r = MakeRecord(nType, 0);
    r.ClearParams();
    if (nType == RECORD_WILLEBRAND)
        r.m_pParams[0] = p;
    r.m_nChannel = ch;
    r.m_timeRecord = {10, 0, 0, uint8_t(day.nDay), uint8_t(day.nMonth), uint32_t(day.nYear)};
    r.SetCurves(
        ch, [](int, int) { return 0.0; }, 0, 0, [&](int, int i) { return light(i); }, 0, 0,
        [&](int, int i) { return radius(i); }, 0, 0, nPoints);
    r.m_nCheckPoint = c;
    return r;
}

inline CListDataItem Calibration(int p, RecordDay day, int ch, int nPoints = 200, int c = 8,
                                 std::function<double(int)> light = [](int) { return 1000.0; },
                                 std::function<double(int)> radius = [](int i) { return 1.0 + 0.01 * i; })
{
    return WillebrandRecord(RECORD_WILLEBRAND, p, day, ch, nPoints, c, std::move(light), std::move(radius));
}

// A record whose unsmoothed maximum slope on the mean radius, scaled, is s.
inline CListDataItem WithScaledSlope(int nType, int p, RecordDay day, int ch, double s)
{
    // Per point: s / (60 x 4 x 10).
    const double k = s / 2400.0;
    return WillebrandRecord(nType, p, day, ch, 200, 8, [](int) { return 1000.0; },
                            [k](int i) { return 1.0 + k * i; });
}

} // namespace zorv::test
