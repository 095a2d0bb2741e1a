/*
 * Ask enters a Request into the shared pending map under a fresh id, posts a queued call to the
 * object's thread and blocks on the request's future. That call hands start an Answer bound to the
 * id and keeps the cancel function it returns. Answer or Close removes the entry and sets the
 * promise. Shared is held by the object, by each queued call and by each Answer, so answers
 * arriving after the object is gone still find a valid, closed map.
 */
#include "lib/uithreadcall.h"

#include <QThread>

#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <vector>

namespace zorv {

namespace {

// One waiting worker: its promise is set once, with nCancelled when Close sets it; cancel is what
// start returned.
struct Request {
    std::promise<int> promise;
    int nCancelled = 0;
    std::function<void()> cancel;
};

} // namespace

struct CUiThreadCall::Shared {
    std::mutex mutex;
    bool bClosed = false;
    // Ids start at 1, so the id 0 of a default Answer is never a key.
    uint64_t nNext = 1;
    std::map<uint64_t, std::shared_ptr<Request>> pending;

    // Removes the request from the open ones; null when it was answered already.
    std::shared_ptr<Request> Take(uint64_t nId)
    {
        // Finding and erasing under one lock lets only the first of Answer and Close set the
        // promise; a second set_value would throw.
        std::lock_guard<std::mutex> lock(mutex);
        auto it = pending.find(nId);
        if (it == pending.end())
            return nullptr;
        std::shared_ptr<Request> r = it->second;
        pending.erase(it);
        return r;
    }
};

void CUiThreadCall::Answer::operator()(int nResult) const
{
    if (!m_pShared)
        return;
    if (std::shared_ptr<Request> r = m_pShared->Take(m_nId))
        r->promise.set_value(nResult);
}

bool CUiThreadCall::Answer::IsPending() const
{
    if (!m_pShared)
        return false;
    std::lock_guard<std::mutex> lock(m_pShared->mutex);
    return m_pShared->pending.count(m_nId) != 0;
}

CUiThreadCall::CUiThreadCall(QObject* parent)
    : QObject(parent), m_pShared(std::make_shared<Shared>())
{
}

CUiThreadCall::~CUiThreadCall() { Close(); }

int CUiThreadCall::Ask(Start start, int nCancelled)
{
    // Waiting here would block the very thread that must run the request.
    if (QThread::currentThread() == thread()) {
        std::fprintf(stderr, "A request of the user-interface thread to itself was refused.\n");
        return nCancelled;
    }
    const std::shared_ptr<Shared> shared = m_pShared;
    auto request = std::make_shared<Request>();
    request->nCancelled = nCancelled;
    std::future<int> answer = request->promise.get_future();
    uint64_t nId = 0;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        // Checked under the same lock as the insertion, so Close cannot drain the map between the
        // two and leave this worker waiting.
        if (shared->bClosed)
            return nCancelled;
        nId = shared->nNext++;
        shared->pending.emplace(nId, request);
    }
    QMetaObject::invokeMethod(
        this,
        [shared, nId, start = std::move(start)] {
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                if (!shared->pending.count(nId))
                    return; // answered as cancelled before it could start
            }
            Answer a;
            a.m_pShared = shared;
            a.m_nId = nId;
            // Called without the lock, because start may answer at once and the answer locks the
            // mutex.
            std::function<void()> cancel = start(a);
            std::lock_guard<std::mutex> lock(shared->mutex);
            auto it = shared->pending.find(nId);
            if (it != shared->pending.end())
                it->second->cancel = std::move(cancel);
        },
        Qt::QueuedConnection);
    // Blocks until Answer or Close sets the promise.
    return answer.get();
}

void CUiThreadCall::Close()
{
    std::vector<std::shared_ptr<Request>> open;
    {
        std::lock_guard<std::mutex> lock(m_pShared->mutex);
        m_pShared->bClosed = true;
        for (auto& [nId, r] : m_pShared->pending)
            open.push_back(r);
        m_pShared->pending.clear();
    }
    for (const auto& r : open)
        r->promise.set_value(r->nCancelled);
    // Their dialogs end as cancelled; their answers now find nothing to answer.
    for (const auto& r : open) {
        if (!r->cancel)
            continue;
        // On the user-interface thread the cancel runs at once; from any other thread it is posted
        // there.
        if (QThread::currentThread() == thread())
            r->cancel();
        else
            QMetaObject::invokeMethod(this, r->cancel, Qt::QueuedConnection);
    }
}

bool CUiThreadCall::IsClosed() const
{
    std::lock_guard<std::mutex> lock(m_pShared->mutex);
    return m_pShared->bClosed;
}

} // namespace zorv
