#pragma once
// Runs a request of a worker thread on the user-interface thread and lets the
// worker wait for its answer, without a nested event loop there: the request
// starts something (a dialog opened with open()) and is answered once, later,
// when that ends. When the program ends, every request still open is answered
// with its cancel value, so that no worker waits on a thread that is itself
// waiting for the worker.
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace zorv {

class CUiThreadCall : public QObject {
    Q_OBJECT
public:
    struct Shared;

    // The answer of one request, called on the user-interface thread. Only the
    // first call counts; calls after the program's end are ignored.
    class Answer {
    public:
        void operator()(int nResult) const;
        // Whether the worker still waits for this answer: a result gathered
        // from a dialog may only be handed over while it does.
        bool IsPending() const;

    private:
        friend class CUiThreadCall;
        std::shared_ptr<Shared> m_pShared;
        uint64_t m_nId = 0;
    };

    // Starts the request on the user-interface thread; returns what ends it
    // early at the program's end (closes its dialog), or an empty function.
    using Start = std::function<std::function<void()>(const Answer& answer)>;

    // The user-interface thread is the thread that makes the object.
    explicit CUiThreadCall(QObject* parent = nullptr);
    ~CUiThreadCall() override;

    // From a worker thread: starts the request on the user-interface thread
    // and waits for its answer. nCancelled when the program ends first or has
    // ended. The user-interface thread itself may not wait for itself: there
    // it answers nCancelled at once.
    int Ask(Start start, int nCancelled);

    // The program ends: pending requests are answered with their cancel
    // values, their dialogs closed, later requests answered at once. Called
    // on the user-interface thread before it waits for any worker.
    void Close();
    bool IsClosed() const;

private:
    std::shared_ptr<Shared> m_pShared;
};

} // namespace zorv
