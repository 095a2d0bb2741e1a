#pragma once
// The shape-factor evaluation of channel 1: the evaluator object that runs
// the procedure on a worker thread of its own, the arithmetic of its two
// phases (stirred, then still), its result text and the parameter block of
// its records (type 3).
#include "channels/phasewindow.h"
#include "channels/procedurerun.h"
#include "lib/filters.h"
#include "res/textids.h"
#include "session/channeloccupancy.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace zorv {

class CGuiBridge;
class CListDataItem;
class CMeasurementEngine;
class CSettingsStore;
class CZorvDoc;

constexpr int kShapeWindowPoints = 80; // 20 seconds
constexpr int kShapePriming = 40;
constexpr double kShapeLevelFloor = 10.0;
constexpr int kShapeStirredSeconds = 50;
constexpr int kShapeStillSeconds = 80;
constexpr int kShapeStirringRpm = 400;

class CShapeEvaluator {
public:
    // Made on the user-interface thread; the document is not owned.
    explicit CShapeEvaluator(CZorvDoc* pDoc);
    // Waits for a run still going.
    virtual ~CShapeEvaluator();
    CShapeEvaluator(const CShapeEvaluator&) = delete;
    CShapeEvaluator& operator=(const CShapeEvaluator&) = delete;

    // Starts a run on its worker thread with the claim on channel 1, which
    // stays held until the worker has been joined. False while a run goes.
    bool Start(CChannelClaim claim, const ProcedureRunServices& services);
    // Waits for the run: the program's end calls it once the bridge is
    // closed, which answers the run's questions as cancelled.
    void Join() { m_run.Join(); }
    bool IsRunning() const { return m_run.IsRunning(); }

    // The procedure, on the worker thread; returns 0 on every path.
    int Run();

    // Water level of channel 1 that the last run computed with; each run
    // loads the calibration afresh.
    double m_dWater = 0.0;
    CZorvDoc* m_pDoc;

private:
    ProcedureRunServices m_services;
    CProcedureRun m_run;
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
