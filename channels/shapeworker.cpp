#include "channels/shapeworker.h"

#include "lib/uithreadcall.h"

#include <QApplication>

namespace zorv {
namespace {

std::atomic<int> g_nInformationBeeps{0};

} // namespace

bool RunOnUiThread(CUiThreadCall& call, std::function<void()> fn)
{
    const int nDone = call.Ask(
        [fn = std::move(fn)](const CUiThreadCall::Answer& answer) -> std::function<void()> {
            fn();
            answer(1);
            return {};
        },
        0);
    return nDone == 1;
}

void InformationBeep()
{
    ++g_nInformationBeeps;
    QApplication::beep();
}

int InformationBeepCount() { return g_nInformationBeeps.load(); }

CWorkerThread::CWorkerThread() : m_pContext(std::make_unique<QObject>()) {}

CWorkerThread::~CWorkerThread() { Join(); }

bool CWorkerThread::Start(CChannelClaim claim, std::function<void()> fn)
{
    if (m_bRunning)
        return false;
    Join(); // one that ended, its end not handled yet
    m_claim = std::move(claim);
    m_bRunning = true;
    QObject* pContext = m_pContext.get();
    const uint64_t nGeneration = ++m_nGeneration;
    m_thread = std::thread([this, pContext, nGeneration, fn = std::move(fn)] {
        fn();
        // Dropped with the context when this object goes first; its
        // destructor joins then. A later run is not this end's to join.
        QMetaObject::invokeMethod(
            pContext,
            [this, nGeneration] {
                if (nGeneration == m_nGeneration)
                    Join();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void CWorkerThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
    m_claim.Release();
    m_bRunning = false;
}

} // namespace zorv
