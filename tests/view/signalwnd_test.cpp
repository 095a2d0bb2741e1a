// Ranges, norm bands, the layout of the two graphs and the pictures of the
// curve window: kept and merged against drawn afresh with every vertex, and
// damaged records drawn without a fault.
#include "records/listviewitems.h"
#include "res/texts.h"
#include "tests/view/viewtestsupport.h"
#include "view/signalwnd.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSvgGenerator>
#include <QBuffer>

#include <cstring>
#include <limits>

namespace zorv::test {
namespace {

TEST(RangesTest, DataRangesBecomeAxisRanges)
{
    struct Case {
        double lmax, lmin, rmax, rmin;
        bool bShow100;
        double elmax, elmin, ermax;
    };
    const Case cases[] = {
        {63.2, 3, 1.83, 0.95, false, 80, 0, 3},
        {63.2, -2.1, 1.83, 0.95, false, 80, -2.1, 3},
        {63.2, 3, 1.83, 0.95, true, 100, 0, 4},
        {130, 3, 7.5, 0.9, true, 200, 0, 9},
        {2345, 2100, 0.08, 0.01, false, 2700, 0, 1},
        {1e-10, 1e11, 1e-10, 1e11, false, 1, 0, 1}, // nothing to draw
    };
    for (const Case& c : cases) {
        double lmax = c.lmax, lmin = c.lmin, rmax = c.rmax, rmin = c.rmin;
        CGraphPainter::AdjustRanges(lmax, lmin, rmax, rmin, c.bShow100);
        EXPECT_DOUBLE_EQ(lmax, c.elmax) << c.lmax;
        EXPECT_DOUBLE_EQ(lmin, c.elmin) << c.lmin;
        EXPECT_DOUBLE_EQ(rmax, c.ermax) << c.rmax;
        // The radius minimum comes out 0 in every case, whatever was passed in.
        EXPECT_EQ(rmin, 0);
    }
}

// UpdateRecordRange folds one record at a time into running extremes and a running point count. An
// empty record, a damaged one and a row past the end of the list all go through it without
// spoiling the totals of the rest.
TEST(RangesTest, RecordsWidenTheRangesByWhatTheyCanShow)
{
    ViewHost h;
    h.m_view->m_bSmoothing = 0;
    CListDataItem a = MakeAggregation(RECORD_MEASUREMENT, 400, 1);
    CListDataItem empty = MakeAggregation(RECORD_MEASUREMENT, 400, 2);
    // A check point past the 400 points leaves this record nothing to evaluate.
    empty.m_nCheckPoint = 401;
    CListDataItem damaged = MakeAggregation(RECORD_MEASUREMENT, 100, 3);
    damaged.m_dMaxLightLevel = std::numeric_limits<double>::quiet_NaN();
    damaged.m_dMinMeanRadius = -std::numeric_limits<double>::infinity();
    damaged.m_nCheckPoint = -7;
    for (const CListDataItem& r : {a, empty, damaged})
        h.Add(r);

    CSignalWnd* w = h.m_view->GetSignalWnd();
    // Maxima start tiny and minima start huge, so the first real value replaces each of them.
    double lmax = 1e-10, lmin = 1e11, rmax = 1e-10, rmin = 1e11;
    int points = 0;
    // Row 9 lies past the three records added.
    for (int i : {0, 1, 2, 9})
        CGraphPainter(w->State()).UpdateRecordRange(i, &h.List(), &lmax, &lmin, &rmax, &rmin, &points, RANGE_RAW);
    EXPECT_EQ(points, 400 - 23); // the damaged one counts whole: 100
    // The damaged record's NaN maximum does not win; the maximum comes from the intact record,
    // while the damaged record's finite minimum still takes part on the next line.
    EXPECT_EQ(lmax, a.m_dMaxLightLevel);
    EXPECT_EQ(lmin, std::min(a.m_dMinLightLevel, damaged.m_dMinLightLevel));
    // The damaged record's minimum radius of minus infinity is passed over.
    EXPECT_EQ(rmin, a.m_dMinMeanRadius);

    // Smoothed: from the stored start value and the smoothed curve.
    h.m_view->m_bSmoothing = 1;
    // The extremes are reset, but points is not, and it is not checked again.
    lmax = 1e-10, lmin = 1e11, rmax = 1e-10, rmin = 1e11;
    CGraphPainter(w->State()).UpdateRecordRange(0, &h.List(), &lmax, &lmin, &rmax, &rmin, &points, RANGE_PERCENT);
    // Smoothing lowers the peak. The percent maximum therefore stays under the raw maximum
    // expressed as a percent of the span from the check light level to the water level, yet it
    // stays above 20.
    EXPECT_LT(lmax, 100 * (a.m_dMaxLightLevel - a.m_dCheckLightLevel) / (a.m_dWaterLevel - a.m_dCheckLightLevel));
    EXPECT_GT(lmax, 20);
}

TEST(LayoutTest, TwoGraphsForAClientSize)
{
    // In a 1000 by 700 client area both graphs span x from 75 to 925. The light graph sits above
    // the divider at y 366, which is also where the radius title starts, and the radius graph
    // fills y 392 to 670 below it.
    const CSignalWnd::Layout l = CSignalWnd::LayoutFor(1000, 700, 16);
    EXPECT_EQ(l.rcLight, (CRectL{75, 26, 925, 320}));
    EXPECT_EQ(l.rcRadius, (CRectL{75, 392, 925, 670}));
    EXPECT_EQ(l.ptLightTitle, QPoint(0, 0));
    EXPECT_EQ(l.ptRadiusTitle, QPoint(0, 366));
    EXPECT_EQ(l.yDivider, 366);
}

// Rows 0 to 4 carry the doses 2.5, 2.5009, 2.502, 5 and 7, and row 5 is a Willebrand record. Only
// the doses 2.5 and 5 have limits.
TEST(NormBandTest, OneDoseWithAnEntryMakesTheBandValid)
{
    ViewHost h;
    h.m_view->m_arrNormLimits = {NormLimit{2.5, 0.5, 2.0, 10, 60, 1, 1, 1, 1, 1, 30}, NormLimit{5, 1, 3, 20, 70}};
    for (float dose : {2.5f, 2.5009f, 2.502f, 5.0f, 7.0f})
        h.Add(MakeAggregation(RECORD_MEASUREMENT, 100, 1, dose));
    h.Add(MakeAggregation(RECORD_WILLEBRAND, 100, 1));
    const GraphState state = h.m_view->MakeGraphState();
    struct Case {
        std::vector<int> rows;
        bool bValid;
    };
    // Traced: an empty list and row 0 alone are valid. Rows 0 and 1 count as one dose, so 2.5009
    // matches 2.5 while 2.502 does not. Two listed doses, the unlisted dose 7, or a Willebrand row
    // in the list each make the band invalid.
    const Case cases[] = {
        {{}, true},    {{0}, true},     {{0, 1}, true}, {{0, 2}, false},
        {{0, 3}, false}, {{4}, false}, {{0, 5}, false}, {{3}, true},
    };
    for (const Case& c : cases) {
        CNormBand band;
        EXPECT_EQ(band.SetFromIndexList(&c.rows, &h.List(), &state), c.bValid) << c.rows.size();
    }
    CNormBand band;
    // Row 1's dose of 2.5009 takes the first limit. The band copies that limit's 60 and 30,
    // together with the view's norm colour.
    band.SetFromRecord(h.List().GetAt(1), &state);
    EXPECT_EQ(band.hiLightCnt, 60);
    EXPECT_EQ(band.secNormValueTime, 30);
    EXPECT_EQ(band.m_crColor, h.m_view->m_crNormLimits);
    // A Willebrand record and the dose 9, which has no limit, both switch the band's display flags
    // off.
    band.SetFromRecord(h.List().GetAt(5), &state);
    EXPECT_EQ(band.bShowLightCnt, 0);
    const float none = 9;
    band.SetFromDose(&none, &state);
    EXPECT_EQ(band.bShowMeanRdsMax, 0);
}

// The window's picture drawn from what is kept, with merged columns, and
// drawn afresh with every vertex, in both languages and every display.
TEST(CurveWindowTest, KeptAndMergedDrawingIsTheLiteralOne)
{
    struct Case {
        const char* name;
        bool bUncalibrated, bSmoothing, bWhole, bNorm, bRussian;
    };
    const Case cases[] = {
        {"calibrated_smoothed_norm_en", false, true, false, true, false},
        {"calibrated_smoothed_norm_ru", false, true, false, true, true},
        {"calibrated_raw_en", false, false, false, false, false},
        {"uncalibrated_smoothed_ru", true, true, false, true, true},
        {"whole_smoothed_en", false, true, true, false, false},
    };
    for (const Case& c : cases) {
        // The language setting is process-wide, so it is set back to English after the loop.
        SetTextLanguageRussian(c.bRussian);
        ViewHost h;
        h.m_view->m_arrNormLimits = {NormLimit{2.5, 0.9, 1.8, 15, 45, 1, 1, 1, 1, 1, 60}};
        h.m_view->m_bShowNormLimits = c.bNorm;
        h.m_view->m_bUncalibrated = c.bUncalibrated;
        h.m_view->m_bSmoothing = c.bSmoothing;
        h.m_view->m_bWholeRecord = c.bWhole;
        for (int k = 0; k < 4; ++k)
            h.Add(MakeAggregation(RECORD_MEASUREMENT, 2400 + 900 * k, k));
        h.Add(MakeAggregation(RECORD_WILLEBRAND, 1800, 5));
        h.Add(MakeAggregation(RECORD_RAW_MEASUREMENT, 240, 6));
        h.Select({0, 1, 2, 3});
        // The first drawing fills the cache, the second is drawn from it, and literal drawing
        // bypasses it. All three must match pixel for pixel.
        const QImage kept = h.Curves();
        const QImage again = h.Curves(); // from the cache
        h.m_view->GetSignalWnd()->SetLiteralDrawing(true);
        const QImage literal = h.Curves();
        EXPECT_EQ(kept, literal) << c.name;
        EXPECT_EQ(again, literal) << c.name;
        SaveForReview(kept, QStringLiteral("curves_%1").arg(c.name));

        h.m_view->GetSignalWnd()->SetLiteralDrawing(false);
        // Rows 4 and 5, a Willebrand record and a raw measurement, are checked the same way.
        h.Select({4, 5});
        const QImage raw = h.Curves();
        h.m_view->GetSignalWnd()->SetLiteralDrawing(true);
        EXPECT_EQ(raw, h.Curves()) << c.name;
        SaveForReview(raw, QStringLiteral("curves_vwf_raw_%1").arg(c.name));
    }
    SetTextLanguageRussian(false);
}

// The window keeps the picture of its graphs while what they show stays the
// same; every change of what they show draws them again.
TEST(CurveWindowTest, TheKeptPictureFollowsWhatItShows)
{
    ViewHost h;
    for (int k = 0; k < 3; ++k)
        h.Add(MakeAggregation(RECORD_MEASUREMENT, 800 + 200 * k, k));
    h.Select({0, 1});
    CZorvView& v = *h.m_view;
    CSignalWnd* w = v.GetSignalWnd();
    QImage window(w->size(), QImage::Format_RGB32);
    // painted goes through the window's own paint path into a reused image, while h.Curves calls
    // DrawContents directly. Equality between them shows the kept picture is current.
    auto painted = [&] {
        w->PaintWindow(window);
        return window;
    };
    EXPECT_EQ(painted(), h.Curves());

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // Each change must alter the picture and also match a direct drawing. A kept picture that
    // missed the change would equal the previous one, so the first check would fail.
    const Change changes[] = {
        {"selection", [&] { h.Select({1, 2}); }},
        {"uncalibrated", [&] { v.m_bUncalibrated = 1; }},
        {"calibrated", [&] { v.m_bUncalibrated = 0; }},
        {"norms shown",
         [&] {
             v.m_arrNormLimits = {NormLimit{2.5, 0.9, 1.8, 15, 45, 1, 1, 1, 1, 1, 60}};
             v.m_bShowNormLimits = 1;
         }},
        {"norm edited", [&] { v.m_arrNormLimits[0].hiLightCnt = 80; }},
        {"water level", [&] { h.List().GetAt(2)->m_dWaterLevel += 700; }},
        {"100 %", [&] { v.m_bShow100 = 0; }},
        {"filter", [&] { v.m_bSmoothing = 0; }},
        {"language", [&] { SetTextLanguageRussian(true); }},
    };
    QImage before = painted();
    for (const Change& c : changes) {
        c.apply();
        const QImage after = painted();
        EXPECT_NE(after, before) << c.name;
        EXPECT_EQ(after, h.Curves()) << c.name;
        before = after;
    }
    SetTextLanguageRussian(false);

    // A record appended beside the selection changes nothing that is shown.
    before = painted();
    // Row 3 is not among the selected rows 1 and 2, so the kept picture stands.
    h.Add(MakeAggregation(RECORD_MEASUREMENT, 500, 7));
    EXPECT_EQ(painted(), before);
}

// However many records are selected, the window keeps the curves of each:
// painting again computes none of them anew. Records that leave the
// selection go once the cache is full; those still selected stay.
TEST(CurveWindowTest, EverySelectedRecordsCurvesAreKept)
{
    ViewHost h;
    constexpr int kRecords = 100;
    std::vector<int> all;
    for (int k = 0; k < kRecords; ++k) {
        h.Add(MakeAggregation(RECORD_MEASUREMENT, 400 + 7 * k, k));
        all.push_back(k);
    }
    h.Select(all);
    CRecordCurveCache& cache = h.m_view->GetCurveCache();
    // series returns, for each row, the address of the cached series, or nullptr where the cache
    // has no entry. Equal address lists after another painting are taken to mean the entries were
    // reused rather than rebuilt.
    auto series = [&](const std::vector<int>& rows) {
        std::vector<const CRecordCurveCache::Series*> s;
        for (int i : rows)
            s.push_back(cache.HasEntry(i) ? cache.GetSeries(i, *h.List().GetAt(i), 4, false, true) : nullptr);
        return s;
    };
    const QImage first = h.Curves();
    // After the first painting there is one entry per selected record.
    EXPECT_EQ(cache.GetEntryCount(), kRecords);
    const auto kept = series(all);
    EXPECT_EQ(h.Curves(), first);
    EXPECT_EQ(series(all), kept);

    const std::vector<int> some{3, 40, 64, 65, 99};
    const auto keptSome = series(some);
    h.Select(some);
    // Narrowing the selection may drop entries, but no more than kMaxEntries remain.
    EXPECT_LE(cache.GetEntryCount(), int(CRecordCurveCache::kMaxEntries));
    h.Curves();
    // The five rows that are still selected keep the series they had before.
    EXPECT_EQ(series(some), keptSome);
}

TEST(CurveWindowTest, NothingBeforeTheFirstSelectionAndOnlyTitlesWithoutOne)
{
    ViewHost h;
    h.Add(MakeAggregation(RECORD_MEASUREMENT, 400, 1));
    QImage white(h.m_view->GetSignalWnd()->size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    // Before any selection the window draws nothing but white.
    EXPECT_EQ(h.Curves(), white);

    h.Select({0});
    // Selecting a row and then clearing the selection makes the window draw its titles.
    h.Select({});
    const QImage titles = h.Curves();
    EXPECT_NE(titles, white);
    // Below the divider's titles nothing is drawn: no axes, no curves.
    const CSignalWnd::Layout l = CSignalWnd::LayoutFor(titles.width(), titles.height(), 30);
    // Both graph rectangles must match a white image exactly, so not even an axis line is drawn
    // inside them.
    EXPECT_EQ(titles.copy(l.rcLight.ToQRect()), white.copy(l.rcLight.ToQRect()));
    EXPECT_EQ(titles.copy(l.rcRadius.ToQRect()), white.copy(l.rcRadius.ToQRect()));
}

TEST(CurveWindowTest, DamagedRecordsAreDrawnWithoutAFault)
{
    ViewHost h;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CListDataItem noPoints = MakeRecord(RECORD_MEASUREMENT, 0);
    CListDataItem pastTheEnd = MakeAggregation(RECORD_MEASUREMENT, 50, 1);
    pastTheEnd.m_nCheckPoint = 9999;
    CListDataItem negative = MakeAggregation(RECORD_MEASUREMENT, 80, 2);
    negative.m_nCheckPoint = -40;
    CListDataItem notFinite = MakeAggregation(RECORD_MEASUREMENT, 300, 3);
    // A NaN light value and an infinite radius value sit inside the curve, alongside an infinite
    // stored maximum.
    notFinite.m_pLightLevel[150] = nan;
    notFinite.m_pMeanRadius[200] = inf;
    notFinite.m_dMaxLightLevel = inf;
    CListDataItem flat = MakeAggregation(RECORD_MEASUREMENT, 300, 4);
    flat.m_dWaterLevel = flat.m_dCheckLightLevel - 1e-5; // divides by zero
    for (const CListDataItem& r : {noPoints, pastTheEnd, negative, notFinite, flat})
        h.Add(r);
    h.m_view->m_bShowNormLimits = 1;
    h.m_view->m_arrNormLimits = {NormLimit{2.5, 0.9, 1.8, 15, 45, 1, 1, 1, 1, 1, 60}};
    // Each damaged record alone, and all of them together, smoothed and raw, must draw the same
    // with and without the cache.
    for (bool bSmoothing : {true, false})
        for (const std::vector<int>& rows : std::vector<std::vector<int>>{{0}, {1}, {0, 1}, {2}, {3}, {4}, {0, 1, 2, 3, 4}}) {
            h.m_view->m_bSmoothing = bSmoothing;
            h.Select(rows);
            const QImage kept = h.Curves();
            h.m_view->GetSignalWnd()->SetLiteralDrawing(true);
            EXPECT_EQ(kept, h.Curves()) << rows.size();
            h.m_view->GetSignalWnd()->SetLiteralDrawing(false);
            // The file name is built from the row count and the first row.
            SaveForReview(kept, QStringLiteral("damaged_%1_%2").arg(rows.size()).arg(rows.front()));
        }
}

// Every field of the values, NaN equal to NaN.
std::vector<uint64_t> Bits(const CurveParams& p)
{
    std::vector<uint64_t> out;
    for (double d : {p.dLightMax, p.dLightMin, p.dRadiusMax, p.dRadiusMin, p.dLightMaxSlope, p.dRadiusMaxSlope,
                     p.dLightSlope, p.dRadiusSlope, p.dLightValue, p.dRadiusValue, p.dLightDivisor,
                     p.dRadiusDivisor}) {
        // Comparing bit patterns makes a NaN equal to a NaN with the same bits, which == on
        // doubles never does. It also tells 0 apart from -0.
        uint64_t u;
        std::memcpy(&u, &d, sizeof u);
        out.push_back(u);
    }
    for (int n : {p.nLightMaxIndex, p.nLightMinIndex, p.nRadiusMaxIndex, p.nRadiusMinIndex, p.nLightMaxSlopeIndex,
                  p.nRadiusMaxSlopeIndex, p.nGivenIndex})
        out.push_back(uint64_t(uint32_t(n)));
    return out;
}

// Records long enough to be computed on several cores at once draw the same
// picture and give the same values as computed afresh one by one, among
// empty and damaged records and records shorter than a pixel column.
TEST(CurveWindowTest, RecordsComputedAtOnceAreTheOnesComputedOneByOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ViewHost h;
    h.m_view->m_arrNormLimits = {NormLimit{2.5, 0.9, 1.8, 15, 45, 1, 1, 1, 1, 1, 60}};
    for (int k = 0; k < 4; ++k)
        h.Add(MakeAggregation(RECORD_MEASUREMENT, 90000 + 7000 * k, k)); // rows 0 .. 3
    CListDataItem gaps = MakeAggregation(RECORD_MEASUREMENT, 80000, 4);
    // A NaN light value falls every 9973 points from point 100 on, with a NaN radius 7 points
    // later. The last one is at 79884, so i + 7 stays inside the 80000 points.
    for (int i = 100; i < 80000; i += 9973) {
        gaps.m_pLightLevel[i] = nan;
        gaps.m_pMeanRadius[i + 7] = nan;
    }
    h.Add(gaps);                                           // 4
    h.Add(MakeRecord(RECORD_MEASUREMENT, 0));              // 5: no points
    h.Add(MakeAggregation(RECORD_MEASUREMENT, 1, 5));      // 6: one point
    h.Add(MakeAggregation(RECORD_MEASUREMENT, 3, 6));      // 7: less than a column
    CListDataItem pastTheEnd = MakeAggregation(RECORD_MEASUREMENT, 50, 7);
    pastTheEnd.m_nCheckPoint = 9999;
    h.Add(pastTheEnd);                                     // 8
    struct Case {
        std::vector<int> rows;
        bool bSmoothing, bWhole, bNorm, bUncalibrated;
    };
    // The last two cases mix the long records with the empty, short and damaged ones, in two
    // different orders.
    const Case cases[] = {
        {{0, 1, 2, 3}, true, false, true, false},
        {{0, 1, 2, 3}, false, false, true, false},
        {{0, 1, 2, 3}, true, true, false, false},
        {{0, 1, 2, 3}, true, false, false, true},
        {{0, 4, 5, 6, 1, 7, 8}, true, false, true, false},
        {{4, 5, 6, 7, 8, 2, 3}, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows.size() << " rows, smoothing " << c.bSmoothing << ", whole "
                                        << c.bWhole << ", norm " << c.bNorm << ", uncalibrated " << c.bUncalibrated);
        CSignalWnd* w = h.m_view->GetSignalWnd();
        h.m_view->m_bSmoothing = c.bSmoothing;
        h.m_view->m_bWholeRecord = c.bWhole;
        h.m_view->m_bShowNormLimits = c.bNorm;
        h.m_view->m_bUncalibrated = c.bUncalibrated;
        // The settings are written straight into fields, so the kept curves are dropped by hand
        // before each case.
        h.m_view->InvalidateCurves();
        h.Select(c.rows);
        w->SetLiteralDrawing(false);
        const QImage kept = h.Curves();
        w->SetLiteralDrawing(true);
        EXPECT_EQ(kept, h.Curves());
        for (int i : c.rows) {
            const CListDataItem& r = *h.List().GetAt(i);
            // If n is 0, the indices asked for are 0, 0 and -1, so the two paths must also agree
            // outside the range.
            const int n = EvaluationRange(r, c.bWhole).nLength;
            for (int g : {0, n / 3, n - 1}) {
                CurveParams kept, afresh;
                kept.nGivenIndex = afresh.nGivenIndex = g;
                // With literal drawing off, the window answers from its kept curves; the free
                // function computes from the record alone.
                w->SetLiteralDrawing(false);
                const bool bKept = w->CalcCurveParametersAt(i, r, 4, c.bWhole, !c.bUncalibrated, c.bSmoothing,
                                                            h.m_view->m_nSlopeHalfInterval, &kept);
                EXPECT_EQ(bKept, CalcCurveParameters(r, 4, c.bWhole, !c.bUncalibrated, c.bSmoothing,
                                                     h.m_view->m_nSlopeHalfInterval, nullptr, nullptr, &afresh));
                // Bit equality covers every field, including fields left NaN or untouched.
                EXPECT_EQ(Bits(kept), Bits(afresh)) << "row " << i << " at " << g;
            }
        }
        // Literal drawing is switched off again, so the next case starts on the cached path.
        w->SetLiteralDrawing(false);
    }
}

TEST(CurveWindowTest, DrawGraphOnOtherDevices)
{
    ViewHost h;
    h.Add(MakeAggregation(RECORD_MEASUREMENT, 1200, 1));
    h.Add(MakeAggregation(RECORD_MEASUREMENT, 1200, 2));
    h.Select({0, 1});
    const std::vector<int> both{0, 1};
    // A 4000 by 2000 graph on a 4500 by 2500 page, far larger than the window.
    CRectL rect{300, 200, 4300, 2200};
    GraphDrawParams g;
    g.pRect = &rect;
    g.bPercent = 1;
    g.bSmoothing = 1;
    g.bRecordSet = 1;
    g.bIndexList = 1;
    g.pIndexList = &both;
    g.nColorMode = 0; // black, numbered
    g.nPenWidth = 3;

    QImage page(4500, 2500, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        g.pDC = &p;
        CGraphPainter(h.m_view->GetSignalWnd()->State()).DrawGraph(&g);
    }
    SaveForReview(page.scaled(1125, 625, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "graph_monochrome");
    // Black curves with their ordinals, grey at most where text is smoothed.
    int nBlack = 0;
    // Every third pixel in each direction is sampled. Each must be grey, with red, green and blue
    // equal, and more than 1000 must be pure black.
    for (int y = 0; y < page.height(); y += 3)
        for (int x = 0; x < page.width(); x += 3) {
            const QColor c = page.pixelColor(x, y);
            EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue()) << x << "," << y;
            nBlack += c == Qt::black;
        }
    EXPECT_GT(nBlack, 1000);

    QBuffer svg;
    QSvgGenerator gen;
    gen.setOutputDevice(&svg);
    gen.setSize(QSize(4500, 2500));
    {
        QPainter p(&gen);
        g.pDC = &p;
        // nGraph is set to 1 here, while the page drawing used the value GraphDrawParams starts
        // with.
        g.nGraph = 1;
        CGraphPainter(h.m_view->GetSignalWnd()->State()).DrawGraph(&g);
    }
    EXPECT_TRUE(svg.data().contains("<polyline"));
}

} // namespace
} // namespace zorv::test
