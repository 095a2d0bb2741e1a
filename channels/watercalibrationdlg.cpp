/*
 * Measures a channel's water level and keeps one open calibration dialog per channel. The dialog
 * steps from ready through measuring to done. Start records the engine's point count, and each 50
 * ms tick checks, under the channel lock, whether the averaged points have all arrived.
 * CWaterCalibrationDialogs holds a guarded pointer per channel 0 to 3 and opens dialogs
 * window-modally. When a dialog finishes, it passes the result and level to the caller's callback
 * and deletes the dialog later. Discard and the destructor delete dialogs without any callback.
 */
#include "channels/watercalibrationdlg.h"

#include "channels/channelwindow.h"
#include "dialogs/dialogbuttons.h"
#include "instrument/measurementengine.h"
#include "lib/prompt.h"
#include "records/settingsstore.h"
#include "res/texts.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <mutex>

namespace zorv {
CWaterCalibrationDlg::CWaterCalibrationDlg(QWidget* pParent, int nChannel, CMeasurementEngine* pEngine)
    : QDialog(pParent), m_nChannel(nChannel), m_engine(pEngine ? *pEngine : g_engine)
{
    setObjectName(QString::number(IDD));
    m_pText = new QLabel(LoadText(IDS_WATER_PROMPT), this);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QString::number(IDC_PROGRESS));
    m_pProgress->setTextVisible(false);
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    const OkCancelButtons buttons = MakeOkCancelButtons(this, QStringLiteral("OK"));
    m_pOk = buttons.pOk;
    m_pCancel = buttons.pCancel;
    connect(m_pOk, &QPushButton::clicked, this, &CWaterCalibrationDlg::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &CWaterCalibrationDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(m_pText, 1);
    layout->addWidget(m_pProgress);
    layout->addSpacing(6);
    layout->addLayout(buttons.pRow);

    // Initialisation: title, the button's text, the timer.
    setWindowTitle(ChannelCaption(nChannel));
    m_pOk->setText(LoadText(IDS_START));
    // The timer runs from construction; ticks do nothing until Start moves the state to measuring.
    m_timer.start(TICK_MS, this);
}

void CWaterCalibrationDlg::OnOK()
{
    switch (m_nState) {
    case STATE_READY:
        m_nState = STATE_MEASURING;
        m_nStartPoint = m_engine.GetPointCount(m_nChannel);
        // Disabled so that the button cannot be pressed during measuring; Enter falls through to
        // the ignored default case.
        m_pOk->setEnabled(false);
        break;
    case STATE_DONE:
        done(IDOK);
        break;
    default:
        break;
    }
}

void CWaterCalibrationDlg::reject()
{
    // Ends the dialog with IDCANCEL in any state, including during a measurement; no level is
    // kept.
    m_timer.stop();
    done(IDCANCEL);
}

void CWaterCalibrationDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        OnTimer();
    else
        QDialog::timerEvent(event);
}

void CWaterCalibrationDlg::OnTimer()
{
    if (m_nState != STATE_MEASURING)
        return;
    // The count and the points under one hold of the channel lock, so that a
    // reset in between cannot mix two runs.
    std::lock_guard<std::recursive_mutex> lock(m_engine.ChannelLock(m_nChannel));
    const int n = m_engine.GetPointCount(m_nChannel);
    // A reset or the 24-hour wrap took the count below the start: the
    // measurement starts again from there, else it would never end.
    if (n < m_nStartPoint)
        m_nStartPoint = n;
    // The level stays 0 until a complete average exists.
    m_dLevel = 0.0;
    // The comparison is strict: starting at 1000, the test first passes at 1089 points, and points
    // 1056 to 1087 are averaged.
    if (n - m_nStartPoint - kSkippedPoints > kAveragedPoints) {
        double dSum = 0.0;
        for (int i = m_nStartPoint + kSkippedPoints; i < m_nStartPoint + kMeasuredPoints; ++i)
            dSum += m_engine.GetLightLevel(m_nChannel, i);
        m_dLevel = dSum / static_cast<double>(kAveragedPoints);
        m_nState = STATE_DONE;
        m_pOk->setText(LoadText(IDS_FINISH));
        m_pOk->setEnabled(true);
        m_pProgress->setValue(100);
        return;
    }
    // Reached only with at most 88 points since the start, so the bar stays within 100: 44 points
    // show 50.
    m_pProgress->setValue((n - m_nStartPoint) * 100 / kMeasuredPoints);
}

int CWaterCalibrationDlg::GetProgress() const { return m_pProgress->value(); }

CWaterCalibrationDialogs::CWaterCalibrationDialogs(CMeasurementEngine& engine, QObject* parent)
    : QObject(parent), m_engine(engine)
{
}

CWaterCalibrationDialogs::~CWaterCalibrationDialogs()
{
    for (int ch = 0; ch < 4; ++ch)
        Discard(ch);
}

CWaterCalibrationDlg* CWaterCalibrationDialogs::GetDialog(int nChannel) const
{
    // Channels outside 0 to 3 give null.
    return nChannel >= 0 && nChannel < 4 ? m_pDialog[nChannel].data() : nullptr;
}

void CWaterCalibrationDialogs::Open(int ch, QWidget* pParent, Finished finished)
{
    if (ch < 0 || ch >= 4)
        return;
    // Without a parent given, the dialog is made modal to m_pWindow.
    auto* pDlg = new CWaterCalibrationDlg(pParent ? pParent : m_pWindow.data(), ch, &m_engine);
    m_pDialog[ch] = pDlg;
    connect(pDlg, &QDialog::finished, this, [this, ch, finished](int nResult) {
        const QPointer<CWaterCalibrationDlg> pDlg = m_pDialog[ch];
        // Cleared before the callback, so GetDialog returns null for this channel while the
        // callback runs.
        m_pDialog[ch] = nullptr;
        if (finished)
            finished(pDlg ? nResult : IDCANCEL, pDlg ? pDlg->m_dLevel : 0.0);
        if (pDlg)
            pDlg->deleteLater();
    });
    // open() returns at once, with no nested event loop; the result arrives through finished.
    pDlg->open();
}

void CWaterCalibrationDialogs::Discard(int ch)
{
    CWaterCalibrationDlg* pDlg = GetDialog(ch);
    if (!pDlg)
        return;
    // Disconnected first, so deleting the dialog runs no finished handler and no callback.
    disconnect(pDlg, nullptr, this, nullptr);
    m_pDialog[ch] = nullptr;
    delete pDlg;
}

} // namespace zorv
