/*
 * Runs a procedure body on a worker thread that is always joined, and lets the worker call into
 * the user-interface thread and wait for the answer. The worker queues a Call in the Shared block,
 * posts DrainCalls through m_context, and sleeps on the condition variable until the call is
 * marked done. Join drains the same queue while it waits, so a worker blocked in such a call can
 * still finish before the join. Start gives each run a new Shared held by shared_ptr, so a worker
 * and its posted calls keep their own block. The free functions fill procedure records and restore
 * the stirrer.
 */
#include "channels/procedurerun.h"

#include "channels/guibridge.h"
#include "channels/recordappend.h"
#include "instrument/measurementengine.h"
#include "lib/clock.h"
#include "lib/uilanguage.h"
#include "records/listdataitem.h"
#include "records/settingsstore.h"
#include "res/texts.h"

#include <QApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace zorv {
namespace {

std::atomic<int> g_nBeeps{0};

// The runs of the program; touched on the user-interface thread only.
std::vector<CProcedureRun*>& Runs()
{
    static std::vector<CProcedureRun*> runs;
    return runs;
}

// Without an application object, every thread counts as the user-interface thread, so calls run in
// place.
bool OnUiThread() { return !qApp || QThread::currentThread() == qApp->thread(); }

} // namespace

struct CProcedureRun::Shared {
    struct Call {
        std::function<void()> fn;
        bool bDone = false;
    };
    std::mutex mx;
    std::condition_variable cv;
    std::deque<Call*> calls;
    bool bFinished = false;
    CChannelClaim claim;

    // Runs the calls handed over so far, on the user-interface thread.
    void Drain()
    {
        // mx is released around fn, because fn may run a dialog's event loop. That loop can
        // deliver another posted DrainCalls, which takes the next call from the queue.
        for (;;) {
            Call* c = nullptr;
            {
                std::lock_guard<std::mutex> lock(mx);
                if (calls.empty())
                    return;
                c = calls.front();
                calls.pop_front();
            }
            c->fn();
            {
                std::lock_guard<std::mutex> lock(mx);
                // bDone is set under mx so the worker's wait predicate sees it. notify_all wakes
                // both that worker and a Join waiting on the same variable.
                c->bDone = true;
            }
            cv.notify_all();
        }
    }
};

CProcedureRun::CProcedureRun()
    : m_p(std::make_shared<Shared>())
{
    Runs().push_back(this);
}

CProcedureRun::~CProcedureRun()
{
    // Closing the bridge first cancels the dialog the worker may be waiting on; otherwise the join
    // below could wait forever.
    if (IsRunning()) {
        if (CGuiBridge* pBridge = GuiBridge())
            pBridge->Close();
        Join();
    }
    auto& runs = Runs();
    runs.erase(std::remove(runs.begin(), runs.end(), this), runs.end());
}

bool CProcedureRun::Start(CChannelClaim claim, std::function<void()> body)
{
    if (!claim.Held() || IsRunning())
        return false; // the claim goes with the argument
    // Every run gets a new block, so the calls or finish flag of a previous run never mix with
    // this one's.
    m_p = std::make_shared<Shared>();
    m_p->claim = std::move(claim);
    // The generation tags this run's end message. If run 3 was joined early and its queued
    // EndedByItself arrives after run 4 has started, 3 differs from 4 and the message does
    // nothing.
    const uint64_t nGeneration = ++m_nGeneration;
    // The worker speaks the language the program chose at its start.
    const bool bRussian = IsTextLanguageRussian();
    m_thread = std::thread([this, shared = m_p, nGeneration, bRussian, body = std::move(body)] {
        if (bRussian)
            SetUILanguage(LANG_RUSSIAN, SUBLANG_NEUTRAL);
        else
            SetUILanguage(LANG_ENGLISH, SUBLANG_ENGLISH_US);
        body();
        {
            std::lock_guard<std::mutex> lock(shared->mx);
            // bFinished is set under mx so that Join's wait predicate can stop once the queue is
            // also empty.
            shared->bFinished = true;
        }
        shared->cv.notify_all();
        // The run object outlives the thread: it joins it before it goes.
        QMetaObject::invokeMethod(&m_context, [this, nGeneration] { EndedByItself(nGeneration); },
                                  Qt::QueuedConnection);
    });
    return true;
}

void CProcedureRun::DrainCalls()
{
    const std::shared_ptr<Shared> shared = m_p;
    // The outer value is saved and restored, so a nested drain leaves the flag set until the
    // outermost call returns, and Join stays a no-op throughout.
    const bool bOuter = m_bInUiCall;
    m_bInUiCall = true;
    shared->Drain();
    m_bInUiCall = bOuter;
}

