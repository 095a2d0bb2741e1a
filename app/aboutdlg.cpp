/*
 * Builds the about box: a gradient picture painted once at construction, with the version and the
 * attached instrument's model, serial number and firmware drawn over it in white. The instrument
 * data comes from a replaceable source function, by default the measurement engine's status row 0.
 * A one-second timer polls that source again and repaints only when the data or the one-second
 * mark has changed. AboutLines turns the data into positioned texts, so paintEvent and
 * CurrentLines always agree. A click, Return or Enter closes the box.
 */
#include "app/aboutdlg.h"

#include "instrument/measurementengine.h"
#include "res/texts.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

namespace zorv {
namespace {

// Major, minor and build parts, filled in this order into the version text's three integer
// placeholders.
constexpr int kVersion[3] = {4, 0, 1256};
constexpr int kLeft = 30;
constexpr int kTop = 80;
constexpr int kPictureWidth = 364;
constexpr int kPictureHeight = 470;

} // namespace

// Only the three listed codes have names; any other code, 0 included, gives an empty string, so
// the model line then shows its text with the placeholder replaced by nothing.
QString ModelName(int nModel)
{
    switch (nModel) {
    case 220: return LoadText(IDS_MODEL_TX300);
    case 230: return LoadText(IDS_MODEL_TX310);
    case 232: return LoadText(IDS_MODEL_TX310_2);
    default: return QString();
    }
}

std::vector<CAboutLine> AboutLines(const CAboutInstrument& info, bool bSecondPassed, const QSize& client, int h)
{
    std::vector<CAboutLine> lines;
    // The version line sits one line height above the bottom edge: with a 470-pixel client and h =
    // 16 it is drawn with its top at y = 454.
    lines.push_back({QString::asprintf(LoadText(IDS_VERSION).toUtf8().constData(), kVersion[0], kVersion[1],
                                       kVersion[2]),
                     client.height() - h, false, QRect()});
    // A serial number of 0 means nothing was reported, so the model, serial and firmware lines all
    // wait for it; the not-found line appears only once bSecondPassed is set.
    if (info.nSerial != 0) {
        CAboutLine model;
        model.text = LoadText(IDS_MODEL).replace(QLatin1String("%s"), ModelName(info.nModel));
        model.y = kTop;
        model.bWrap = true;
        // The model name may be long, so it wraps inside a box three lines high from (30, 80) to
        // the right edge; the serial line starts just below that box at kTop + 3h, and the
        // firmware line one line further down.
        model.wrapRect = QRect(QPoint(kLeft, kTop), QPoint(client.width() - 1, kTop + 3 * h - 1));
        lines.push_back(model);
        lines.push_back({QString::asprintf(LoadText(IDS_SERIAL).toUtf8().constData(), info.nSerial),
                         kTop + 3 * h, false, QRect()});
        // Firmware 0.0 is taken as not reported, and its line is left out.
        if (info.nFirmwareMajor != 0 || info.nFirmwareMinor != 0)
            lines.push_back({QString::asprintf(LoadText(IDS_FIRMWARE).toUtf8().constData(), info.nFirmwareMajor,
                                               info.nFirmwareMinor),
                             kTop + 4 * h, false, QRect()});
    } else if (bSecondPassed) {
        lines.push_back({LoadText(IDS_ABOUT_DEVICE_NOT_FOUND), kTop, false, QRect()});
    }
    return lines;
}

CAboutInstrument CAboutDlg::ReadEngineStatus()
{
    // Read only: the engine's status bytes belong to the reading threads and
    // to everyone else who reads them.
    CAboutInstrument info;
    info.nSerial = g_engine.GetSerialNumber(0);
    info.nModel = g_engine.GetModel(0);
    g_engine.GetFirmwareVersion(0, &info.nFirmwareMajor, &info.nFirmwareMinor);
    return info;
}

CAboutDlg::CAboutDlg(QWidget* parent, Source source)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_source(std::move(source))
{
    // Calling an empty std::function throws, so a missing source falls back to the engine reader.
    if (!m_source)
        m_source = &CAboutDlg::ReadEngineStatus;
    // The dialog takes the picture's size, so AboutLines works with a 364 x 470 client area.
    m_picture = Picture();
    setFixedSize(m_picture.size());
    // Read once before the first paint, so the box does not start blank when data is already
    // there; the one-second count starts from this moment.
    m_info = m_source();
    m_timeStart = QDateTime::currentSecsSinceEpoch();
    m_timer.start(1000, this);
}

int CAboutDlg::LineHeight() const
{
    const QFontMetrics fm(font());
    // Line pitch including leading; AboutLines spaces its rows by this value.
    return fm.height() + fm.leading();
}

std::vector<CAboutLine> CAboutDlg::CurrentLines() const
{
    return AboutLines(m_info, m_bSecondPassed, size(), LineHeight());
}

void CAboutDlg::timerEvent(QTimerEvent* event)
{
    // Timers other than m_timer belong to the base class.
    if (event->timerId() != m_timer.timerId()) {
        QDialog::timerEvent(event);
        return;
    }
    const CAboutInstrument info = m_source();
    // Whole-second difference from construction; once it is true it stays true, so the flag
    // changes at most once.
    const bool bPassed = QDateTime::currentSecsSinceEpoch() - m_timeStart >= 1;
    // Repaint only when something shown could change, so the per-second poll causes no drawing
    // while the data is steady.
    if (bPassed != m_bSecondPassed || info.nSerial != m_info.nSerial || info.nModel != m_info.nModel ||
        info.nFirmwareMajor != m_info.nFirmwareMajor || info.nFirmwareMinor != m_info.nFirmwareMinor) {
        m_info = info;
        m_bSecondPassed = bPassed;
        update();
    }
}

void CAboutDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rect(), m_picture);
    p.setPen(Qt::white);
    p.setFont(font());
    const QFontMetrics fm(font());
    // The lines are rebuilt from the stored data on each paint; y is the top of a line, so the
    // baseline is y plus the ascent.
    for (const CAboutLine& line : CurrentLines()) {
        if (line.bWrap)
            p.drawText(line.wrapRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, line.text);
        else
            p.drawText(kLeft, line.y + fm.ascent(), line.text);
    }
}

