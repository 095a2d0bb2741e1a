// The cursor of the curve window: where it stands for a mouse position, the
// values and times it writes for each selected record, the slope lines, the
// "Additional Information" rows, and the mouse and arrow keys that move it.
#include "records/listviewitems.h"
#include "res/texts.h"
#include "tests/view/viewtestsupport.h"
#include "view/recordlist.h"
#include "view/signalwnd.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace zorv::test {
namespace {

constexpr int kCx = 1000, kCy = 700, kH = 16;

// Two measurements of 801 and 401 points from their check points (800 and
// 400 points, check points 400 and 200): a common span of 401 points.
class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.Add(MakeRecord(RECORD_MEASUREMENT, 800));
        h.Add(MakeRecord(RECORD_MEASUREMENT, 400));
        h.Select({0, 1});
        w = h.m_view->GetSignalWnd();
    }
    struct Span {
        double lmax = 1e-10, lmin = 1e11, rmax = 1e-10, rmin = 1e11;
        int points = 0;
    };
    Span Ranges()
    {
        Span s;
        const bool bPercent = !h.m_view->m_bUncalibrated;
        w->CalcRangesOfSelection(h.m_view->GetListCtrl(), &h.List(), &s.lmax, &s.lmin, &s.rmax, &s.rmin, &s.points,
                                 bPercent ? RANGE_PERCENT : RANGE_RAW);
        return s;
    }
    // The cursor at x and what it shows of the record at row.
    CursorValues At(int row, int x, int nLine = 0)
    {
        w->SetCursorMode(1);
        w->SetCursorPos({x, 200});
        const Span s = Ranges();
        return w->ComputeCursorValues(row, s.points, nLine, s.lmax, s.lmin, s.rmax, s.rmin, kCx, kCy, kH,
                                      !h.m_view->m_bUncalibrated, false, h.m_view->m_bSmoothing != 0, 4);
    }
    // The window drawn with the cursor at x: the popup's rows follow.
    void Draw(int x)
    {
        w->SetCursorMode(1);
        w->SetCursorPos({x, 200});
        h.Curves(kCx, kCy);
    }

    ViewHost h;
    CSignalWnd* w = nullptr;
};

