/*
 * Shows a countdown: text over a progress bar that fills in m_nSeconds and ends the dialog when
 * time runs out or on Cancel. Both constructors build the same widgets. In the modal form, the
 * first showEvent starts the countdown. In the notifying form, Create reparents the dialog to its
 * owner, moves it and restarts the countdown, and DestroyWindow hides it for reuse. A 50 ms timer
 * drives OnTimer, which works from the clock. End stops counting, posts WaitDone in the notifying
 * form and closes with done().
 */
#include "channels/waitdlg.h"

#include "lib/clock.h"
#include "lib/prompt.h"
#include "res/texts.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace zorv {
CWaitDlg::CWaitDlg(QWidget* pParent, const QString& text, const QString& caption, int nSeconds)
    : QDialog(pParent), m_strText(text), m_strCaption(caption), m_nSeconds(nSeconds)
{
    Build();
}

CWaitDlg::CWaitDlg(const QString& text, const QString& caption, int nSeconds, int nCode, int x, int y)
    : QDialog(nullptr), m_strText(text), m_strCaption(caption), m_nSeconds(nSeconds), m_nCode(nCode),
      m_bNotifying(true), m_x(x), m_y(y)
{
    Build();
}

CWaitDlg::~CWaitDlg() = default;

void CWaitDlg::Build()
{
    // Object names are the numeric identifiers, such as "143", so widgets can be found by
    // identifier.
    setObjectName(QString::number(IDD));
    setWindowTitle(m_strCaption);
    m_pText = new QLabel(this);
    m_pText->setObjectName(QString::number(IDC_TEXT));
    m_pText->setWordWrap(true);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QString::number(IDC_PROGRESS));
    m_pProgress->setTextVisible(false);
    m_pCancel = new QPushButton(LoadText(IDS_CANCEL), this);
    m_pCancel->setObjectName(QStringLiteral("IDCANCEL"));
    // Enter must not end the wait behind its owner's back: only Cancel,
    // Escape and the close box do.
    m_pCancel->setAutoDefault(false);
    connect(m_pCancel, &QPushButton::clicked, this, &CWaitDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(m_pText, 1);
    layout->addWidget(m_pProgress);
    layout->addSpacing(8);
    layout->addWidget(m_pCancel, 0, Qt::AlignHCenter);
    // 187 x 89 dialog units of the 8-point dialog font.
    resize(281, 145);
}

void CWaitDlg::InitDialog()
{
    m_pText->setText(m_strText);
    // Elapsed time is measured from here, not by counting ticks.
    m_nStartMs = Clock().NowMs();
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_timer.start(TICK_MS, this);
    setWindowTitle(m_strCaption);
    m_bInitialised = true;
    m_bCounting = true;
}

void CWaitDlg::Create(QWidget* pOwner)
{
    m_pOwner = pOwner;
    // Qt::Dialog is kept so that the reparented widget stays a separate window.
    if (pOwner && parentWidget() != pOwner)
        setParent(pOwner, windowFlags() | Qt::Dialog);
    // Before the showing, so that the frame's corner goes there and the
    // dialog is not centred over its owner (a hint only: some window systems
    // place windows themselves).
    if (m_bNotifying)
        move(m_x, m_y);
    // Cleared so that the countdown restarts from 0 on this Create.
    m_bInitialised = false;
    // An already visible dialog gets no further showEvent, so it is initialised here directly.
    if (isVisible())
        InitDialog();
    else
        show();
}

void CWaitDlg::DestroyWindow()
{
    m_timer.stop();
    // With counting off, later ticks and reject do nothing, and no WaitDone is posted for a window
    // taken away this way.
    m_bCounting = false;
    m_bInitialised = false;
    hide();
}

void CWaitDlg::showEvent(QShowEvent* event)
{
    if (!m_bInitialised)
        InitDialog();
    QDialog::showEvent(event);
}

void CWaitDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        OnTimer();
    else
        QDialog::timerEvent(event);
}

void CWaitDlg::OnTimer()
{
    if (!m_bCounting)
        return;
    // Whole seconds: 2.4 s of a 5 s wait gives 2, shown as 40 %.
    const int64_t nElapsed = (Clock().NowMs() - m_nStartMs) / 1000;
    // A wait of 0 seconds ends on the first tick. The division below is reached only while
    // nElapsed < m_nSeconds, so m_nSeconds is positive there.
    if (nElapsed >= m_nSeconds) {
        End(IDOK);
        return;
    }
    m_pProgress->setValue(static_cast<int>(nElapsed * 100 / m_nSeconds));
}

void CWaitDlg::reject()
{
    // After the countdown ended, a repeated Escape or close neither ends it again nor posts a
    // second WaitDone.
    if (m_bCounting)
        End(IDCANCEL);
}

void CWaitDlg::End(int nResult)
{
    m_bCounting = false;
    m_timer.stop();
    if (m_bNotifying) {
        const int nCode = m_nCode;
        const int nDone = nResult == IDOK ? WAIT_ELAPSED : WAIT_CANCELLED;
        // Posted: the owner's handler takes the window away.
        QMetaObject::invokeMethod(this, [this, nCode, nDone] { emit WaitDone(nCode, nDone); },
                                  Qt::QueuedConnection);
    }
    // Hides the dialog and sets its result; exec() in the modal form returns nResult.
    done(nResult);
}

int CWaitDlg::GetProgress() const { return m_pProgress->value(); }

} // namespace zorv
