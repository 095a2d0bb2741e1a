// The platelet counter's run on channel 1: ZA alone for 50 seconds, then
// 150 seconds with PRP; the result is shown, commented and added to the open
// file as a counter record. Every box and wait goes through the GUI bridge;
// the record and the print list's row are added on the user-interface thread.
#include "channels/counter.h"

#include "channels/channelwindow.h"
#include "channels/commentdlg.h"
#include "channels/counterresultsdlg.h"
#include "channels/guibridge.h"
#include "channels/proceduretexts.h"
#include "instrument/measurementengine.h"
#include "lib/prompt.h"
#include "records/listdataitem.h"
#include "records/settingsstore.h"
#include "records/zorvdoc.h"
#include "res/texts.h"

namespace zorv {
namespace {

constexpr int kChannel = kProcedureChannel;

QString ContinueQuestion(int nTextId) { return LoadText(nTextId) + u' ' + LoadText(IDS_CONTINUE_QUESTION); }

} // namespace

bool CCounter::Start(CChannelClaim claim, const ProcedureRunServices& services)
{
    if (m_run.IsRunning())
        return false;
    m_services = services;
    return m_run.Start(std::move(claim), [this] { Run(); });
}

int CCounter::Run()
{
    CProcedureSteps steps(m_services, m_run, ChannelCaption(kChannel));
    CMeasurementEngine& engine = steps.Engine();
    CSettingsStore& store = steps.Store();
    CounterSmoothing smoothing; // one for the whole run

    if (!store.LoadWaterCalibration(kChannel)) {
        steps.Box(LoadText(IDS_MUST_CALIBRATE), MB_OK);
        return 0;
    }
    const int nWater = static_cast<int>(store.GetWaterValue(kChannel));
    steps.StartStirrer(kCounterStirringRpm);
    m_nCoef = LoadCounterCoef(store, engine, kChannel);

    if (steps.Box(LoadText(IDS_COUNTER_INSERT_ZA), MB_OKCANCEL) != IDOK) {
        steps.EndWithBeep();
        return 0;
    }

    // ZA alone.
    engine.ResetChannelData(kChannel);
    if (!steps.Wait(IDS_COUNTER_TESTING_ZA, kCounterZaSeconds)) {
        steps.Restore();
        return 0;
    }
    PhaseWindow zaWindow;
    if (!CopyPhaseWindow(engine, kChannel, kCounterWindowPoints, zaWindow)) {
        // Too few points: the instrument delivered no data.
        steps.Box(LoadText(IDS_DATA_ERROR), MB_OK);
        steps.EndWithBeep();
        return 0;
    }
    const CounterPhaseMeans za = CounterPhaseMeansOf(smoothing, zaWindow);

    bool bOpaque = false;
    bool bContaminated = false;
    switch (CheckZa(nWater, engine.GetZaThreshold(kChannel), za)) {
    case ZaCheck::opaque: bOpaque = true; break;
    case ZaCheck::contaminated: bContaminated = true; break;
    case ZaCheck::ok: break;
    }
    if (bOpaque || bContaminated) {
        const QString question = ContinueQuestion(bOpaque ? IDS_COUNTER_ZA_OPAQUE : IDS_COUNTER_ZA_CONTAMINATED);
        if (steps.Box(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
            steps.Restore();
            return 0;
        }
    }

    // With PRP, on the same curves.
    if (steps.Box(LoadText(IDS_COUNTER_ADD_PRP), MB_OKCANCEL) != IDOK) {
        steps.Restore();
        return 0;
    }
    if (!steps.Wait(IDS_COUNTER_CALCULATING, kCounterPrpSeconds)) {
        steps.Restore();
        return 0;
    }
    PhaseWindow prpWindow;
    CounterValues v;
    // Fewer points than at the ZA's end: the channel was reset in between
    // and the PRP's points are not those of this cuvette. A window reaching
    // into the ZA's: no data came during the wait.
    const bool bData = CopyPhaseWindow(engine, kChannel, kCounterWindowPoints, prpWindow) &&
                       !PhaseCountFell(zaWindow, prpWindow) && !PhaseWindowsOverlap(zaWindow, prpWindow);
    if (!bData || !CounterValuesOf(m_nCoef, za, CounterPhaseMeansOf(smoothing, prpWindow), v)) {
        steps.Box(LoadText(IDS_DATA_ERROR), MB_OK);
        steps.EndWithBeep();
        return 0;
    }

    const int nResult = steps.Dialog([v](QWidget* pParent) -> QDialog* {
        return new CCounterResultsDlg(pParent, v.dConcentration, v.dExtinction, v.dStdDev);
    });
    if (nResult != QDialog::Accepted) {
        steps.EndWithBeep();
        return 0;
    }
    // Its answer does not matter: after Cancel the comment stays empty.
    QString comment;
    steps.Dialog([](QWidget* pParent) -> QDialog* { return new CCommentDlg(pParent); },
                 [&comment](QDialog* pDialog, int) { comment = static_cast<CCommentDlg*>(pDialog)->m_strComment; });

    CListDataItem item;
    item.m_nType = RECORD_COUNTER;
    item.m_strName = QStringLiteral("=Счетчик");
    item.m_strComment = comment;
    item.m_nFrequency = 4;
    TakeChannelCurves(engine, kChannel, prpWindow.nSeconds * 4, item);
    FinishProcedureRecord(item, store, kChannel);
    WriteCounterBlock(item, CounterBlockOf(zaWindow.nSeconds, prpWindow.nSeconds, v, bContaminated, bOpaque));

    if (m_pDoc) {
        const CounterResult result{comment, v.dConcentration, v.dExtinction, v.dStdDev};
        m_run.CommitRecord(
            *m_pDoc, std::move(item),
            [this, &result](CListDataItem& rec) {
                m_services.StampInstrument(rec);
                m_arrResults.push_back(result);
            },
            [&engine] { engine.ResetChannelData(kChannel); });
    }
    steps.EndWithBeep();
    return 0;
}

} // namespace zorv
