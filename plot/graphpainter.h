#pragma once
// The graphs of records as the curve window, printing, export and the
// four-dose report draw them: common ranges, axes, norm band, curves and
// norm markers, on any QPainter. What the view shows (records, selection,
// switches, norm limits, the kept curves) comes in one GraphState, so that
// the drawing needs no window.
#include "plot/curveparams.h"
#include "plot/plotroutines.h"
#include "records/settingsstore.h"

#include <vector>

class QPainter;

namespace zorv {

class CListDataItem;
class ListViewItems;

// What the graphs are drawn from, as the view holds it.
struct GraphState {
    ListViewItems* pItems = nullptr;  // read under g_csRecords
    bool bCurvesShown = false;        // nothing is drawn before the first selection change
    std::vector<int> arrSelection;    // display indexes of the selected rows, in list order
    int bUncalibrated = 0;
    int bImported = 0;
    int bWholeRecord = 0;
    int bSmoothing = 0;
    int bShowNormLimits = 0;
    int bShow100 = 0;
    int nSlopeHalfInterval = 0;
    std::vector<NormLimit> arrNormLimits;
    COLORREF crNormLimits = 0;
    // The view's kept curves; without it the painter keeps its own while it lives.
    CRecordCurveCache* pCache = nullptr;
    // Every vertex drawn and everything computed afresh, keeping nothing.
    bool bLiteral = false;
};

// The common ranges of a set of records, from their start values.
struct GraphRanges {
    double lmax = 1e-10, lmin = 1e11, rmax = 1e-10, rmin = 1e11;
    int points = 0;
};

// One graph to draw.
struct GraphDrawParams {
    QPainter* pDC = nullptr;
    const CRectL* pRect = nullptr; // the plot area; axes and labels lie left of and below it
    int bPercent = 0;              // light transmission in per cent, mean radius relative
    int bWholeRecord = 0;          // from point 0, in raw units
    int bSmoothing = 0;
    int bImported = 0;             // one point per second
    int bShowNorm = 0;
    int bRecordSet = 0;            // 1: a set of records, 0: the record of nRecordIndex
    int bIndexList = 0;            // with a set: 1 the index list, 0 the state's selected rows
    int nColorMode = 1;            // 0: black curves that carry their ordinals
    int nGraph = 0;                // 0 light transmission, 1 mean radius
    int nPenWidth = 1;
    int nRecordIndex = 0;
    const std::vector<int>* pIndexList = nullptr;
};

// The norm band of the dose shown.
class CNormBand : public NormLimit {
public:
    COLORREF m_crColor = 0;
    int m_bValid = 0;

    // The first norm entry of the record's dose; no entry or a record that
    // is no measurement clears the show flags.
    void SetFromRecord(const CListDataItem* r, const GraphState* pState);
    void SetFromDose(const float* pDose, const GraphState* pState);
    // Valid when every record is a measurement whose dose has a norm entry and
    // all doses lie within 0.001 of the first; an empty set is valid. This
    // sets the valid flag only.
    bool SetFromIndexList(const std::vector<int>* pIndexes, const ListViewItems* pItems, const GraphState* pState);
    void SetColor(const GraphState* pState);
};

// What the norm markers and values are drawn with.
struct NormDrawParams {
    QPainter* pDC = nullptr;
    const CNormBand* pBand = nullptr;
    CRectL rcLight;
    CRectL rcRadius;
    int nNormPoint = 0; // secNormValueTime in points
    int nIndex = 0;     // display index of the record
    int nSpan = 0;      // the common point span
    const double* pLightMax = nullptr;
    const double* pLightMin = nullptr;
    const double* pRadiusMax = nullptr;
    const double* pRadiusMin = nullptr;
    ListViewItems* pList = nullptr;
    int nLineHeight = 0;
    int bPercent = 0;
    int bWholeRecord = 0;
    int bSmoothing = 0;
    int nHalfInterval = 0;
    int nPps = 4;
    int nCurveBits = 0; // 1 light transmission, 2 mean radius
};

// Draws the graphs from a copy of the state; the worker threads it starts
// touch records and curves only.
class CGraphPainter {
public:
    explicit CGraphPainter(GraphState state);
    const GraphState& State() const { return m_state; }

