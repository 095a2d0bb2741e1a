/*
 * Provides a debug dialog with a fixed layout. OnSetChannel chooses a channel, which OnSend uses
 * to send a led_start code and DebugLines uses to report the last button press. A timer runs only
 * while the dialog is shown and repaints it every kTimerMs, so paintEvent keeps redrawing the
 * lines below kLinesTop with fresh engine values.
 */
#include "channels/debugdlg.h"

#include "instrument/measurementengine.h"
#include "res/texts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QHideEvent>
#include <QShowEvent>
#include <QTimer>

#include <cstdint>

namespace zorv {
namespace {

// A signed whole number as the field holds it; anything else reads as 0.
int FieldInt(const QLineEdit* pEdit)
{
    // For example, " 2 " reads 2, "-1" reads -1 and "x" or an empty field reads 0.
    bool ok = false;
    const int v = pEdit->text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString Line(int nTextId, int n)
{
    // The loaded text is a printf format taking one int; it is converted to UTF-8 for asprintf.
    return QString::asprintf(LoadText(nTextId).toUtf8().constData(), n);
}

} // namespace

// A null engine means the global g_engine.
CDebugDlg::CDebugDlg(QWidget* pParent, CMeasurementEngine* pEngine)
    : QDialog(pParent)
    , m_engine(pEngine ? *pEngine : g_engine)
    , m_pTimer(new QTimer(this))
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadText(IDD));

    // Fixed places: the drawn lines take the area from y = 80 down.
    auto place = [this](QWidget* w, int x, int y, int cx, int cy) {
        // Widgets created without a parent get the dialog as parent, which then owns and deletes
        // them.
        w->setParent(this);
        w->setGeometry(x, y, cx, cy);
    };
    m_pChannel = new QLineEdit;
    m_pChannel->setObjectName(QString::number(IDC_CHANNEL));
    m_pCode = new QLineEdit;
    m_pCode->setObjectName(QString::number(IDC_CODE));
    auto* setChannel = new QPushButton(QStringLiteral("OK"));
    setChannel->setObjectName(QString::number(IDC_SET_CHANNEL));
    setChannel->setDefault(true);
    auto* send = new QPushButton(LoadText(IDS_SEND));
    send->setObjectName(QString::number(IDC_SEND));
    auto* cancel = new QPushButton(LoadText(IDS_DEBUG_CANCEL));
    cancel->setObjectName(QStringLiteral("IDCANCEL"));

    place(new QLabel(LoadText(IDS_CUVETTE)), 8, 10, 130, 24);
    place(m_pChannel, 140, 10, 60, 24);
    place(setChannel, 210, 10, 80, 24);
    place(new QLabel(LoadText(IDS_SEND_LED_START)), 8, 42, 130, 24);
    place(m_pCode, 140, 42, 60, 24);
    place(send, 210, 42, 80, 24);
    place(cancel, 210, 100, 80, 24);
    // The fixed size leaves room below y = 80 only for the drawn lines.
    setFixedSize(300, 134);

    connect(setChannel, &QPushButton::clicked, this, &CDebugDlg::OnSetChannel);
    connect(send, &QPushButton::clicked, this, &CDebugDlg::OnSend);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_pTimer->setInterval(kTimerMs);
    connect(m_pTimer, &QTimer::timeout, this, &CDebugDlg::OnTimer);
}

void CDebugDlg::showEvent(QShowEvent* event)
{
    // The timer runs only while the dialog is visible; hideEvent stops it.
    m_pTimer->start();
    QDialog::showEvent(event);
}

void CDebugDlg::hideEvent(QHideEvent* event)
{
    m_pTimer->stop();
    QDialog::hideEvent(event);
}

void CDebugDlg::OnSetChannel()
{
    const int ch = FieldInt(m_pChannel);
    // An out-of-range number, such as -2 or CHANNEL_COUNT, clears the choice and so also the drawn
    // lines.
    m_nChannel = (ch >= 0 && ch < CHANNEL_COUNT) ? ch : -1;
    update();
}

void CDebugDlg::OnSend()
{
    if (m_nChannel < 0)
        return;
    // The cast keeps the low 8 bits; for example, 257 sends 1 and -1 sends 255.
    m_engine.SendLedStart(m_nChannel, static_cast<uint8_t>(FieldInt(m_pCode)));
}

void CDebugDlg::OnTimer() { update(); }

QStringList CDebugDlg::DebugLines() const
{
    if (m_nChannel < 0)
        return {};
    // Each format gets one int: the channel number, then the engine's last button value for that
    // channel.
    return {Line(IDS_CUVETTE_LINE, m_nChannel), Line(IDS_BUTTON_LINE, m_engine.GetButton(m_nChannel))};
}

void CDebugDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    const QStringList lines = DebugLines();
    if (lines.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm(font());
    // Successive lines are spaced by font height plus leading.
    const int lineHeight = fm.height() + fm.leading();
    int y = kLinesTop;
    for (const QString& line : lines) {
        // drawText positions text by its baseline, so the ascent is added to put the text's top at
        // y.
        painter.drawText(0, y + fm.ascent(), line);
        y += lineHeight;
    }
}

} // namespace zorv
