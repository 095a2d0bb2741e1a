#pragma once
// One copy of the program per user: a lock file in the user's runtime folder
// marks the running copy, and a local socket beside it answers a starting copy
// that asks whether it is there, then raises its window on request and opens
// the document that the starting copy was given.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace zorv {

// Fixed names of the program; the question a starting copy sends carries the
// same GUID that the running copy's answer must repeat.
extern const char* const kInstanceLockName;   // "ZORV-" + GUID
extern const char* const kAreYouMeMessage;    // "UWM_ARE_YOU_ME-{" + GUID + "}"

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit CSingleInstance(QObject* parent = nullptr);
    ~CSingleInstance() override;

    // Tests give each case names of its own; empty restores the program's.
    void SetNames(const QString& lockName, const QString& serverName);
    QString LockFilePath() const;
    QString ServerPath() const;

    // True when this copy is the first: it then holds the lock for its whole
    // life. False when another copy holds it. When the lock cannot be made at
    // all (no runtime folder), the copy counts as the first.
    bool TryBecomeFirst();
    bool IsFirst() const { return m_bFirst; }

    // First copy: takes questions of starting copies from now on; the
    // responder (the main frame) gives the answer, and without one there is
    // none, so the starting copy ends without bringing anything forward.
    bool Listen();
    void SetResponder(std::function<QByteArray()> responder) { m_fnResponder = std::move(responder); }

    // Later copy: asks the running copy within nTimeoutMs; when it answers with
    // the message itself, asks it to come to the front and to open the
    // document (a full path; none when empty), and returns true. Blocking;
    // needs no event loop.
    bool HandOverToRunningCopy(int nTimeoutMs = 200, const QString& strDocument = QString()) const;

    // The answer of the running copy to the question (the frame's answer).
    static QByteArray AreYouMeAnswer();

signals:
    // A starting copy asked the running one to come to the front.
    void activateRequested();
    // ... and to open this document (a full path), after activateRequested.
    void openRequested(const QString& path);

private:
    void OnNewConnection();

    QString m_strLockName;
    QString m_strServerName;
    std::unique_ptr<QLockFile> m_pLock;
    QLocalServer m_server;
    std::function<QByteArray()> m_fnResponder;
    bool m_bFirst = false;
};

} // namespace zorv
