/*
 * Computes the counter's results from a ZA phase window and a PRP phase window.
 * CounterPhaseMeansOf runs light and radius-times-light through one shared pair of Bessel low-pass
 * sections and averages the level and the relative fluctuation. CheckZa classifies the ZA, and
 * CounterValuesOf turns the two means into extinction, concentration and relative standard
 * deviation. CounterBlockOf and one layout routine store the block for writing and reading. The
 * coefficient comes from the settings store and falls back to the engine's default.
 */
#include "channels/counter.h"

#include "channels/recordblock.h"
#include "instrument/measurementengine.h"
#include "records/listdataitem.h"
#include "records/settingsstore.h"

#include <algorithm>
#include <cmath>

namespace zorv {
namespace {

// The kWord positions go to Exchange's Word and Flag calls; the kByte positions go to its Double
// calls.
enum : int {
    kWordZaFirst = 0,
    kWordZaEnd = 1,
    kWordPrpFirst = 2,
    kWordPrpEnd = 3,
    kByteConcentration = 16,
    kByteExtinction = 24,
    kByteStdDev = 32,
    kWordContaminated = 10,
    kWordOpaque = 11,
};

// Not a number and infinity count as zero in the tests of a result.
bool IsZeroResult(double v) { return !std::isfinite(v) || v == 0.0; }
bool IsPositiveResult(double v) { return std::isfinite(v) && v > 0.0; }

} // namespace

CCounter::CCounter(CZorvDoc* pDoc)
    : m_pDoc(pDoc)
{
}

CCounter::~CCounter() = default; // m_run joins a run still going

CounterSmoothing::CounterSmoothing()
{
    light.DesignLowPass(4.0, 0.12, FILTER_BESSEL);
    fluctuation.DesignLowPass(4.0, 0.12, FILTER_BESSEL);
}

CounterPhaseMeans CounterPhaseMeansOf(CounterSmoothing& s, const double* pLight, const double* pRadius, int nPoints)
{
    CounterPhaseMeans m;
    if (nPoints < 1)
        return m;
    // Feeding the first point 40 times settles both filters at its value, so their start-up
    // response does not distort the first means. The smoothing is never reset, so the PRP phase
    // primes on top of the state left by the ZA phase.
    for (int k = 0; k < kCounterPriming; ++k) {
        s.light.ProcessSample(pLight[0]);
        s.fluctuation.ProcessSample(pRadius[0] * pLight[0]);
    }
    double sumL = 0, sumQ = 0, sumQ2 = 0;
    for (int j = 0; j < nPoints; ++j) {
        double L = s.light.ProcessSample(pLight[j]);
        // The negated test also sends a NaN level to the floor of 204.8, so q = r / L never
        // divides by zero or by NaN.
        if (!(L >= kCounterLevelFloor))
            L = kCounterLevelFloor;
        const double r = s.fluctuation.ProcessSample(pRadius[j] * pLight[j]) / 1000.0;
        const double q = r / L;
        sumL += L;
        sumQ += q;
        sumQ2 += q * q;
    }
    // dFluct2, the mean of q squared, later gives the variance of q together with dFluct.
    m.dLevel = sumL / nPoints;
    m.dFluct = sumQ / nPoints;
    m.dFluct2 = sumQ2 / nPoints;
    return m;
}

ZaCheck CheckZa(int nWater, double dThreshold, const CounterPhaseMeans& za)
{
    // With water 1000 the limit is 800: a ZA level of 790 is opaque, and the contamination test is
    // never reached.
    if (nWater * 0.8 > za.dLevel)
        return ZaCheck::opaque;
    // With a threshold of 5, a ZA fluctuation of 0.006 scales to 6 and counts as contaminated.
    if (dThreshold < za.dFluct * 1000)
        return ZaCheck::contaminated;
    return ZaCheck::ok;
}

bool CounterValuesOf(int nCoef, const CounterPhaseMeans& za, const CounterPhaseMeans& prp, CounterValues& v)
{
    const double q = prp.dFluct;
    if (IsZeroResult(q))
        return false;
    // Removes the ZA's share of the fluctuation: with q 0.02 and a ZA fluctuation of 0.01, d =
    // 0.0004 - 0.857 x 0.0001, which is about 0.000314.
    const double d = q * q - kZaShare * za.dFluct * za.dFluct;
    // A PRP that fluctuates no more than the ZA's share of the cuvette has
    // no platelets to count.
    if (!IsPositiveResult(d))
        return false;
    // With a ZA level of 2000 and a PRP level of 1000, e = ln 2, about 0.693; a PRP brighter than
    // the ZA gives a negative e and so a negative concentration.
    const double e = std::log(za.dLevel / prp.dLevel);
    const double c = nCoef * e * e * kCounterScale / d;
    // No light lost, or a coefficient of 0 or below.
    if (!IsPositiveResult(c))
        return false;
    v.dExtinction = e;
    v.dDenominator = d;
    v.dConcentration = c;
    // The variance can come out a hair below zero from rounding.
    v.dStdDev = 100 * std::sqrt(std::max(0.0, prp.dFluct2 - q * q)) * (q / d);
    return true;
}

CounterBlock CounterBlockOf(int nZaSeconds, int nPrpSeconds, const CounterValues& v, bool bContaminated, bool bOpaque)
{
    CounterBlock b;
    // Each window ends at its phase's second and starts 30 seconds earlier: 50 and 150 give 20 to
    // 50 and 120 to 150.
    b.nZaFirst = nZaSeconds - kCounterWindowSeconds;
    b.nZaEnd = nZaSeconds;
    b.nPrpFirst = nPrpSeconds - kCounterWindowSeconds;
    b.nPrpEnd = nPrpSeconds;
    b.dConcentration = v.dConcentration;
    b.dExtinction = v.dExtinction;
    b.dStdDev = v.dStdDev;
    b.bContaminated = bContaminated;
    b.bOpaque = bOpaque;
    return b;
}

// The layout, listed once for both ways.
static void ExchangeCounterBlock(recordblock::Exchange& ex, CounterBlock& b)
{
    ex.Word(kWordZaFirst, b.nZaFirst);
    ex.Word(kWordZaEnd, b.nZaEnd);
    ex.Word(kWordPrpFirst, b.nPrpFirst);
    ex.Word(kWordPrpEnd, b.nPrpEnd);
    ex.Double(kByteConcentration, b.dConcentration);
    ex.Double(kByteExtinction, b.dExtinction);
    ex.Double(kByteStdDev, b.dStdDev);
    ex.Flag(kWordContaminated, b.bContaminated);
    ex.Flag(kWordOpaque, b.bOpaque);
}

void WriteCounterBlock(CListDataItem& item, const CounterBlock& b) { recordblock::StoreBlock(item, b, ExchangeCounterBlock); }

CounterBlock ReadCounterBlock(const CListDataItem& item) { return recordblock::LoadBlock(item, ExchangeCounterBlock); }

int LoadCounterCoef(CSettingsStore& store, CMeasurementEngine& engine, int nChannel)
{
    int nCoef = store.GetDeviceProfileInt(profile::CounterCoef, nChannel);
    // A 0 from the store means unset: the engine's default replaces it and is written back, so
    // later loads find it stored.
    if (nCoef == 0) {
        nCoef = engine.GetDefaultCounterCoef(nChannel);
        StoreCounterCoef(store, nChannel, nCoef);
    }
    return nCoef;
}

void StoreCounterCoef(CSettingsStore& store, int nChannel, int nCoef)
{
    store.WriteDeviceProfileInt(profile::CounterCoef, nChannel, nCoef);
}

} // namespace zorv