bool CProcedureRun::IsRunning() const { return m_thread.joinable(); }

void CProcedureRun::EndedByItself(uint64_t nGeneration)
{
    // A later run may have started since; it is not this end's to join.
    if (nGeneration == m_nGeneration)
        Join();
}

void CProcedureRun::Join()
{
    // Inside one of the worker's own calls (a box it shows) the worker cannot
    // end: its run is joined once that call has returned.
    if (!m_thread.joinable() || m_bInUiCall)
        return;
    const std::shared_ptr<Shared> shared = m_p;
    for (;;) {
        std::unique_lock<std::mutex> lock(shared->mx);
        // Queued calls are drained before the finish is accepted, because a worker blocked in
        // RunOnUiThread can never set bFinished.
        shared->cv.wait(lock, [&] { return !shared->calls.empty() || shared->bFinished; });
        if (shared->calls.empty())
            break;
        lock.unlock();
        DrainCalls();
    }
    m_thread.join();
    // The claim is released only after the join, so the channel stays claimed for the worker's
    // whole life.
    shared->claim.Release();
}

void CProcedureRun::RunOnUiThread(const std::function<void()>& fn)
{
    // On the user-interface thread, queueing would make that thread wait for itself, so fn runs in
    // place.
    if (OnUiThread()) {
        fn();
        return;
    }
    const std::shared_ptr<Shared> shared = m_p;
    // The Call lives on the worker's stack; it is used only until Drain marks it done, and this
    // function waits for exactly that.
    Shared::Call call{fn};
    {
        std::lock_guard<std::mutex> lock(shared->mx);
        shared->calls.push_back(&call);
    }
    shared->cv.notify_all(); // a Join that waits runs it
    // The posted drain serves the case where no Join is waiting; the user-interface thread's event
    // loop runs it.
    QMetaObject::invokeMethod(
        &m_context,
        [this] { DrainCalls(); },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(shared->mx);
    shared->cv.wait(lock, [&] { return call.bDone; });
}

void CProcedureRun::Beep(unsigned type)
{
    RunOnUiThread([type] { MessageBeep(type); });
}

int CProcedureRun::CommitRecord(CZorvDoc& doc, CListDataItem&& item,
                                const std::function<void(CListDataItem&)>& fnBefore,
                                const std::function<void()>& fnUnderLock)
{
    int nMessage = 0;
    // The references to item and nMessage stay valid because RunOnUiThread returns only after this
    // lambda has run.
    RunOnUiThread([&] {
        if (fnBefore)
            fnBefore(item);
        nMessage = AddAndAppendRecord(doc, item, fnUnderLock);
    });
    return nMessage;
}

void EndProcedureRuns()
{
    // The registry is copied, so the loop below still works if the registry changes while a Join
    // runs calls.
    const std::vector<CProcedureRun*> runs = Runs();
    const bool bAnyRunning = std::any_of(runs.begin(), runs.end(), [](CProcedureRun* r) { return r->IsRunning(); });
    // With no run going, the bridge stays open.
    if (!bAnyRunning)
        return;
    if (CGuiBridge* pBridge = GuiBridge())
        pBridge->Close();
    for (CProcedureRun* r : runs)
        r->Join();
}

void MessageBeep(unsigned type)
{
    (void)type; // every type sounds the one beep the desktop offers
    ++g_nBeeps;
    QApplication::beep();
}

int MessageBeepCount() { return g_nBeeps.load(); }

void TakeChannelCurves(CMeasurementEngine& e, int ch, int nMaxPoints, CListDataItem& item)
{
    std::lock_guard<std::recursive_mutex> lock(e.ChannelLock(ch));
    // The count is clamped to the range from 0 to the point count. For example, nMaxPoints 500
    // with 320 points copies 320, and a negative limit copies none.
    const int n = std::max(0, std::min(nMaxPoints, e.GetPointCount(ch)));
    item.SetCurves(ch, e, &CMeasurementEngine::GetMeanLevel, e.GetMeanLevelMax(ch), e.GetMeanLevelMin(ch),
                   &CMeasurementEngine::GetLightLevel, e.GetLightLevelMax(ch), e.GetLightLevelMin(ch),
                   &CMeasurementEngine::GetMeanRadius, e.GetMeanRadiusMax(ch), e.GetMeanRadiusMin(ch), n);
}

void StampProcedureRecord(CListDataItem& item, CSettingsStore& store, int nChannel)
{
    const QDateTime now = Clock().CurrentDateTime();
    item.m_strDate = RecordDateText(now);
    RecordTime& t = item.m_timeRecord;
    t.hour = static_cast<uint8_t>(now.time().hour());
    t.minute = static_cast<uint8_t>(now.time().minute());
    t.second = static_cast<uint8_t>(now.time().second());
    t.day = static_cast<uint8_t>(now.date().day());
    t.month = static_cast<uint8_t>(now.date().month());
    t.year = static_cast<uint32_t>(now.date().year());
    int32_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Only a calibration time the store reports is copied; otherwise m_timeCalibration keeps what
    // it held.
    if (store.GetWaterCalibrationDate(nChannel, year, month, day, hour, minute, second))
        item.m_timeCalibration = {hour, minute, second, day, month, static_cast<uint32_t>(year)};
    item.m_nChannel = nChannel;
}

void FinishProcedureRecord(CListDataItem& item, CSettingsStore& store, int nChannel)
{
    StampProcedureRecord(item, store, nChannel);
    // The check levels are taken from point 0 only when the record has curves.
    if (item.m_nPoints > 0) {
        item.m_dCheckLightLevel = item.m_pLightLevel[0];
        item.m_dCheckMeanRadius = item.m_pMeanRadius[0];
    }
    item.m_dWaterLevel = store.GetWaterValue(nChannel);
    item.m_bCalibrated = 0;
    item.m_nCheckPoint = 0;
}

void ProcedureRunServices::StampInstrument(CListDataItem& item) const
{
    // Missing callbacks stamp 0.
    item.m_nModel = fnModel ? fnModel() : 0;
    item.m_nSerialNumber = fnSerial ? fnSerial() : 0;
}

CProcedureSteps::CProcedureSteps(const ProcedureRunServices& s, CProcedureRun& run, QString caption)
    : m_engine(s.pEngine ? *s.pEngine : g_engine)
    , m_store(s.pSettings ? *s.pSettings : g_settings)
    , m_pBridge(s.pBridge ? s.pBridge : GuiBridge())
    , m_run(run)
    , m_strCaption(std::move(caption))
    , m_nPreviousRpm(profile::RPM.nDefault)
{
}

int CProcedureSteps::Box(const QString& text, unsigned type)
{
    // Without a bridge, the box answers at once as an unanswered box of its type would.
    return m_pBridge ? m_pBridge->MessageBox(text, m_strCaption, type) : CGuiBridge::UnansweredBox(type);
}

bool CProcedureSteps::Wait(int nTextId, int nSeconds)
{
    // A missing bridge counts as a cancelled wait.
    return m_pBridge && m_pBridge->Wait(LoadText(nTextId), m_strCaption, nSeconds) == IDOK;
}

int CProcedureSteps::Dialog(std::function<QDialog*(QWidget*)> make, std::function<void(QDialog*, int)> onFinished)
{
    return m_pBridge ? m_pBridge->RunDialog(std::move(make), std::move(onFinished)) : QDialog::Rejected;
}

void CProcedureSteps::StartStirrer(int nRpm)
{
    // The speed to restore is noted before the new speed is sent, so it is the speed from before
    // the procedure.
    m_nPreviousRpm = RestorableStirringSpeed(m_engine, m_store, kProcedureChannel);
    m_engine.SetStirringSpeed(kProcedureChannel, nRpm);
    m_engine.StirrerOn(kProcedureChannel);
}

void CProcedureSteps::SpeedBack() { m_engine.SetStirringSpeed(kProcedureChannel, m_nPreviousRpm); }

void CProcedureSteps::Restore()
{
    SpeedBack();
    m_engine.StirrerOff(kProcedureChannel);
}

void CProcedureSteps::EndWithBeep()
{
    // The beep runs on the user-interface thread and is waited for before the speed and stirrer
    // are restored.
    m_run.Beep(0);
    Restore();
}

int RestorableStirringSpeed(CMeasurementEngine& engine, CSettingsStore& store, int nChannel)
{
    // The engine's speed times 100 is taken as rpm. A stored value below 100 also falls to the
    // default, because for example 50 / 100 is 0.
    int nRpm = engine.GetStirringSpeed(nChannel) * 100;
    if (nRpm <= 0)
        nRpm = store.GetDeviceProfileInt(profile::RPM, nChannel);
    if (nRpm / 100 <= 0)
        nRpm = profile::RPM.nDefault;
    return nRpm;
}

} // namespace zorv
