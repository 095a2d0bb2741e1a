/*
 * Draws the window's rows as a grid: a header line, then one line per row in that row's colour,
 * each of the four texts right-aligned in its own column. Callers change the rows with AddRow or
 * ClearRows and then call ShowNoActivate, which sizes the window from ClientSizeFor and asks for a
 * repaint. paintEvent measures the same font the same way, so the window width and the column
 * edges agree.
 */
#include "view/additionalinfownd.h"

#include "res/texts.h"

#include <QFontMetrics>
#include <QPainter>

namespace zorv {
namespace {

// A maximum with its time as minutes and unpadded seconds: 65 s is (1:5).
QString WithTime(double v, int nSeconds)
{
    return QString::asprintf("%.3f (%d:%d)", v, nSeconds / 60, nSeconds % 60);
}

} // namespace

CAdditionalInfoWnd::CAdditionalInfoWnd(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("AdditionalInfoWnd"));
    setWindowTitle(LoadText(IDS_ADDITIONAL_INFO));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(100, 100, 300, 100);
}

QStringList CAdditionalInfoWnd::HeaderTexts()
{
    return {LoadText(IDS_VALUE), LoadText(IDS_MAX_VALUE), LoadText(IDS_SLOPE), LoadText(IDS_MAX_SLOPE)};
}

QStringList CAdditionalInfoWnd::RowTexts(const InfoRow& row)
{
    return {QString::asprintf("%.3f", row.dValue), WithTime(row.dMax, row.nMaxTime),
            QString::asprintf("%.3f", row.dSlope), WithTime(row.dMaxSlope, row.nMaxSlopeTime)};
}

QSize CAdditionalInfoWnd::ClientSizeFor(int nRows) const
{
    const QFontMetrics fm(font());
    const int c = fm.averageCharWidth();
    // The extra 10 pixels lie past the last column's right edge. With an average character width
    // of 7, the width is 7 x 17 x 4 + 10 = 486. With 3 rows and a line spacing of 15, the height
    // is (3 + 1) x 15 = 60.
    return {c * kColumnChars * kColumns + 10, (nRows + 1) * fm.lineSpacing()};
}

void CAdditionalInfoWnd::ShowNoActivate()
{
    const QSize size = ClientSizeFor(int(m_arrRows.size()));
    // The window is resized only when the needed size changed, for example when the row count or
    // the font changed.
    if (this->size() != size)
        resize(size);
    if (isHidden())
        show();
    // A repaint is asked for even when the size stayed the same, because the rows' values may have
    // changed while their count did not.
    update();
}

void CAdditionalInfoWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // With no rows the window stays blank, without even the header.
    if (m_arrRows.empty())
        return;
    const QFontMetrics fm(font());
    const int H = fm.lineSpacing(), c = fm.averageCharWidth();
    // Each column's texts end at c x 17 x k.
    auto line = [&](int y, const QStringList& texts, const QColor& colour) {
        p.setPen(colour);
        for (int k = 0; k < texts.size(); ++k) {
            // With c = 7 the right edges are 119, 238, 357 and 476. Each rectangle starts at x =
            // 0, so a text wider than its column runs left into the columns before it.
            const int right = c * kColumnChars * (k + 1);
            p.drawText(QRect(0, y, right, H), Qt::AlignRight | Qt::AlignTop, texts[k]);
        }
    };
    // The header is at y = 0. Row i is at (i + 1) x H, which matches the nRows + 1 lines in
    // ClientSizeFor.
    line(0, HeaderTexts(), palette().color(QPalette::WindowText));
    for (size_t i = 0; i < m_arrRows.size(); ++i)
        line(int(i + 1) * H, RowTexts(m_arrRows[i]), m_arrRows[i].color);
}

} // namespace zorv