    // One graph; nothing before the document's first selection change.
    void DrawGraph(const GraphDrawParams* p);

    // Common ranges of records: start with the maxima at 1e-10, the minima
    // at 1e11 and the points at 0 (or values of one's own).
    void CalcRangesOfIndexList(const std::vector<int>* pIndexes, ListViewItems* pItems, double* pLightMax,
                               double* pLightMin, double* pRadiusMax, double* pRadiusMin, int* pPoints, int nMode);
    // Widens the ranges and the point span by the record at display index i;
    // a record with an empty evaluation range adds nothing.
    void UpdateRecordRange(int i, ListViewItems* pItems, double* pLightMax, double* pLightMin, double* pRadiusMax,
                           double* pRadiusMin, int* pPoints, int nMode);
    // Data ranges into axis ranges, with the view's 100 % switch.
    void AdjustRanges(double* pLightMax, double* pLightMin, double* pRadiusMax, double* pRadiusMin) const;
    static void AdjustRanges(double& dLightMax, double& dLightMin, double& dRadiusMax, double& dRadiusMin,
                             bool bShow100Calibrated);

    static void DrawAxes(QPainter* dc, const CRectL* pRect, double dLower, double dUpper, int nSeconds,
                         int nLabelKind, int nStartOffset);
    static void DrawNormBand(QPainter* dc, const CRectL* pRect, double dLower, double dUpper, int nSeconds,
                             double dBandLow, double dBandHigh, int nLabelKind, COLORREF colour);
    void DrawRecordCurve(QPainter* dc, ListViewItems* pItems, int i, int nGraph, const CRectL* pRect, double dLower,
                         double dUpper, int nPoints, int nCurveKind, int nColorMode, int nOrdinal, int nPenWidth,
                         bool bSmoothing);
    // The grey markers, or the values, at the maximum and at the norm time.
    void DrawNormMarkers(NormDrawParams q);
    void DrawNormValues(NormDrawParams q);
    void DrawNormPoints(const NormDrawParams& q, bool bValueMode);
    void DrawNormMarkerAtMaximum(const NormDrawParams& q, bool bLight, bool bValueMode);
    void DrawNormMarker(const NormDrawParams& q, int a, bool bLight, bool bValueMode);

    // The values of a record at the evaluation range's index: the kept ones,
    // or computed afresh in the literal drawing.
    bool CalcCurveParametersAt(int nIndex, const CListDataItem& r, int pps, bool bWholeRecord, bool bNormalise,
                               bool bSmoothing, int nHalfInterval, CurveParams* res);
    // The same from the cache, or afresh without one.
    static bool CalcCurveParametersIn(CRecordCurveCache* pCache, int nIndex, const CListDataItem& r, int pps,
                                      bool bWholeRecord, bool bNormalise, bool bSmoothing, int nHalfInterval,
                                      CurveParams* res);

private:
    // What DrawGraph asks of the cache, computed beforehand for the records
    // it does not keep yet, on several cores at once: the series with their
    // maximum slopes, and the vertices of one graph's curves. The worker
    // threads read the records and make series and vertices, nothing else.
    void PrepareSeries(const std::vector<int>& list, ListViewItems* pItems, int pps, bool bWholeRecord,
                       bool bSmoothing);
    void PrepareCurves(const QPainter& dc, ListViewItems* pItems, const std::vector<int>& list, int nGraph,
                       const CRectL* R, double dLower, double dUpper, int nPoints, int nKind, int nColorMode,
                       int nOrdinal, bool bSmoothing);
    CRecordCurveCache& Cache();

    GraphState m_state;
    CRecordCurveCache m_ownCache;
};

} // namespace zorv