TEST(CursorPositionTest, IndexAndLineForMousePositions)
{
    struct Case {
        int x, nSpan;
        CursorPosition expected;
    };
    // 850 pixels over the span: A = 850 / 401 = 2.1197.
    const Case cases[] = {
        {75, 401, {}},                 // on the left edge: hidden
        {925, 401, {}},                // on the right edge: hidden
        {30, 401, {}},
        {76, 401, {true, 0, 75}},
        {500, 401, {true, 200, 498}},
        {924, 401, {true, 400, 922}},
        {500, 0, {}},                  // no points: no cursor, no division
        {500, 1, {true, 0, 75}},
        {500, 345600, {true, 172800, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSignalWnd::CursorAt(c.x, kCx, c.nSpan), c.expected) << c.x << " over " << c.nSpan;
}

TEST(CursorPositionTest, TimeTextsInMinutesAndSeconds)
{
    struct Case {
        int nIndex, pps;
        const char* text;
    };
    const Case cases[] = {{0, 4, "0:00"},     {3, 4, "0:00"},   {260, 4, "1:05"},
                          {65, 1, "1:05"},    {2399, 4, "9:59"}, {345599, 4, "1439:59"}};
    for (const Case& c : cases)
        EXPECT_EQ(CSignalWnd::CursorTimeText(c.nIndex, c.pps), QString(c.text)) << c.nIndex;
}

TEST_F(CursorTest, ValuesBesideBothGraphsForEachRecordThatReachesTheCursor)
{
    // Inside both records: a line of values per record, the time between the graphs.
    const CursorValues a = At(0, 400, 0), b = At(1, 400, 1);
    for (const CursorValues* v : {&a, &b}) {
        EXPECT_TRUE(v->bLine);
        EXPECT_TRUE(v->bValues);
        EXPECT_EQ(v->line, QLine(399, kH + 10, 399, kCy - 30));
        EXPECT_EQ(v->time.pt, QPoint(399, kCy / 2));
        EXPECT_EQ(v->time.text, QString("0:38")); // index 153
        EXPECT_EQ(v->popup, CursorValues::POPUP_SHOW);
    }
    EXPECT_EQ(a.light.pt, QPoint(925, 10));
    EXPECT_EQ(b.light.pt, QPoint(925, kH + 10));
    EXPECT_EQ(a.radius.pt, QPoint(925, kH + kCy / 2 + 10));
    EXPECT_EQ(b.radius.pt, QPoint(925, kH + kCy / 2 + kH + 10));
    EXPECT_EQ(a.color, CurveColor(1));
    EXPECT_EQ(b.color, CurveColor(2));

    // The values are those of the record itself at the cursor's index.
    CurveParams ref;
    ref.nGivenIndex = 153;
    const CListDataItem& r = *h.List().GetAt(0);
    std::vector<double> sl(size_t(r.m_nPoints)), sr(sl.size());
    ASSERT_TRUE(CalcCurveParameters(r, 4, false, true, true, 10, sl.data(), sr.data(), &ref));
    EXPECT_EQ(a.light.text, QString::asprintf("%.2f", ref.dLightValue));
    EXPECT_EQ(a.radius.text, QString::asprintf("%.3f", ref.dRadiusValue));
    const InfoRow light{ref.dLightValue,
                        ref.dLightMax,
                        ref.nLightMaxIndex / 4,
                        4 * ref.dLightSlope / ref.dLightDivisor * 60,
                        4 * ref.dLightMaxSlope / ref.dLightDivisor,
                        ref.nLightMaxSlopeIndex / 4,
                        CurveColor(1)};
    EXPECT_EQ(a.rows[0], light);
    EXPECT_DOUBLE_EQ(a.rows[1].dValue, ref.dRadiusValue);
    EXPECT_DOUBLE_EQ(a.rows[1].dSlope, 4 * ref.dRadiusSlope / ref.dRadiusDivisor * 60);
    EXPECT_EQ(a.rows[1].nMaxTime, ref.nRadiusMaxIndex / 4);

    // Past the shorter record's end: its cursor line, but no values.
    const CursorValues past = At(1, 600, 1);
    EXPECT_TRUE(past.bLine);
    EXPECT_FALSE(past.bValues);
    EXPECT_EQ(past.popup, CursorValues::POPUP_SHOW);
    EXPECT_TRUE(At(0, 600).bValues);

    // On an edge or hidden: nothing of the cursor, the popup hidden.
    for (int x : {75, 925}) {
        const CursorValues v = At(0, x);
        EXPECT_FALSE(v.bLine) << x;
        EXPECT_EQ(v.popup, CursorValues::POPUP_HIDE) << x;
    }
    w->SetCursorMode(0);
    const Span s = Ranges();
    const CursorValues hidden = w->ComputeCursorValues(0, s.points, 0, s.lmax, s.lmin, s.rmax, s.rmin, kCx, kCy, kH,
                                                       true, false, true, 4);
    EXPECT_FALSE(hidden.bLine);
    EXPECT_EQ(hidden.popup, CursorValues::POPUP_HIDE);
}

TEST_F(CursorTest, PopupRowsInSelectionOrderAndItsSize)
{
    CAdditionalInfoWnd* popup = w->GetInfoWnd();
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(popup->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(popup->windowTitle(), LoadText(IDS_ADDITIONAL_INFO));
    EXPECT_TRUE(popup->isHidden()); // until a cursor is placed

    Draw(400);
    ASSERT_EQ(popup->Rows().size(), 4u); // light and mean radius of each record
    EXPECT_EQ(popup->Rows()[0], At(0, 400).rows[0]);
    EXPECT_EQ(popup->Rows()[1], At(0, 400).rows[1]);
    EXPECT_EQ(popup->Rows()[2], At(1, 400).rows[0]);
    EXPECT_EQ(popup->Rows()[3].color, CurveColor(2));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->size(), popup->ClientSizeFor(4));
    const QFontMetrics fm(popup->font());
    EXPECT_EQ(popup->ClientSizeFor(4),
              QSize(fm.averageCharWidth() * 17 * 4 + 10, 5 * fm.lineSpacing()));

    Draw(600); // past the shorter record
    EXPECT_EQ(popup->Rows().size(), 2u);
    EXPECT_EQ(popup->size(), popup->ClientSizeFor(2));
    EXPECT_TRUE(popup->isVisible());

    Draw(925);
    EXPECT_TRUE(popup->Rows().empty());
    EXPECT_FALSE(popup->isVisible());

    // A new selection hides the cursor and the popup.
    Draw(400);
    h.Select({1});
    EXPECT_EQ(w->GetCursorMode(), 0);
    h.Curves(kCx, kCy);
    EXPECT_FALSE(popup->isVisible());

    // With nothing selected nothing shows it.
    Draw(400);
    h.Select({});
    w->SetCursorMode(1);
    h.Curves(kCx, kCy);
    EXPECT_FALSE(popup->isVisible());
}

TEST(CursorRowTextTest, MaximaCarryTheirTimeInMinutesAndSeconds)
{
    const InfoRow row{12.3456, 98.7654, 65, -1.5, 42.125, 3600, Qt::red};
    EXPECT_EQ(CAdditionalInfoWnd::RowTexts(row),
              (QStringList{"12.346", "98.765 (1:5)", "-1.500", "42.125 (60:0)"}));
    EXPECT_EQ(CAdditionalInfoWnd::HeaderTexts(), (QStringList{"Value", "Max.value", "Slope", "Max.slope"}));
    SetTextLanguageRussian(true);
    EXPECT_EQ(CAdditionalInfoWnd::HeaderTexts(),
              (QStringList{QString::fromUtf8("Значение"), QString::fromUtf8("Макс.значение"),
                           QString::fromUtf8("Наклон"), QString::fromUtf8("Макс.наклон")}));
    SetTextLanguageRussian(false);
}

TEST_F(CursorTest, MethodIsNotApplicableFromTwentyFivePerCentOrARawLevel)
{
    // Calibrated: 800 points reach 40 %, 400 points 20 %.
    EXPECT_TRUE(At(0, 400).bNotApplicable);
    EXPECT_FALSE(At(1, 400).bNotApplicable);
    EXPECT_EQ(At(0, 400).ptWarning, QPoint(75 + kH, CSignalWnd::LayoutFor(kCx, kCy, kH).rcRadius.top));
    // Uncalibrated the maximum is a raw level of about 1000.
    h.m_view->m_bUncalibrated = 1;
    h.m_view->m_bSmoothing = 0;
    h.m_view->InvalidateCurves();
    const CursorValues raw = At(1, 400);
    EXPECT_TRUE(raw.bNotApplicable);
    EXPECT_EQ(raw.light.text, QString::asprintf("%.2f", h.List().GetAt(1)->m_pLightLevel[199 + 153]));
    // The warning stands whether the cursor is shown or not.
    w->SetCursorMode(0);
    const Span s = Ranges();
    EXPECT_TRUE(w->ComputeCursorValues(1, s.points, 0, s.lmax, s.lmin, s.rmax, s.rmin, kCx, kCy, kH, false, false,
                                       false, 4)
                    .bNotApplicable);
}

TEST_F(CursorTest, SlopeLinesSpanTheHalfIntervalOnEitherSide)
{
    h.m_view->m_bShowSlope = 1;
    h.m_view->m_nSlopeHalfInterval = 10; // 40 points either side at 4 a second
    const CursorValues v = At(0, 400);
    ASSERT_EQ(v.slopeLines.size(), 2u);
    const double A = 850.0 / 401;
    for (const QLine& line : v.slopeLines) {
        EXPECT_EQ(line.x1(), int(A * (153 - 40) + 75));
        EXPECT_EQ(line.x2(), int(A * (153 + 40) + 75));
    }
    // The light curve rises: its line does too (y grows downwards).
    EXPECT_LT(v.slopeLines[0].y2(), v.slopeLines[0].y1());

    h.m_view->m_bShowSlope = 0;
    EXPECT_TRUE(At(0, 400).slopeLines.empty());
    // A half-interval of 0 makes every slope no number: no line.
    h.m_view->m_bShowSlope = 1;
    h.m_view->m_nSlopeHalfInterval = 0;
    h.m_view->InvalidateCurves();
    EXPECT_TRUE(At(0, 400).slopeLines.empty());
}

TEST_F(CursorTest, RecordsWithoutPointsToEvaluateShowNothing)
{
    CListDataItem empty = MakeRecord(RECORD_MEASUREMENT, 10);
    empty.m_nCheckPoint = 50; // starts past its end
    h.Add(empty);
    CAdditionalInfoWnd* popup = w->GetInfoWnd();
    const CursorValues v = At(2, 400);
    EXPECT_FALSE(v.bLine);
    EXPECT_FALSE(v.bValues);
    EXPECT_EQ(v.popup, CursorValues::POPUP_KEEP);
    // Beside a drawable record it leaves the popup as that one made it.
    for (const std::vector<int>& rows : {std::vector<int>{0, 2}, std::vector<int>{2, 0}}) {
        h.Select(rows);
        Draw(400);
        EXPECT_EQ(popup->Rows().size(), 2u);
        EXPECT_TRUE(popup->isVisible());
    }
    // Alone its span is 0: no cursor at all, and nothing divides by it.
    h.Select({2});
    Draw(400);
    EXPECT_TRUE(popup->Rows().empty());
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(CursorTest, MouseAndArrowKeysMoveTheCursor)
{
    auto mouse = [&](QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton) {
        QMouseEvent e(type, QPointF(x, 100), QPointF(x, 100), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    auto key = [&](Qt::Key k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    EXPECT_EQ(w->GetCursorMode(), 0);
    mouse(QEvent::MouseButtonPress, 300, Qt::RightButton);
    EXPECT_EQ(w->GetCursorMode(), 0);
    mouse(QEvent::MouseButtonRelease, 300, Qt::RightButton);

    mouse(QEvent::MouseButtonPress, 300);
    EXPECT_EQ(w->GetCursorMode(), 1);
    EXPECT_TRUE(w->IsTracking());
    mouse(QEvent::MouseMove, 310);
    EXPECT_EQ(w->GetCursorPos().x(), 310);
    mouse(QEvent::MouseButtonRelease, 310);
    EXPECT_FALSE(w->IsTracking());
    mouse(QEvent::MouseMove, 330); // no longer held: stays
    EXPECT_EQ(w->GetCursorPos().x(), 310);
    key(Qt::Key_Right);
    EXPECT_EQ(w->GetCursorPos().x(), 311);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(w->GetCursorPos().x(), 309);
    key(Qt::Key_Up);
    EXPECT_EQ(w->GetCursorPos().x(), 309);
}

// Pictures for a person to look at: the cursor over three aggregations, one
// shorter, calibrated and raw, with the slope lines, in both languages.
// The values beside the graphs are drawn from glyphs kept while they stay
// the same, and only where they land in the window: the pixels are those of
// writing every value afresh, with a few records and with more lines than
// the window holds, as the cursor moves, in other fonts too, and for values
// that are no number.
TEST(CursorPictureTest, KeptValuesDrawTheLiteralPixels)
{
    struct Case {
        const char* name;
        int nRecords;
        QString font; // empty: the window's own
        int nPointSize;
        bool bDamaged; // the second record's light level no number from its point 300
    };
    const Case cases[] = {
        {"three", 3, {}, 0, false},
        {"three damaged", 3, {}, 0, true},
        {"sixty", 60, {}, 0, false},
        {"sixty serif", 60, QStringLiteral("Serif"), 13, false},
        {"sixty mono", 60, QStringLiteral("Monospace"), 7, true},
    };
    for (const Case& c : cases) {
        ViewHost h;
        std::vector<int> all;
        for (int k = 0; k < c.nRecords; ++k) {
            h.Add(MakeAggregation(RECORD_MEASUREMENT, 1200 + 40 * k, k));
            all.push_back(k);
        }
        if (c.bDamaged)
            for (int i = 300; i < h.List().GetAt(1)->m_nPoints; ++i)
                h.List().GetAt(1)->m_pLightLevel[i] = std::nan("");
        h.Select(all);
        h.m_view->m_bShowSlope = 1;
        CSignalWnd* w = h.m_view->GetSignalWnd();
        if (!c.font.isEmpty())
            w->setFont(QFont(c.font, c.nPointSize));
        QImage kept(kCx, kCy, QImage::Format_RGB32);
        for (int x : {300, 301, 302, 640, 300, 880}) {
            w->SetCursorMode(1);
            w->SetCursorPos({x, 200});
            w->SetLiteralDrawing(false);
            w->PaintWindow(kept);
            // As the popup writes them: a value that is no number equals none.
            auto texts = [&] {
                QStringList t;
                for (const InfoRow& row : w->GetInfoWnd()->Rows())
                    t += CAdditionalInfoWnd::RowTexts(row);
                return t;
            };
            const std::vector<InfoRow> rows = w->GetInfoWnd()->Rows();
            const QStringList keptTexts = texts();
            w->SetLiteralDrawing(true);
            EXPECT_EQ(kept, h.Curves(kCx, kCy)) << c.name << " at " << x;
            EXPECT_EQ(keptTexts, texts()) << c.name << " at " << x;
            if (x < 400) // inside every record
                EXPECT_EQ(rows.size(), 2u * size_t(c.nRecords)) << c.name << " at " << x;
        }
    }
}

TEST(CursorPictureTest, PicturesForReview)
{
    ViewHost h;
    for (int k = 0; k < 3; ++k)
        h.Add(MakeAggregation(RECORD_MEASUREMENT, k == 2 ? 1200 : 2400, k));
    h.Select({0, 1, 2});
    CSignalWnd* w = h.m_view->GetSignalWnd();
    h.m_view->m_bShowSlope = 1;
    for (bool bRussian : {false, true}) {
        SetTextLanguageRussian(bRussian);
        for (int bRaw : {0, 1}) {
            h.m_view->m_bUncalibrated = bRaw;
            h.m_view->InvalidateCurves();
            w->SetCursorMode(1);
            w->SetCursorPos({400, 200});
            const QImage image = h.Curves(kCx, kCy);
            EXPECT_EQ(w->GetInfoWnd()->Rows().size(), 6u);
            const QString tag = QString("%1_%2").arg(bRussian ? "ru" : "en", bRaw ? "raw" : "calibrated");
            SaveForReview(image, "cursor_" + tag);
            SaveForReview(w->GetInfoWnd()->grab().toImage(), "popup_" + tag);
        }
    }
    SetTextLanguageRussian(false);
}

} // namespace
} // namespace zorv::test
