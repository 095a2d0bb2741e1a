#pragma once
// The curve window of the main view: the light-transmission graph over the
// mean-radius graph of the selected records, on common ranges, with the norm
// band, norm markers and values. It fills a GraphState from the view and
// paints with CGraphPainter, as printing, export and the report do.
#include "plot/graphpainter.h"
#include "records/settingsstore.h"
#include "view/additionalinfownd.h"

#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QWidget>

#include <memory>
#include <vector>

namespace zorv {

class CListDataItem;
class CRecordListCtrl;
class CZorvView;
class ListViewItems;

// Where the cursor stands for a mouse x over a common span of points.
struct CursorPosition {
    bool bShown = false; // strictly between the plot's edges, over points
    int nIndex = 0;      // the point under it
    int x = 0;           // where its line stands
    bool operator==(const CursorPosition&) const = default;
};

// What the cursor shows of one record.
struct CursorValues {
    bool bNotApplicable = false; // "Method is not applicable" at ptWarning
    QPoint ptWarning;
    bool bLine = false;          // the cursor line
    QLine line;
    bool bValues = false;        // the record reaches the cursor: values, time, slopes and rows
    QColor color;                // the record's colour
    PlotText light, radius;      // beside the graphs, in the record's colour
    PlotText time;               // between the graphs, in black
    std::vector<QLine> slopeLines; // light, then mean radius
    InfoRow rows[2];             // light, then mean radius
    // What the popup does after the record: a record without values to
    // evaluate leaves it as the others made it.
    enum Popup { POPUP_KEEP, POPUP_HIDE, POPUP_SHOW } popup = POPUP_KEEP;
};

class CSignalWnd : public QWidget {
    Q_OBJECT
public:
    // The window of the view, control id 107.
    static constexpr int kControlId = 107;

    explicit CSignalWnd(CZorvView* pView, QWidget* parent = nullptr);
    ~CSignalWnd() override;

    CZorvView* GetView() const { return m_pView; }
    // 0 hides the cursor at the next drawing.
    void SetCursorMode(int nMode) { m_nCursorMode = nMode; }
    int GetCursorMode() const { return m_nCursorMode; }
    // The cursor's place in client coordinates; only x counts.
    void SetCursorPos(QPoint pt) { m_ptCursor = pt; }
    QPoint GetCursorPos() const { return m_ptCursor; }
    bool IsTracking() const { return m_bTracking != 0; }
    CAdditionalInfoWnd* GetInfoWnd() const { return m_pInfoWnd; }

    // The cursor over a plot of client width cx; not shown over no points.
    static CursorPosition CursorAt(int x, int cx, int nSpan);
    // The cursor's time, whole minutes and two-digit seconds: 65 s is 1:05.
    static QString CursorTimeText(int nIndex, int pps);
    // What DrawCursorValues draws of the record at display index nIndex, and
    // whether the popup is shown after it; row is the record's line beside
    // the graphs. Nothing for a record whose evaluation range is empty.
    CursorValues ComputeCursorValues(int nIndex, int nSpan, int nRow, double dLightMax, double dLightMin,
                                     double dRadiusMax, double dRadiusMin, int cx, int cy, int nLineHeight,
                                     bool bPercent, bool bWholeRecord, bool bSmoothing, int pps);

    // What the painter draws the window's graphs from: the view's state and
    // the window's literal drawing.
    GraphState State() const;
    // Common ranges of the records selected in the list (CGraphPainter's
    // CalcRangesOfIndexList of its selected rows).
    void CalcRangesOfSelection(const CRecordListCtrl* pList, ListViewItems* pItems, double* pLightMax,
                               double* pLightMin, double* pRadiusMax, double* pRadiusMin, int* pPoints, int nMode);

    static int CountSelectedItems(const CRecordListCtrl* pList);

    // Where the window puts its graphs, titles and divider for a client size
    // and a line height.
    struct Layout {
        CRectL rcLight;
        CRectL rcRadius;
        QPoint ptLightTitle;
        QPoint ptRadiusTitle;
        int yDivider = 0;
        bool operator==(const Layout&) const = default;
    };
    static Layout LayoutFor(int cx, int cy, int nLineHeight);

