#pragma once
// What the view's printing draws on: one page of a printer, a preview or a
// PDF file, with the printer font selected. Text goes at its top-left corner;
// graphs go into boxes and are drawn by the graph painter.
#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QPaintDevice;
class QFont;

namespace zorv {

// Value ranges of a graph: light transmission and mean radius.
struct PrintRanges {
    double dLightMax = 0;
    double dLightMin = 0;
    double dRadiusMax = 0;
    double dRadiusMin = 0;
    bool operator==(const PrintRanges&) const = default;
};

enum : int { PRINT_GRAPH_LIGHT = 0, PRINT_GRAPH_RADIUS = 1 };

// One graph to draw: the records (display indexes), the box (its right and
// bottom edges at x + width and y + height) and how.
struct PrintGraph {
    QRect box;
    int nGraph = PRINT_GRAPH_LIGHT;
    std::vector<int> records;
    PrintRanges ranges;
    bool bPercent = true;
    bool bSmoothing = true;
    bool bWholeRecord = false;
    bool bImported = false;
    bool bShowNormLimits = false;
    int nColorMode = 0;
    int nPenWidth = 1; // device dots; 0 and 1 both give the thinnest line
    bool operator==(const PrintGraph&) const = default;
};

// Draws a graph with the given painter; DrawPrintGraph fills it.
using GraphPainter = std::function<void(QPainter&, const PrintGraph&)>;
class CGraphPainter;
// The graph as the curve window draws it, axes and labels in the thinnest
// black line.
void DrawPrintGraph(QPainter& dc, const PrintGraph& graph, CGraphPainter& painter);
// Draws a plot (the von Willebrand calibration) into a box.
using PlotPainter = std::function<void(QPainter&, const QRect&)>;

class IPrintPage {
public:
    virtual ~IPrintPage() = default;
    // The drawing rectangle of the page in dots.
    virtual QRect PageRect() const = 0;
    virtual double DotsPerMmX() const = 0;
    virtual double DotsPerMmY() const = 0;
    // Character height plus external leading of the printer font.
    virtual int LineHeight() const = 0;
    virtual int TextWidth(const QString& text) const = 0;
    // The text cut at its end with an ellipsis so that it is at most nWidth
    // dots wide; the text itself when it fits, empty when not even the
    // ellipsis fits.
    QString ElidedText(const QString& text, int nWidth) const;
    virtual void TextOut(int x, int y, const QString& text, const QColor& colour = Qt::black) = 0;
    virtual void DrawGraph(const PrintGraph& graph) = 0;
    virtual void DrawPlot(const QRect& box, const PlotPainter& plot) = 0;
    // Nothing is drawn below y until Unclip.
    virtual void ClipBelow(int y) = 0;
    virtual void Unclip() = 0;
};

// A page on a QPainter: the device's dots and millimetres, the font given.
class CPainterPage : public IPrintPage {
public:
    // The painter is begun on its device; the page rectangle is the device's area.
    CPainterPage(QPainter& painter, const QFont& font, GraphPainter graphPainter);

    QRect PageRect() const override { return m_rect; }
    double DotsPerMmX() const override { return m_dDotsPerMmX; }
    double DotsPerMmY() const override { return m_dDotsPerMmY; }
    int LineHeight() const override;
    int TextWidth(const QString& text) const override;
    void TextOut(int x, int y, const QString& text, const QColor& colour) override;
    void DrawGraph(const PrintGraph& graph) override;
    void DrawPlot(const QRect& box, const PlotPainter& plot) override;
    void ClipBelow(int y) override;
    void Unclip() override;

private:
    QPainter& m_painter;
    GraphPainter m_graphPainter;
    QRect m_rect;
    double m_dDotsPerMmX;
    double m_dDotsPerMmY;
};

} // namespace zorv
