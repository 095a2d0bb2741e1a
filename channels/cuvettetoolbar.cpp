/*
 * Builds a channel window's tool strip from fixed-geometry child controls and paints its raised
 * background. Create makes every control; before it runs the pointers are null, and SetButtonText
 * and ShowStatusTexts do nothing. The engine pointer is only passed on to the two indicators.
 * ShowStatusTexts copies the pane's texts into the controls and repaints the indicators.
 */
#include "channels/cuvettetoolbar.h"

#include "channels/cuvettesignalwnd.h"
#include "channels/indicatorstatic.h"
#include "res/texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace zorv {
namespace {

// A control's place by its edges, right and bottom exclusive.
QRect Edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// The label is owned by pParent and aligned to the top-left corner of rc.
QLabel* MakeLabel(QWidget* pParent, int nTextId, const QRect& rc)
{
    auto* label = new QLabel(LoadText(nTextId), pParent);
    label->setGeometry(rc);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// The engine pointer may be null; it is forwarded unchanged to the indicators.
CCuvetteToolBar::CCuvetteToolBar(QWidget* pParent, CMeasurementEngine* pEngine)
    : QWidget(pParent)
    , m_pEngine(pEngine)
{
}

bool CCuvetteToolBar::Create(int nChannel, int nID)
{
    setObjectName(QString::number(nID));
    setWindowTitle(QStringLiteral("CuvetteToolBar"));

    m_pButton = new QPushButton(LoadText(IDS_CALIBRATION), this);
    m_pButton->setObjectName(QString::number(IDC_BUTTON));
    // Edges(11, 20, 100, 42) is x 11, y 20, 89 wide and 22 high.
    m_pButton->setGeometry(Edges(11, 20, 100, 42));
    m_pButton->setAutoDefault(false);
    // A click is re-emitted as the ButtonPressed signal.
    connect(m_pButton, &QPushButton::clicked, this, &CCuvetteToolBar::ButtonPressed);

    m_pTime = new QLineEdit(this);
    m_pTime->setObjectName(QString::number(IDC_MEASURING_TIME));
    m_pTime->setGeometry(Edges(110, 20, 180, 42));
    MakeLabel(this, IDS_MEASURING_TIME, Edges(110, 0, 230, 20));

    // Both indicators watch this channel through the same engine.
    m_pTemperature = new CIndicatorStatic(nChannel, CIndicatorStatic::KIND_TEMPERATURE, this, m_pEngine);
    m_pTemperature->setObjectName(QString::number(IDC_TEMPERATURE));
    m_pTemperature->setGeometry(Edges(240, 20, 275, 42));
    m_pTemperature->SetDisabled(false);
    MakeLabel(this, IDS_TEMPERATURE, Edges(240, 0, 330, 20));

    m_pStirring = new CIndicatorStatic(nChannel, CIndicatorStatic::KIND_STIRRING, this, m_pEngine);
    m_pStirring->setObjectName(QString::number(IDC_STIRRING));
    m_pStirring->setGeometry(Edges(340, 20, 410, 42));
    m_pStirring->SetDisabled(false);
    // Only the stirring label is kept, because its text changes with the stirrer state.
    m_pStirringLabel = MakeLabel(this, IDS_STIRRING_OFF, Edges(340, 0, 530, 20));
    show();
    return true;
}

void CCuvetteToolBar::SetButtonText(const QString& text)
{
    if (m_pButton)
        m_pButton->setText(text);
}

void CCuvetteToolBar::ShowStatusTexts(const SignalStatusTexts& texts)
{
    // All controls are created together in Create, so one null check covers them all.
    if (!m_pButton)
        return;
    m_pTime->setText(texts.strMeasuringTime);
    m_pTemperature->setText(texts.strTemperature);
    m_pStirring->setText(texts.strStirring);
    m_pStirringLabel->setText(texts.strStirringLabel);
    // Their colours follow the channel's state even when the texts stay.
    m_pTemperature->update();
    m_pStirring->update();
}

void CCuvetteToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect rc = rect();
    // The Button colour fills the strip before the frame lines go over it.
    p.fillRect(rc, pal.color(QPalette::Button));
    // A raised frame: light on the top and left, shadow on the bottom and right.
    p.setPen(pal.color(QPalette::Light));
    // QRect right() and bottom() are the last pixels inside, so the frame stays within the widget.
    p.drawLine(rc.left(), rc.top(), rc.right(), rc.top());
    p.drawLine(rc.left(), rc.top(), rc.left(), rc.bottom());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(rc.left(), rc.bottom(), rc.right(), rc.bottom());
    p.drawLine(rc.right(), rc.top(), rc.right(), rc.bottom());
}

} // namespace zorv
