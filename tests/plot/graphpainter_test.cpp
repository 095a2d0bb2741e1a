// The graph painter draws from its state alone: no view, no window.
#include "plot/graphpainter.h"
#include "records/listviewitems.h"
#include "tests/support/recordfixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace zorv::test {
namespace {

// The fixture owns the items and the cache because each GraphState only points at them, so both
// must outlive every drawing made from a state.
struct PainterFixture {
    ListViewItems items;
    CRecordCurveCache cache;

    PainterFixture()
    {
        for (int k = 0; k < 3; ++k)
            items.Add(MakeAggregation(RECORD_MEASUREMENT, 2400, k));
    }

    // With bLiteral set, the state has no cache and every value is computed afresh; otherwise it
    // draws through the fixture's one cache, so the two paths can be compared.
    GraphState State(bool bLiteral)
    {
        GraphState s;
        s.pItems = &items;
        s.bCurvesShown = true;
        s.arrSelection = {0, 1, 2};
        s.bSmoothing = 1;
        s.nSlopeHalfInterval = 5;
        s.arrNormLimits = {NormLimit{2.5, 0.5, 2.0, 10, 60, 1, 1, 1, 1, 1, 30}};
        s.crNormLimits = RGBRef(200, 230, 200);
        s.pCache = bLiteral ? nullptr : &cache;
        s.bLiteral = bLiteral;
        return s;
    }

    // Both graphs of the selection, as the curve window lays them out.
    QImage Draw(const GraphState& s)
    {
        // Each call paints onto a fresh white 800 by 600 image, so two drawings compare pixel for
        // pixel.
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter dc(&image);
        dc.setPen(MakePen(Qt::black, 1));
        CGraphPainter painter(s);
        const CRectL rects[2] = {{75, 30, 725, 270}, {75, 330, 725, 570}};
        for (int nGraph : {0, 1}) {
            GraphDrawParams p;
            p.pDC = &dc;
            p.pRect = &rects[nGraph];
            p.bPercent = 1;
            p.bSmoothing = s.bSmoothing;
            p.bShowNorm = 1;
            p.bRecordSet = 1;
            p.nGraph = nGraph;
            painter.DrawGraph(&p);
        }
        return image;
    }
};

// Returns false at the first pixel that is not pure white.
bool AllWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

TEST(GraphPainter, DrawsTheSelectionFromItsStateAsEveryVertexWould)
{
    PainterFixture f;
    // The first drawing fills the cache, the second is answered from its entries, and the third
    // uses no cache; all three must match exactly.
    const QImage kept = f.Draw(f.State(false));
    EXPECT_FALSE(AllWhite(kept));
    EXPECT_GT(f.cache.GetEntryCount(), 0);
    EXPECT_EQ(kept, f.Draw(f.State(false)));
    EXPECT_EQ(kept, f.Draw(f.State(true)));
}

TEST(GraphPainter, DrawsNothingBeforeTheCurvesAreShown)
{
    PainterFixture f;
    GraphState s = f.State(false);
    s.bCurvesShown = false;
    EXPECT_TRUE(AllWhite(f.Draw(s)));
    // Hidden curves must not reach the cache either, not just leave the image blank.
    EXPECT_EQ(f.cache.GetEntryCount(), 0);
}

} // namespace
} // namespace zorv::test