// The frameless box has no buttons; a click anywhere accepts it.
void CAboutDlg::mousePressEvent(QMouseEvent*) { accept(); }

void CAboutDlg::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter accept; every other key, Escape included, goes to QDialog's own handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QImage CAboutDlg::Picture()
{
    // Drawn anew on each call; the constructor keeps one copy of the result.
    QImage img(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, kPictureHeight);
    bg.setColorAt(0.0, QColor(0x12, 0x2a, 0x4a));
    bg.setColorAt(1.0, QColor(0x06, 0x10, 0x1e));
    p.fillRect(img.rect(), bg);

    // Title above, the logo below the texts of the instrument.
    QFont title = p.font();
    title.setPixelSize(56);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xe8, 0xf0, 0xf8));
    p.drawText(QRect(30, 190, 300, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("zorv"));
    p.setPen(QPen(QColor(0x60, 0xd0, 0x80), 2));
    p.drawLine(30, 265, 334, 265);

    // A cuvette with a rising aggregation curve through it.
    const QRectF cuvette(250, 290, 54, 130);
    p.setPen(QPen(QColor(0xc8, 0xd8, 0xe8), 3));
    p.setBrush(QColor(0xf0, 0xc0, 0x60, 90));
    p.drawRoundedRect(cuvette, 8, 8);
    QPainterPath curve;
    curve.moveTo(40, 410);
    curve.cubicTo(200, 410, 230, 320, 334, 305);
    p.setPen(QPen(QColor(0x60, 0xd0, 0x80), 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    return img;
}

} // namespace zorv
