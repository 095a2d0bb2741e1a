#pragma once
// The platelet counter of channel 1: the document's counter object with its
// cell-count print list, the arithmetic of the two phases (ZA alone, then
// with PRP added), the parameter block of its records (type 2) and the
// counter coefficient.
//
// The run (channels/counterrun.cpp) goes on a worker thread of its own
// (channels/procedurerun.h); it copies each phase with CopyPhaseWindow and
// computes with the functions below:
//   window  CopyPhaseWindow(engine, 0, kCounterWindowPoints, w), false or
//           PhaseCountFell(za, prp) -> "Data Error"
//   means   CounterPhaseMeansOf(smoothing, w), the one smoothing for the run
//   checks  CheckZa(water, engine.GetZaThreshold(0), za)
//   values  CounterValuesOf(m_nCoef, za, prp, v), false -> "Data Error"
//   block   WriteCounterBlock(record, CounterBlockOf(...))
#include "channels/phasewindow.h"
#include "channels/procedurerun.h"
#include "lib/filters.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace zorv {

class CGuiBridge;
class CListDataItem;
class CMeasurementEngine;
class CSettingsStore;
class CZorvDoc;

constexpr int kCounterWindowPoints = 120;  // 30 seconds
constexpr int kCounterWindowSeconds = 30;
constexpr int kCounterPriming = 40;        // feeds of the window's first point
constexpr double kCounterLevelFloor = 204.8;
constexpr double kCounterScale = 9.094952e-07;
// The ZA's share of the cuvette once 0.05 ml PRP joined 0.3 ml ZA.
constexpr double kZaShare = 0.8571428571428571;
constexpr int kCounterZaSeconds = 50;
constexpr int kCounterPrpSeconds = 150;
constexpr int kCounterStirringRpm = 800;

// One row of the cell-count print list.
struct CounterResult {
    QString strComment;
    double dConcentration = 0;
    double dExtinction = 0;
    double dStdDev = 0; // relative standard deviation, per cent
};

class CCounter {
public:
    explicit CCounter(CZorvDoc* pDoc);
    // A run still going is cancelled and joined first.
    virtual ~CCounter();
    CCounter(const CCounter&) = delete;
    CCounter& operator=(const CCounter&) = delete;

    // User-interface thread: Run on the counter's worker thread, which holds
    // the claim on channel 1 until it is joined. False, and the claim is
    // released, while a run still goes.
    bool Start(CChannelClaim claim, const ProcedureRunServices& services);
    bool IsRunning() const { return m_run.IsRunning(); }
    // User-interface thread: waits for the run's end (see CProcedureRun::Join).
    void Join() { m_run.Join(); }
    // The procedure, on the worker thread; 0 on every path.
    int Run();

    CZorvDoc* m_pDoc;
    // Read and changed on the user-interface thread only: the run appends
    // its result there, the cell-count list rebuilds it, the recalculation
    // empties it, printing reads it.
    std::vector<CounterResult> m_arrResults;
    // The coefficient in use; loaded at the start of each run.
    int m_nCoef = 0;

private:
    ProcedureRunServices m_services;
    CProcedureRun m_run;
};

// The two low-pass sections of a run: the light level and the product of
// mean radius and light level. Not reset between the phases.
struct CounterSmoothing {
    CounterSmoothing();
    CBiquad light;
    CBiquad fluctuation;
};

// Means over one phase window.
struct CounterPhaseMeans {
    double dLevel = 0;  // smoothed light level, floored
    double dFluct = 0;  // relative fluctuation q
    double dFluct2 = 0; // q squared
};

CounterPhaseMeans CounterPhaseMeansOf(CounterSmoothing& s, const double* pLight, const double* pRadius, int nPoints);
inline CounterPhaseMeans CounterPhaseMeansOf(CounterSmoothing& s, const PhaseWindow& w)
{
    return CounterPhaseMeansOf(s, w.light.data(), w.radius.data(), static_cast<int>(w.light.size()));
}

// The first of the ZA checks that holds: opaque when the ZA lets through
// less than 0.8 of the (whole-number) water level, else contaminated when its
// relative fluctuation x 1000 exceeds the instrument's threshold. Going on
// after "opaque" skips the contamination check.
enum class ZaCheck { ok, opaque, contaminated };
ZaCheck CheckZa(int nWater, double dThreshold, const CounterPhaseMeans& za);

struct CounterValues {
    double dConcentration = 0;
    double dExtinction = 0;
    double dStdDev = 0;     // per cent
    double dDenominator = 0;
};

// The results of a run; false for "Data Error": the PRP fluctuation is zero
// or not a finite number, or the denominator or the concentration is zero,
// below zero or not a finite number.
bool CounterValuesOf(int nCoef, const CounterPhaseMeans& za, const CounterPhaseMeans& prp, CounterValues& v);

// The parameter block of a type-2 record.
struct CounterBlock {
    int32_t nZaFirst = 0;  // seconds: ZA seconds - 30
    int32_t nZaEnd = 0;    // ZA seconds; the window ends before it
    int32_t nPrpFirst = 0;
    int32_t nPrpEnd = 0;
    double dConcentration = 0;
    double dExtinction = 0;
    double dStdDev = 0;
    bool bContaminated = false; // went on after "ZA is contaminated."
    bool bOpaque = false;       // went on after "ZA is opaque."
};

CounterBlock CounterBlockOf(int nZaSeconds, int nPrpSeconds, const CounterValues& v, bool bContaminated, bool bOpaque);
// Zeroes the whole block first.
void WriteCounterBlock(CListDataItem& item, const CounterBlock& b);
CounterBlock ReadCounterBlock(const CListDataItem& item);

// The coefficient of the channel from the store; a stored 0 (or none) takes
// the instrument's default and writes it back.
int LoadCounterCoef(CSettingsStore& store, CMeasurementEngine& engine, int nChannel);
void StoreCounterCoef(CSettingsStore& store, int nChannel, int nCoef);

} // namespace zorv
