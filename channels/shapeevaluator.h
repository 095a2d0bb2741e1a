#pragma once
// The shape-factor evaluation of channel 1: the document's evaluator object,
// the arithmetic of its two phases (stirred, then still), its result text
// and the parameter block of its records (type 3).
//
// The procedure's worker thread is not here; it copies each phase with
// CopyPhaseWindow(engine, 0, kShapeWindowPoints, w) (false, or
// PhaseCountFell(on, off): "Error shape evaluation!"), averages it with
// ShapePhaseMeanOf on the run's one section, and computes with ShapeValuesOf.
#include "channels/phasewindow.h"
#include "lib/filters.h"

#include <QString>

#include <cstdint>

namespace zorv {

class CListDataItem;
class CZorvDoc;

constexpr int kShapeWindowPoints = 80; // 20 seconds
constexpr int kShapePriming = 40;
constexpr double kShapeLevelFloor = 10.0;
constexpr int kShapeStirredSeconds = 50;
constexpr int kShapeStillSeconds = 80;
constexpr int kShapeStirringRpm = 400;

class CShapeEvaluator {
public:
    explicit CShapeEvaluator(CZorvDoc* pDoc);
    virtual ~CShapeEvaluator();
    CShapeEvaluator(const CShapeEvaluator&) = delete;
    CShapeEvaluator& operator=(const CShapeEvaluator&) = delete;

    // Water level of channel 1 that the last run computed with.
    double m_dWater = 0.0;
    CZorvDoc* m_pDoc;
};

// The low-pass section of a run, at sample rate 1 over the points as they
// are; it lives for the whole run.
struct ShapeSmoothing {
    ShapeSmoothing();
    CBiquad level;
};

// The mean of the smoothed, floored light level over a phase window.
double ShapePhaseMeanOf(ShapeSmoothing& s, const double* pLight, int nPoints);
inline double ShapePhaseMeanOf(ShapeSmoothing& s, const PhaseWindow& w)
{
    return ShapePhaseMeanOf(s, w.light.data(), static_cast<int>(w.light.size()));
}

struct ShapeValues {
    double dShapeFactor = 0; // per cent
    double dExtinction = 0;
};

// The results from the stirred and still means and the water level; false
// for "Error shape evaluation!": a mean or the water level zero or not a
// finite number, their product negative, or the still mean equal to the
// water level. For the floored means of a run the results are then finite.
bool ShapeValuesOf(double dOn, double dOff, double dWater, ShapeValues& v);

// The question that offers to save the result.
QString ShapeResultMessage(const ShapeValues& v);

// The parameter block of a type-3 record.
struct ShapeBlock {
    int32_t nOnFirst = 0;   // seconds: s1 - 20
    int32_t nOnLast = 0;    // s1 - 1, in the window
    int32_t nOffFirst = 0;  // s2 - 20
    int32_t nOffLast = 0;   // s2 - 1
    int32_t nStirrerOff = 0; // the second the stirrer was switched off
    double dShapeFactor = 0;
    double dExtinction = 0;
};

ShapeBlock ShapeBlockOf(int nOnSeconds, int nOffSeconds, int nStirrerOffSecond, const ShapeValues& v);
// Zeroes the whole block first.
void WriteShapeBlock(CListDataItem& item, const ShapeBlock& b);
ShapeBlock ReadShapeBlock(const CListDataItem& item);

} // namespace zorv
