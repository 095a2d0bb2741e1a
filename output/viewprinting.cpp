/*
 * Lays out a print job page by page on an IPrintPage. OnPrint draws the header and then hands the
 * page to one layout, chosen by the print source and the settings. Render calls OnPrint until the
 * layout sets m_bPrintDone. Every record layout takes display indexes from m_printQueue, and an
 * entry leaves the queue only once PlaceBlock has written it, so whatever does not fit starts the
 * next page. Page 1 refills the queue and resets the numbering, which makes each Render a complete
 * job. RenderPrintJob binds the job to a QPainter on a paged device.
 */
#include "output/viewprinting.h"

#include "output/printfont.h"
#include "records/listdataitem.h"
#include "res/texts.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zorv {
namespace {

// The right edge of a graph box keeps room for the time axis's last label.
const QString kMinutesLabel = QStringLiteral("000мин");

// Fills a loaded text with printf-style arguments. The text goes through UTF-8 because asprintf
// takes a C format, so string arguments must be passed as UTF-8 C strings too.
QString Format(int nTextId, auto... args) { return QString::asprintf(LoadText(nTextId).toUtf8().constData(), args...); }

// A text with one "%.Nf": a value that is no number (no factor could be
// read off the line) prints as the dialog shows it.
QString ValueLine(int nTextId, double v)
{
    // Only finite values are formatted. NaN or an infinity falls through to the dash replacement
    // below.
    if (std::isfinite(v))
        return Format(nTextId, v);
    static const QRegularExpression conversion(QStringLiteral("%\\.[0-9]+f"));
    // Every "%.Nf" conversion in the text is replaced, whatever N is. "%.3f" and "%.1f" both
    // become a dash.
    return LoadText(nTextId).replace(conversion, QStringLiteral("\u2014"));
}

// A box from its edges, the right and bottom ones outside it.
QRect Box(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// "%i'%i''" parts of a point: whole seconds from the points per second.
void MinutesSeconds(int nPoint, int nPointsPerSecond, int& minutes, int& seconds)
{
    // Whole seconds, truncated, with the rate held at 1 or more so that 0 does not divide. For
    // example, point 730 at 4 points per second gives 182 s, which is 3 minutes and 2 seconds.
    const int total = nPoint / std::max(1, nPointsPerSecond);
    minutes = total / 60;
    seconds = total % 60;
}

QString MaximaLine(int nTextId, const CurveMaxima& c, int nPointsPerSecond)
{
    // Zero-initialised so the outputs hold a value even before MinutesSeconds writes them.
    int m1 = 0, s1 = 0, m2 = 0, s2 = 0;
    MinutesSeconds(c.nMaxPoint, nPointsPerSecond, m1, s1);
    MinutesSeconds(c.nMaxSlopePoint, nPointsPerSecond, m2, s2);
    // The argument order must match the text's conversions: maximum, its time, scaled slope, its
    // time. The slope is divided by dScale and then multiplied by the points per second, so slope
    // 0.5 with scale 1 at 4 points per second prints 2.0.
    return Format(nTextId, c.dMax, m1, s1, c.dMaxSlope / c.dScale * nPointsPerSecond, m2, s2);
}

} // namespace

QString ExpandMacros(const QString& text, const std::function<bool(QChar macro, QString& value)>& value)
{
    QString out;
    out.reserve(text.size());
    // Single left-to-right pass, so replacement text is appended and never rescanned.
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString v;
        // A trailing "&" or an "&" the function rejects is copied as is, and the next character is
        // then handled on its own turn. For example, "p&P" with P mapped to "3" becomes "p3".
        if (text[i] == QLatin1Char('&') && i + 1 < text.size() && value(text[i + 1], v)) {
            out += v;
            // Skips the macro letter that was just consumed.
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Page measures in device dots for one OnPrint call. y is the running write position that layouts
// move down as they print.
struct CViewPrinting::Geometry {
    QRect rect;
    double dDotsPerMmX = 1;
    double dDotsPerMmY = 1;
    int nLineHeight = 1;
    int x0 = 0;
    int y0 = 0;
    int nPenWidth = 1;
    int y = 0;
    double dBottomMargin = 0; // dots
    int nRightLimit = 0;      // the right margin's edge: no text goes past it
    // Edges past the page, as the page's right and bottom are counted.
    int Right() const { return rect.x() + rect.width(); }
    int Bottom() const { return rect.y() + rect.height(); }
    // Last y that text may reach before the bottom margin; PlaceBlock clips there.
    int BottomLimit() const { return static_cast<int>(Bottom() - dBottomMargin); }
    // For example, page bottom 3000, margin 150 and y 2700: a height of 150 fits, because 3000 ≥
    // 2700 + 150 + 150, and a height of 151 does not.
    bool Fits(int nHeight) const { return Bottom() >= y + nHeight + dBottomMargin; }
};

CViewPrinting::CViewPrinting(const PrintSettings& settings, ViewPrintState state, ViewPrintSource source)
    : m_settings(settings)
    , m_state(std::move(state))
    , m_source(std::move(source))
{
    // Only the copy held here is clamped; the caller's settings are left unchanged.
    m_settings.Clamp();
}

QString CViewPrinting::ExpandHeader(const QString& header, int nPage, const QString& path)
{
    return ExpandMacros(header, [&](QChar c, QString& v) {
        if (c == QLatin1Char('P'))
            v = QString::number(nPage);
        else if (c == QLatin1Char('F'))
            v = path;
        else
            return false;
        // Only P and F are handled; any other "&x" stays in the header.
        return true;
    });
}

QString CViewPrinting::ExpandSubtitle(const CListDataItem& r, bool* pbMaxima) const
{
    bool bMaxima = false;
    const QString text = ExpandMacros(m_settings.m_strSubtitle, [&](QChar c, QString& v) {
        switch (c.unicode()) {
        // "&M" prints nothing itself; it only asks the caller to add maxima lines.
        case 'M': bMaxima = true; v.clear(); return true;
        case 'N': v = r.m_strName; return true;
        case 'C': v = r.m_strComment; return true;
        case 'D': v = r.m_strDate; return true;
        // Channels are stored from 0 and printed from 1.
        case 'K': v = QString::number(r.m_nChannel + 1); return true;
        case 'c': v = LoadText(r.m_bCalibrated ? IDS_CALIBRATED : IDS_UNCALIBRATED); return true;
        case 'I':
            // Only measurement records have a dose and inducer, so "&I" stays literal for other
            // records.
            if (r.m_nType != RECORD_MEASUREMENT)
                return false;
            v = QString::asprintf("%.2f ", static_cast<double>(r.GetDose())) + r.GetUnit() + QLatin1Char(' ')
              + r.GetInducer();
            return true;
        default: return false;
        }
    });
    if (pbMaxima)
        *pbMaxima = bMaxima;
    return text;
}

void CViewPrinting::OnPrint(IPrintPage& page, int nPage)
{
    // Cleared on every page; the layout sets it again once nothing is left, and Render's next
    // OnPrepareDC reads it.
    m_bPrintDone = false;
    Geometry g;
    g.rect = page.PageRect();
    g.dDotsPerMmX = page.DotsPerMmX();
    g.dDotsPerMmY = page.DotsPerMmY();
    g.nLineHeight = page.LineHeight();
    g.x0 = static_cast<int>(m_settings.m_nLeftMargin * g.dDotsPerMmX);
    g.y0 = static_cast<int>(m_settings.m_nTopMargin * g.dDotsPerMmY);
    // Thickness 0 means a one-dot pen. Otherwise, for example, thickness 50 at 12 dots per mm
    // gives 50 / 100 × 0.5 × 12 = 3 dots.
    g.nPenWidth = m_settings.m_nThickness == 0
                    ? 1
                    : static_cast<int>(m_settings.m_nThickness / 100.0 * 0.5 * std::max(g.dDotsPerMmX, g.dDotsPerMmY));
    g.dBottomMargin = m_settings.m_nBottomMargin * g.dDotsPerMmY;
    g.nRightLimit = static_cast<int>(g.Right() - m_settings.m_nRightMargin * g.dDotsPerMmX);

    // Centred across the page; a header too wide for that is kept between the
    // margins, and cut where it is wider than they leave.
    const QString header =
        page.ElidedText(ExpandHeader(m_settings.m_strHeader, nPage, m_state.strDocumentPath), g.nRightLimit - g.x0);
    const int nHeaderWidth = page.TextWidth(header);
    // Centre within the page rect's width. The clamp below then keeps the text between x0 and the
    // right limit.
    const int xHeader = (g.Right() - g.rect.left() - nHeaderWidth) / 2;
    page.TextOut(std::max(g.x0, std::min(xHeader, g.nRightLimit - nHeaderWidth)), g.y0, header);
    // One header line plus one blank line before the layout begins.
    g.y = g.y0 + 2 * g.nLineHeight;

    switch (m_state.nPrintSource) {
    case PRINT_SOURCE_WILLEBRAND: PrintWillebrand(page, g); break;
    case PRINT_SOURCE_COUNTER: PrintCounterList(page, g, nPage); break;
    default:
        // Text-only takes precedence over one-at-a-time when both settings are on.
        if (m_settings.m_bPrintOnlyText)
            PrintRecordsText(page, g, nPage);
        else if (m_settings.m_bOneAtATime)
            PrintRecordsOneByOne(page, g, nPage);
        else
            PrintRecordsDefault(page, g, nPage);
        break;
    }
}

int CViewPrinting::Render(const std::function<IPrintPage*(int nPage)>& fnPage)
{
    OnBeginPrinting();
    int nPrinted = 0;
    // Page 1 always prints; later pages print only while the layout has not set m_bPrintDone.
    for (int nPage = 1; OnPrepareDC(nPage); ++nPage) {
        // Every page after the first prints at least one entry; the bound only guards that.
        if (nPage > 1 && nPage > m_nEntries + 2)
            break;
        // A null page, for example a failed newPage, stops the job; pages already printed still
        // count.
        IPrintPage* page = fnPage(nPage);
        if (!page)
            break;
        OnPrint(*page, nPage);
        // Pages are consecutive from 1, so the last page number is the count printed.
        nPrinted = nPage;
    }
    return nPrinted;
}

void CViewPrinting::FillQueue()
{
    // The queue is rebuilt from the current selection, so a new Render never continues a previous
    // job.
    m_printQueue.clear();
    if (m_source.selectedRows)
        for (int i : m_source.selectedRows())
            m_printQueue.push_back(i);
    // Remembered for Render's page bound.
    m_nEntries = static_cast<int>(m_printQueue.size());
}

int CViewPrinting::PrintedLines(const Block& block)
{
    int n = 0;
    // The last line's advance is the gap after the block, which PlaceBlock need not find room for.
    // Advances {1, 1, 2} count 1 + 1 + 1 = 3 lines.
    for (size_t i = 0; i + 1 < block.size(); ++i)
        n += block[i].nAdvance;
    return block.empty() ? 0 : n + 1;
}

void CViewPrinting::WriteLine(IPrintPage& page, int x, int y, const QString& text, int nRight, const QColor& colour)
{
    // Elided to the room between x and nRight, so no line crosses the right limit.
    page.TextOut(x, y, page.ElidedText(text, nRight - x), colour);
}

void CViewPrinting::WriteBlock(IPrintPage& page, Geometry& g, const Block& block)
{
    for (const Line& line : block) {
        WriteLine(page, g.x0, g.y, line.text, g.nRightLimit, line.colour);
        // g.y ends below the block, ready for the next one.
        g.y += line.nAdvance * g.nLineHeight;
    }
}

bool CViewPrinting::PlaceBlock(IPrintPage& page, Geometry& g, const Block& block, int nExtraHeight,
                               bool& bPageEmpty, const std::function<void()>& drawExtra)
{
    // Room is needed for the extra drawing (pictures) plus the block's printed lines.
    const bool bFits = g.Fits(nExtraHeight + PrintedLines(block) * g.nLineHeight);
    // A block that does not fit waits for the next page, unless the page holds
    // nothing else yet: it would never fit, so it is printed cut at the margin.
    if (!bFits && !bPageEmpty)
        return false;
    // Clipping keeps an oversized block out of the bottom margin.
    if (!bFits)
        page.ClipBelow(g.BottomLimit());
    if (drawExtra)
        drawExtra();
    WriteBlock(page, g, block);
    if (!bFits)
        page.Unclip();
    // After something is written, later blocks that do not fit wait for the next page instead of
    // being cut.
    bPageEmpty = false;
    return true;
}

void CViewPrinting::AddMaximaLines(Block& block, int nIndex, const CListDataItem& record, bool bBothAlways) const
{
    RecordMaxima maxima;
    const MaximaRequest request{PointsPerSecond(), Percent(), Smoothing(), m_state.nSlopeHalfInterval};
    // Without a maxima source, or with an empty evaluation range, no lines are added and the block
    // keeps its subtitle only.
    if (!m_source.maxima || !m_source.maxima(nIndex, record, request, maxima))
        return; // an empty evaluation range has no maxima
    const int pps = PointsPerSecond();
    const QString light = MaximaLine(IDS_LIGHT_MAXIMA, maxima.light, pps);
    const QString radius = MaximaLine(IDS_RADIUS_MAXIMA, maxima.radius, pps);
    // Text-only layout: both curves, one line each, whatever the graph mode is.
    if (bBothAlways) {
        block.push_back({light, Qt::black, 1});
        block.push_back({radius, Qt::black, 1});
        return;
    }
    const int mode = m_settings.m_nGraphMode;
    if (mode == GRAPH_LIGHT || mode == GRAPH_BOTH)
        block.push_back({light, Qt::black, mode == GRAPH_BOTH ? 1 : 2});
    if (mode == GRAPH_RADIUS || mode == GRAPH_BOTH)
        block.push_back({radius, Qt::black, 2});
}

int CViewPrinting::HalfWidth(const Geometry& g) const
{
    // Half of the space between the two margins, counted from the page's right edge.
    return static_cast<int>((g.Right() - (m_settings.m_nLeftMargin + m_settings.m_nRightMargin) * g.dDotsPerMmX) / 2);
}

int CViewPrinting::PictureHeight(const Geometry& g) const
{
    return static_cast<int>(m_settings.m_nPictureHeight * g.dDotsPerMmY);
}

void CViewPrinting::DrawPictures(IPrintPage& page, Geometry& g, const std::vector<int>& records,
                                 const PrintRanges& ranges)
{
    const int w = HalfWidth(g);
    const int h = PictureHeight(g);
    // The same edge as g.nRightLimit.
    const int right = static_cast<int>(g.Right() - m_settings.m_nRightMargin * g.dDotsPerMmX);
    QRect left = Box(g.x0, g.y, g.x0 + w, g.y + h);
    QRect rightBox = Box(g.x0 + w, g.y, right, g.y + h);
    // The pictures take h dots from the current y. Captions are written at the new y, under them.
    g.y += h;

    // Room for the value labels at the left, the time label at the right, the time axis below.
    auto shrink = [&](QRect& box, const QString& a, const QString& b) {
        // Keeps the wider of the two value labels, so both fit left of the plot.
        box.setLeft(box.left() + std::max(page.TextWidth(a), page.TextWidth(b)));
        box.setRight(box.right() - page.TextWidth(kMinutesLabel));
        box.setBottom(box.bottom() - g.nLineHeight);
    };
    shrink(left, QString::asprintf("%.2f%%", ranges.dLightMax), QString::asprintf("%.2f%%", ranges.dLightMin));
    shrink(rightBox, QString::asprintf("%.2f", ranges.dRadiusMax), QString::asprintf("%.2f", ranges.dRadiusMin));

    PrintGraph graph;
    graph.records = records;
    graph.ranges = ranges;
    graph.bPercent = Percent();
    graph.bSmoothing = Smoothing();
    graph.bWholeRecord = m_state.bWholeRecord;
    graph.bImported = m_state.bImported;
    graph.bShowNormLimits = m_state.bShowNormLimits;
    graph.nColorMode = m_settings.m_nColorMode;
    graph.nPenWidth = g.nPenWidth;
    // A caption keeps to its picture's column where two stand side by side.
    auto draw = [&](const QRect& box, int nGraph, int nCaptionRight) {
        graph.box = box;
        graph.nGraph = nGraph;
        page.DrawGraph(graph);
        WriteLine(page, box.left(), g.y, LoadText(nGraph == PRINT_GRAPH_LIGHT ? IDS_LIGHT_TRANSMISSION : IDS_MEAN_RADIUS),
                  nCaptionRight, Qt::black);
    };
    const int mode = m_settings.m_nGraphMode;
    // In radius-only mode the left box shows the radius graph, so the right box is never used.
    draw(left, mode == GRAPH_RADIUS ? PRINT_GRAPH_RADIUS : PRINT_GRAPH_LIGHT,
         mode == GRAPH_BOTH ? g.x0 + w : g.nRightLimit);
    if (mode == GRAPH_BOTH)
        draw(rightBox, PRINT_GRAPH_RADIUS, g.nRightLimit);
}

void CViewPrinting::PrintQueue(const std::function<bool(int nIndex, const CListDataItem& record)>& place)
{
    while (!m_printQueue.empty()) {
        const int index = m_printQueue.front();
        // Without a record source every index is treated as having no record.
        const CListDataItem* r = m_source.record ? m_source.record(index) : nullptr;
        // A queued index without a record is passed over.
        if (r && !place(index, *r))
            break;
        m_printQueue.pop_front();
    }
    if (m_printQueue.empty())
        m_bPrintDone = true;
}

void CViewPrinting::PrintNumberedBlocks(IPrintPage& page, Geometry& g, bool bPageEmpty, bool bTextOnly)
{
    PrintQueue([&](int index, const CListDataItem& r) {
        bool bMaxima = false;
        const QString subtitle = ExpandSubtitle(r, &bMaxima);
        QColor colour = Qt::black;
        if (!bTextOnly && m_settings.m_nColorMode == COLOR_COLORED && r.GetColorIndex() != 0 && m_source.curveColour)
            colour = m_source.curveColour(r.GetColorIndex());
        // Only the "#n" line carries the curve colour; the subtitle and maxima lines stay black.
        Block block{{QString::asprintf("#%i ", m_nPrintRecordNo), colour, 1}, {subtitle, Qt::black, 1}};
        if (bMaxima)
            AddMaximaLines(block, index, r, bTextOnly);
        if (!PlaceBlock(page, g, block, 0, bPageEmpty, nullptr))
            return false;
        // The number advances only when the block is placed, so a deferred record keeps its number
        // on the next page.
        ++m_nPrintRecordNo;
        return true;
    });
}

void CViewPrinting::PrintRecordsDefault(IPrintPage& page, Geometry& g, int nPage)
{
    if (nPage == 1) {
        // Starting values for the selection source to widen; they reach DrawPictures unchanged
        // when there is no source.
        PrintRanges ranges{1e-10, 1e11, 1e-10, 1e11};
        if (m_source.selectionRanges)
            m_source.selectionRanges(ranges, RangeModeOf(Percent(), false));
        m_nPrintRecordNo = 1;
        FillQueue();
        // One picture of every queued record, drawn before any text block.
        DrawPictures(page, g, std::vector<int>(m_printQueue.begin(), m_printQueue.end()), ranges);
        g.y += g.nLineHeight;
    }
    // Below the pictures of page 1 a block that does not fit waits for the next page.
    PrintNumberedBlocks(page, g, nPage != 1, false);
}

void CViewPrinting::PrintRecordsOneByOne(IPrintPage& page, Geometry& g, int nPage)
{
    // Later pages continue the queue left over from earlier pages.
    if (nPage == 1)
        FillQueue();
    bool bPageEmpty = true;
    const int h = PictureHeight(g);
    PrintQueue([&](int index, const CListDataItem& r) {
        bool bMaxima = false;
        const QString subtitle = ExpandSubtitle(r, &bMaxima);
        // Without maxima lines the subtitle advances 2, leaving a blank line after it.
        Block block{{subtitle, Qt::black, bMaxima ? 1 : 2}};
        if (bMaxima)
            AddMaximaLines(block, index, r, false);
        auto pictures = [&] {
            PrintRanges ranges;
            if (m_source.recordRanges)
                m_source.recordRanges(index, ranges, RangeModeOf(Percent(), m_state.bWholeRecord));
            // Each record is drawn alone, in its own ranges.
            DrawPictures(page, g, {index}, ranges);
            g.y += g.nLineHeight;
        };
        // The picture and its caption line come before the block's lines.
        return PlaceBlock(page, g, block, h + g.nLineHeight, bPageEmpty, pictures);
    });
}

void CViewPrinting::PrintRecordsText(IPrintPage& page, Geometry& g, int nPage)
{
    if (nPage == 1) {
        FillQueue();
        if (!m_printQueue.empty())
            m_nPrintRecordNo = 1;
    }
    // Under the header every page counts as empty, so a block too tall for a page is printed cut
    // rather than deferred forever.
    PrintNumberedBlocks(page, g, true, true);
}

void CViewPrinting::PrintWillebrand(IPrintPage& page, Geometry& g)
{
    // Nothing is queued, so Render's bound for later pages is 2; the print-done flag set below
    // already ends the job after page 1.
    m_nEntries = 0;
    const WillebrandPrintData data = m_source.willebrand ? m_source.willebrand() : WillebrandPrintData{};
    const int h = PictureHeight(g);
    page.DrawPlot(Box(g.x0, g.y, g.x0 + HalfWidth(g), g.y + h), data.plot);
    g.y += h + g.nLineHeight;
    // Name and date go through %s as UTF-8; slope and factor become a dash when they are not
    // finite.
    const QString lines[] = {
        Format(IDS_WILLEBRAND_NAME, data.strName.toUtf8().constData()),
        Format(IDS_WILLEBRAND_DATE, data.strDate.toUtf8().constData()),
        ValueLine(IDS_WILLEBRAND_SLOPE, data.dTestSlope),
        ValueLine(IDS_WILLEBRAND_FACTOR, data.dFactor),
    };
    for (const QString& line : lines) {
        WriteLine(page, g.x0, g.y, line, g.nRightLimit, Qt::black);
        g.y += g.nLineHeight;
    }
    // The whole result fits one page by layout, so a single page ends the job.
    m_bPrintDone = true;
}

void CViewPrinting::PrintCounterList(IPrintPage& page, Geometry& g, int nPage)
{
    if (nPage == 1) {
        m_counterRows = m_source.counterRows ? m_source.counterRows() : std::vector<CounterPrintRow>{};
        m_printQueue.clear();
        for (int i = 0; i < static_cast<int>(m_counterRows.size()); ++i)
            m_printQueue.push_back(i);
        m_nEntries = static_cast<int>(m_printQueue.size());
    }
    // The column header is repeated at the top of every page, padded to the same 50 and 20 widths
    // that CounterRow uses.
    const QString columns = LoadText(IDS_COMMENT_LABEL).leftJustified(50) + QLatin1Char(' ')
                          + LoadText(IDS_COUNTER_CONCENTRATION).leftJustified(20) + QLatin1Char(' ')
                          + LoadText(IDS_COUNTER_EXTINCTION).leftJustified(20);
    WriteLine(page, g.x0, g.y, columns, g.nRightLimit, Qt::black);
    g.y += 2 * g.nLineHeight;
    bool bPageEmpty = true;
    while (!m_printQueue.empty()) {
        const int i = m_printQueue.front();
        // Indexes outside the row list are dropped without printing.
        if (i < 0 || i >= static_cast<int>(m_counterRows.size())) {
            m_printQueue.pop_front();
            continue;
        }
        const CounterPrintRow& row = m_counterRows[static_cast<size_t>(i)];
        // Advance 2: each row is followed by a blank line.
        const Block block{{CounterRow(page, g, row), Qt::black, 2}};
        if (!PlaceBlock(page, g, block, 0, bPageEmpty, nullptr))
            break;
        m_printQueue.pop_front();
    }
    if (m_printQueue.empty())
        m_bPrintDone = true;
}

QString CViewPrinting::CounterRow(const IPrintPage& page, const Geometry& g, const CounterPrintRow& row)
{
    // Two values, each right-aligned in 20 characters with three decimals and preceded by a space.
    const QString values = QString::asprintf(" %20.3f %20.3f", row.dConcentration, row.dExtinction);
    // leftJustified pads a short comment to 50 characters and leaves a longer one whole.
    const QString line = row.strComment.leftJustified(50) + values;
    const int nRoom = g.nRightLimit - g.x0;
    if (page.TextWidth(line) <= nRoom)
        return line;
    // The values keep their place at the end of the line; the comment's
    // padding, then the comment itself give way to them.
    const int nCommentRoom = nRoom - page.TextWidth(values);
    QString comment = page.ElidedText(row.strComment, nCommentRoom);
    // Pads back towards the 50-character column only while the padding still fits.
    while (comment.size() < 50 && page.TextWidth(comment + QLatin1Char(' ')) <= nCommentRoom)
        comment += QLatin1Char(' ');
    return comment + values; // cut as a whole when even the values do not fit
}

int RenderPrintJob(CViewPrinting& job, QPagedPaintDevice& device, CSettingsStore& store, GraphPainter graphPainter)
{
    // Only the font part of the settings is read, straight from the store.
    PrintSettings font;
    font.LoadFont(store);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const QFont printerFont = FontByPoints(font.m_strFontName, font.m_nFontHeight, font.m_nFontWeight,
                                           font.m_bFontItalic != 0, &device);
    std::optional<CPainterPage> page;
    const int nPages = job.Render([&](int nPage) -> IPrintPage* {
        // Page 1 uses the page the painter began on; each later page asks the device for a new
        // one.
        if (nPage > 1 && !device.newPage())
            return nullptr;
        // A fresh page object for every page, on the same painter.
        page.emplace(painter, printerFont, graphPainter); // the geometry is taken anew on every page
        return &*page;
    });
    painter.end();
    return nPages;
}

} // namespace zorv
