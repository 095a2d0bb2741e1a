/*
 * Runs the shape-factor procedure on channel 1 and provides the arithmetic and record layout
 * behind it. Start hands Run to a CProcedureRun worker. Run loads the water calibration, stirs and
 * waits, copies the stirred window, switches the stirrer off and waits, then copies the still
 * window. Both windows go through one ShapeSmoothing filter, so its state carries from the first
 * phase into the second. The two means and the water level become the shape factor and extinction,
 * which the user may save with a comment as a type-3 record whose parameter block
 * ExchangeShapeBlock lays out for both writing and reading.
 */
#include "channels/shapeevaluator.h"

#include "channels/commentdlg.h"
#include "channels/guibridge.h"
#include "channels/proceduretexts.h"
#include "channels/recordblock.h"
#include "instrument/measurementengine.h"
#include "lib/prompt.h"
#include "records/listdataitem.h"
#include "records/settingsstore.h"
#include "res/texts.h"

#include <algorithm>
#include <cmath>

namespace zorv {
namespace {

// Word indices and byte offsets in the parameter block as recordblock::Exchange takes them: five
// 32-bit words, then two doubles at bytes 24 and 32.
enum : int {
    kWordOnFirst = 0,
    kWordOnLast = 1,
    kWordOffFirst = 2,
    kWordOffLast = 3,
    kWordStirrerOff = 4,
    kByteShapeFactor = 24,
    kByteExtinction = 32,
};

// 80 / 4 = 20, the window length in seconds that ShapeBlockOf subtracts from a phase's end second.
constexpr int kShapeWindowSeconds = kShapeWindowPoints / 4;

} // namespace

CShapeEvaluator::CShapeEvaluator(CZorvDoc* pDoc)
    : m_pDoc(pDoc)
{
}

CShapeEvaluator::~CShapeEvaluator() = default; // m_run joins a run still going

bool CShapeEvaluator::Start(CChannelClaim claim, const ProcedureRunServices& services)
{
    // A second Start during a run returns false before m_services is overwritten, since the
    // running worker reads it.
    if (IsRunning())
        return false;
    m_services = services;
    return m_run.Start(std::move(claim), [this] { Run(); });
}

int CShapeEvaluator::Run()
{
    constexpr int ch = kProcedureChannel;
    CProcedureSteps steps(m_services, m_run,
                          LoadText(IDS_SHAPE_CAPTION).replace(QLatin1String("%d"), QLatin1String("1")));
    if (!steps.HasBridge())
        return 0;
    CMeasurementEngine& engine = steps.Engine();
    CSettingsStore& settings = steps.Store();
    auto box = [&](int nTextId, unsigned type) { return steps.Box(LoadText(nTextId), type); };

    // One filter for both phases: the still window continues from the state the stirred window
    // left.
    ShapeSmoothing smoothing;
    // The calibration as it stands now: a new one, or one that expired, counts.
    if (!settings.LoadWaterCalibration(ch)) {
        box(IDS_MUST_CALIBRATE, MB_OK);
        return 0;
    }
    m_dWater = settings.GetWaterValue(ch);
    const double dWater = m_dWater;

    // While the stirrer still runs, Restore undoes the run's settings; once it has been switched
    // off, SpeedBack is used instead.
    auto error = [&](bool bStirring) {
        box(IDS_SHAPE_ERROR, MB_OK);
        if (bStirring)
            steps.Restore();
        else
            steps.SpeedBack();
        return 0;
    };
    steps.StartStirrer(kShapeStirringRpm);

    // Cancel at the question or during the stirred wait ends the run without the error box.
    if (box(IDS_SHAPE_INSERT_PRP, MB_OKCANCEL) != IDOK || !steps.Wait(IDS_SHAPE_STIRRER_ON, kShapeStirredSeconds)) {
        steps.Restore();
        return 0;
    }
    // The start stays where it is: the windows count from the last reset.
    PhaseWindow on, off;
    if (!CopyPhaseWindow(engine, ch, kShapeWindowPoints, on))
        return error(true);
    const double dOn = ShapePhaseMeanOf(smoothing, on);

    // Integer division gives the whole second at which the stirrer was switched off, stored in the
    // record's block.
    const int nStirrerOffSecond = engine.GetPointCount(ch) / POINTS_PER_SECOND;
    engine.StirrerOff(ch);
    if (!steps.Wait(IDS_SHAPE_STIRRER_OFF, kShapeStillSeconds)) {
        steps.SpeedBack();
        return 0;
    }
    // Fewer points than before: the channel was reset in between.
    if (!CopyPhaseWindow(engine, ch, kShapeWindowPoints, off) || PhaseCountFell(on, off))
        return error(false);
    const double dOff = ShapePhaseMeanOf(smoothing, off);
    ShapeValues v;
    // False here means the means and water level give no valid logarithms, and the user sees the
    // shape error box.
    if (!ShapeValuesOf(dOn, dOff, dWater, v))
        return error(false);

    m_run.Beep(MB_ICONASTERISK);
    // Cancel at the result question discards the result; nothing is saved.
    if (steps.Box(ShapeResultMessage(v), MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
        steps.SpeedBack();
        return 0;
    }
    QString comment;
    // The comment stays empty unless the comment dialog is accepted.
    steps.Dialog([](QWidget* pParent) -> QDialog* { return new CCommentDlg(pParent); },
                 [&comment](QDialog* pDialog, int nResult) {
                     if (nResult == QDialog::Accepted)
                         comment = static_cast<CCommentDlg*>(pDialog)->m_strComment;
                 });

    CListDataItem item;
    item.m_nType = RECORD_SHAPE;
    item.m_strName = LoadText(IDS_RECORD_NAME);
    item.m_strComment = comment;
    item.m_nFrequency = POINTS_PER_SECOND;
    // The stored curves cover the points up to the end of the still window.
    TakeChannelCurves(engine, ch, off.nSeconds * POINTS_PER_SECOND, item);
    WriteShapeBlock(item, ShapeBlockOf(on.nSeconds, off.nSeconds, nStirrerOffSecond, v));
    FinishProcedureRecord(item, settings, ch);
    // Without a document nothing is committed. The callbacks stamp the instrument into the record
    // and reset the channel's data.
    if (m_pDoc)
        m_run.CommitRecord(
            *m_pDoc, std::move(item), [this](CListDataItem& rec) { m_services.StampInstrument(rec); },
            [&engine] { engine.ResetChannelData(ch); });
    steps.SpeedBack();
    return 0;
}

ShapeSmoothing::ShapeSmoothing() { level.DesignLowPass(1.0, 0.12, FILTER_BESSEL); }

double ShapePhaseMeanOf(ShapeSmoothing& s, const double* pLight, int nPoints)
{
    if (nPoints < 1)
        return 0.0;
    // Feeding the window's first value 40 times pulls the filter toward this window's level before
    // any output is averaged.
    for (int k = 0; k < kShapePriming; ++k)
        s.level.ProcessSample(pLight[0]);
    double sum = 0;
    for (int j = 0; j < nPoints; ++j) {
        double y = s.level.ProcessSample(pLight[j]);
        // The negated test also catches NaN, so every averaged value is at least 10 and each mean
        // of a non-empty window is positive.
        if (!(y >= kShapeLevelFloor))
            y = kShapeLevelFloor;
        sum += y;
    }
    // An empty window gives 0, which ShapeValuesOf rejects.
    return sum / nPoints;
}

bool ShapeValuesOf(double dOn, double dOff, double dWater, ShapeValues& v)
{
    if (!std::isfinite(dOn) || !std::isfinite(dOff) || !std::isfinite(dWater))
        return false;
    // These cases would make a logarithm undefined or divide by log(1) = 0. Example: water 1000,
    // still 500, stirred 600 gives extinction ln 2 = 0.693 and factor ln(500/600) / ln(0.5) × 100
    // = 26.3.
    if (dOff == 0 || dWater == 0 || dOn == 0 || dOff * dWater < 0 || dOff == dWater)
        return false;
    v.dExtinction = std::log(dWater / dOff);
    v.dShapeFactor = std::log(dOff / dOn) / std::log(dOff / dWater) * 100;
    return true;
}

QString ShapeResultMessage(const ShapeValues& v)
{
    // The loaded text is used as a printf format that takes the factor first, then the extinction,
    // both as doubles.
    return QString::asprintf(LoadText(IDS_SHAPE_RESULT).toUtf8().constData(), v.dShapeFactor, v.dExtinction);
}

ShapeBlock ShapeBlockOf(int nOnSeconds, int nOffSeconds, int nStirrerOffSecond, const ShapeValues& v)
{
    ShapeBlock b;
    // For a window ending at second 50 this gives 30 and 49.
    b.nOnFirst = nOnSeconds - kShapeWindowSeconds;
    b.nOnLast = nOnSeconds - 1;
    b.nOffFirst = nOffSeconds - kShapeWindowSeconds;
    b.nOffLast = nOffSeconds - 1;
    b.nStirrerOff = nStirrerOffSecond;
    b.dShapeFactor = v.dShapeFactor;
    b.dExtinction = v.dExtinction;
    return b;
}

// The layout, listed once for both ways.
static void ExchangeShapeBlock(recordblock::Exchange& ex, ShapeBlock& b)
{
    // One function serves both StoreBlock and LoadBlock, so reading uses exactly the offsets that
    // writing used.
    ex.Word(kWordOnFirst, b.nOnFirst);
    ex.Word(kWordOnLast, b.nOnLast);
    ex.Word(kWordOffFirst, b.nOffFirst);
    ex.Word(kWordOffLast, b.nOffLast);
    ex.Word(kWordStirrerOff, b.nStirrerOff);
    ex.Double(kByteShapeFactor, b.dShapeFactor);
    ex.Double(kByteExtinction, b.dExtinction);
}

void WriteShapeBlock(CListDataItem& item, const ShapeBlock& b) { recordblock::StoreBlock(item, b, ExchangeShapeBlock); }

ShapeBlock ReadShapeBlock(const CListDataItem& item) { return recordblock::LoadBlock(item, ExchangeShapeBlock); }

} // namespace zorv
