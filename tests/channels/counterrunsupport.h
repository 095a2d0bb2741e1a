#pragma once
// Helpers of the counter-run tests: the test answers what the run shows
// through the bridge (boxes, waits, the results and the comment) and moves
// the clock while a wait is up; the device's stirrer commands; the records
// read back from the file.
#include "channels/commentdlg.h"
#include "channels/counterresultsdlg.h"
#include "channels/waitdlg.h"
#include "instrument/measurementengine.h"
#include "records/archive.h"
#include "records/listviewitems.h"
#include "tests/channels/channelwindowtestsupport.h"
#include "tests/support/siminstrument.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zorv::test {

constexpr int kCounterStepMs = 200;
inline const QString kInsertZa = QStringLiteral("Insert cuvette with stirrer and 0.3ml ZA");
inline const QString kTestingZa = QStringLiteral("Testing ZA...");
inline const QString kOpaque = QStringLiteral("ZA is opaque. Continue?");
inline const QString kContaminated = QStringLiteral("ZA is contaminated. Continue?");
inline const QString kAddPrp = QStringLiteral("Add 0.05ml PRP");
inline const QString kCalculating = QStringLiteral("Calculating concentration");
inline const QString kDataError = QStringLiteral("Data Error");
inline const QString kResults = QStringLiteral("results");
inline const QString kComment = QStringLiteral("comment");

struct Light {
    int level;
    int fluctuation;
};

// How the test answers: where it cancels (a box's or wait's text, kResults or
// kComment), where it stops answering and leaves the dialog open, the light
// of each phase, what happens as PRP goes in.
struct CounterAnswers {
    QString cancelAt{};
    Light za{45000, 40};
    Light prp{30000, 300};
    bool bUnplugWithPrp = false;
    QString comment = QStringLiteral("Donor 12");
    QString leaveOpenAt{};
};

// The stirrer and speed commands of the device log, in order.
inline std::vector<std::string> StirrerCommands(const std::vector<std::vector<uint8_t>>& written)
{
    return CommandWordsWithout(written, "led ");
}

// Answers the run's dialogs, children of the bridge's window, and moves the
// clock in steps while a wait is up; the worker's steps between its dialogs
// take no time, so its windows end where the waits end.
class CounterDriver {
public:
    CounterDriver(LockstepClock& clock, CMeasurementEngine& e, SimInstrument& sim, const QString& path,
                  QWidget& window)
        : m_clock(clock), m_e(e), m_sim(sim), m_path(path), m_window(window)
    {
    }

    void Step() { m_clock.Step(kCounterStepMs, [this] { return m_e.GetReadingThreadCount(); }); }

    // Until bRunning() no longer holds (or the dialog to leave open is up):
    // at most 400 seconds of the clock and ten of real time. Returns what was
    // shown, in order.
    std::vector<QString> Drive(const CounterAnswers& a, const std::function<bool()>& bRunning)
    {
        std::vector<QString> shown;
        const int64_t nEndMs = m_clock.NowMs() + 400000;
        const QDeadlineTimer deadline(10000);
        bool bLeftOpen = false;
        while (bRunning() && !bLeftOpen && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            for (QDialog* d : m_window.findChildren<QDialog*>()) {
                if (d->isVisible() && !Answered(d))
                    bLeftOpen = !Answer(d, a, shown) || bLeftOpen;
            }
            bool bWaiting = false;
            for (CWaitDlg* w : m_window.findChildren<CWaitDlg*>()) {
                if (w->isVisible()) {
                    w->OnTimer();
                    bWaiting = true;
                }
            }
            if (bWaiting && m_clock.NowMs() < nEndMs)
                Step();
            else
                std::this_thread::yield();
        }
        return shown;
    }

    QString m_strConcentration; // as the results dialog showed them
    QString m_strExtinction;

private:
    // A dialog that is gone leaves its address to the next one.
    bool Answered(QDialog* d) const
    {
        return std::any_of(m_answered.begin(), m_answered.end(), [d](const QPointer<QDialog>& p) { return p == d; });
    }
    // False when the dialog is left open.
    bool Answer(QDialog* d, const CounterAnswers& a, std::vector<QString>& shown)
    {
        const auto cancel = [&](const QString& what) { return a.cancelAt == what; };
        QString what;
        if (auto* box = qobject_cast<QMessageBox*>(d))
            what = box->text();
        else if (auto* wait = qobject_cast<CWaitDlg*>(d))
            what = wait->GetText();
        else if (qobject_cast<CCounterResultsDlg*>(d))
            what = kResults;
        else if (qobject_cast<CCommentDlg*>(d))
            what = kComment;
        else
            return true;
        m_answered.push_back(d);
        shown.push_back(what);
        EXPECT_EQ(d->windowModality(), Qt::WindowModal) << what.toStdString();
        if (what == a.leaveOpenAt)
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(d)) {
            EXPECT_EQ(box->windowTitle(), "1 channel");
            if (what == kAddPrp && !cancel(kAddPrp)) {
                if (a.bUnplugWithPrp)
                    m_sim.Unplug(m_path);
                else
                    m_sim.SetLight(m_path, 0, a.prp.level, a.prp.fluctuation);
            }
            box->button(cancel(what) ? QMessageBox::Cancel : QMessageBox::Ok)->click();
        } else if (auto* wait = qobject_cast<CWaitDlg*>(d)) {
            EXPECT_EQ(wait->windowTitle(), "1 channel");
            if (cancel(what))
                wait->findChild<QPushButton*>("IDCANCEL")->click();
        } else if (auto* results = qobject_cast<CCounterResultsDlg*>(d)) {
            m_strConcentration = results->m_strConcentration;
            m_strExtinction = results->m_strExtinction;
            cancel(what) ? results->reject() : results->accept();
        } else if (auto* comment = qobject_cast<CCommentDlg*>(d)) {
            comment->findChild<QLineEdit*>("1004")->setText(a.comment);
            cancel(what) ? comment->reject() : comment->accept();
        }
        return true;
    }

    LockstepClock& m_clock;
    CMeasurementEngine& m_e;
    SimInstrument& m_sim;
    const QString& m_path; // the device, plugged after the driver is made
    QWidget& m_window;
    std::vector<QPointer<QDialog>> m_answered;
};

} // namespace zorv::test