    // The whole window's picture, cx by cy, drawn afresh: the graphs, then
    // the cursor's part.
    void DrawContents(QPainter& dc, int cx, int cy);
    // The window's picture as it paints it: the graphs from the kept picture,
    // drawn again only when anything they show changed, and the cursor's part
    // on it. The literal drawing draws everything afresh.
    void PaintWindow(QImage& target);

    // Draws every vertex and computes everything on every call, keeping
    // nothing: the reference that the kept and merged drawing must match.
    void SetLiteralDrawing(bool bLiteral) { m_bLiteral = bLiteral; }
    bool IsLiteralDrawing() const { return m_bLiteral; }

    // The values of a record at the evaluation range's index: the kept ones,
    // or computed afresh in the literal drawing.
    bool CalcCurveParametersAt(int nIndex, const CListDataItem& r, int pps, bool bWholeRecord, bool bNormalise,
                               bool bSmoothing, int nHalfInterval, CurveParams* res);

    // The characters of the cursor's value texts: the digits, '.' and '-'.
    static constexpr int kValueCharCount = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The cursor: a left click shows it and a drag moves it; the arrow keys
    // move it by a pixel.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The cursor's values of one selected record beside the graphs and its
    // rows in the popup; called for every selected row in order, row counting
    // the records that showed values. The cursor is drawn by its own code.
    virtual void DrawCursorValues(QPainter& dc, int nIndex, int nSpan, int& nRow, double dLightMax,
                                  double dLightMin, double dRadiusMax, double dRadiusMin, int cx, int cy,
                                  int nLineHeight, bool bPercent, bool bWholeRecord, bool bSmoothing, int pps);

    void DrawGraphs(QPainter& dc, int cx, int cy);
    // pRows: the selected rows of the kept picture, whose ranges the cursor
    // then keeps with it.
    void DrawCursorPart(QPainter& dc, int cx, int cy, const std::vector<int>* pRows = nullptr);

private:
    // The glyphs of the value texts' characters in one font, as a text
    // layout places them; exact when no pair of them is kerned, and then a
    // value's glyphs are put together without shaping it.
    struct CursorGlyphs {
        QFont font;
        int nDpi = -1;
        bool bExact = false;
        QRawFont rawFont;
        quint32 glyphs[kValueCharCount] = {};
        qreal advances[kValueCharCount] = {};
        QPointF origin;
    };
    // A line of values beside the graphs, placed again only when it changes.
    struct CursorText {
        PlotText light, radius; // what of them lands in the window
        QFont font;
        int nDpi = 0;
        std::vector<std::pair<QPointF, QGlyphRun>> runs;
    };
    const CursorGlyphs& GlyphsFor(const QFont& font, QPaintDevice* pDevice);
    // The values of line nLine, what of them lands in the cx by cy window,
    // in the painter's pen.
    void DrawCursorLine(QPainter& dc, size_t nLine, const CursorValues& v, int cx, int cy, int nLineHeight);

    struct PictureKey;
    PictureKey CurrentKey(int cx, int cy, const QFont& font) const;
    CRecordCurveCache& Cache();

    CZorvView* m_pView;
    CAdditionalInfoWnd* m_pInfoWnd = nullptr; // a tool window of its own, owned
    int m_nPopup = CursorValues::POPUP_KEEP; // what the records of this drawing decided
    enum : int { DRAWN_WARNING = 1, DRAWN_LINE = 2, DRAWN_TIME = 4 };
    int m_nDrawnOnce = 0;         // what of the cursor this drawing has drawn
    int m_bTracking = 0;
    int m_nCursorMode = 0;
    QPoint m_ptCursor;
    bool m_bLiteral = false;
    QImage m_buffer;
    QImage m_picture; // the graphs as last drawn
    std::unique_ptr<PictureKey> m_pPictureKey;
    std::vector<CursorText> m_arrCursorTexts; // of each line of values
    CursorGlyphs m_cursorGlyphs;
    struct CursorRanges {
        bool bKept = false; // for the kept picture
        double lmax = 0, lmin = 0, rmax = 0, rmin = 0;
        int points = 0;
    } m_cursorRanges;
    int m_nTimeSeconds = -1; // of m_strTime, the cursor's time as last written
    QString m_strTime;
};

} // namespace zorv
