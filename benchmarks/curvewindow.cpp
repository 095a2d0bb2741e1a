// Painting the curve window at 1000 x 700 with ten selected records of 1,224
// and of 345,600 points (a day), cold (the first paint after the records or
// the display changed) and warm (a repaint, as while the cursor moves), and
// the day's records drawn with every vertex and everything computed afresh.
// A warm paint keeps the picture of the graphs; the graphs drawn again from
// the kept curves (smoothed curves, extremes, merged vertices) are timed too.
// Moving the cursor over the day's records repaints the window with each
// record's values at a new cursor index (the slope lines on).
// BM_CurveWindowRatios times all sides in every run and reports
//   warm_day_over_warm_short      (target: at most 3)
//   literal_day_over_warm_day     (target: at least 20)
//   cursor_day_over_warm_day      (target: at most 2)
//   graphs_day_over_graphs_short  and  literal_day_over_graphs_day
// BM_ManyRecordsRatios sets 100 selected day-long records against the ten:
//   cursor_100_over_10  (target: at most 2)
//   graphs_100_over_10  (target: at most 10)
#include "benchmarks/viewbench.h"
#include "view/signalwnd.h"

#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace zorv;
using namespace zorv::bench;

namespace {

// A view over ten (or nRecords) records, all selected, with the slope lines on.
class Scene : SelectedRecords {
public:
    explicit Scene(int nPoints, int nRecords = kRecords)
        : SelectedRecords(nPoints, nRecords), m_image(1000, 700, QImage::Format_RGB32)
    {
        m_view->m_bShowSlope = 1;
    }
    // Seconds for a warm paint with the cursor at the next place of a drag
    // across the plot, one pixel on at a time. The cursor stays until hidden.
    double MoveCursor()
    {
        CSignalWnd* w = m_view->GetSignalWnd();
        m_nCursorX = m_nCursorX >= m_image.width() - 80 ? 80 : m_nCursorX + 1;
        w->SetCursorMode(1);
        w->SetCursorPos({m_nCursorX, 100});
        return Paint(false, false);
    }
    void HideCursor()
    {
        m_view->GetSignalWnd()->SetCursorMode(0);
        Paint(false, false);
    }
    // Seconds for one paint of the window's picture, as the window paints it
    // (bKept false: its graphs drawn again from the kept curves).
    double Paint(bool bCold, bool bLiteral, bool bKept = true)
    {
        CSignalWnd* w = m_view->GetSignalWnd();
        w->SetLiteralDrawing(bLiteral);
        if (bCold)
            m_view->InvalidateCurves();
        const auto t0 = std::chrono::steady_clock::now();
        if (bKept) {
            w->PaintWindow(m_image);
        } else {
            QPainter p(&m_image);
            p.setPen(MakePen(Qt::black, 1));
            w->DrawContents(p, m_image.width(), m_image.height());
        }
        benchmark::DoNotOptimize(m_image.constBits());
        return SecondsSince(t0);
    }

private:
    QImage m_image;
    int m_nCursorX = 80;
};

Scenes<Scene> g_scenes;

Scene& SceneOf(int nPoints) { return g_scenes.Of(nPoints); }

// Modes: 0 cold, 1 warm, 2 the graphs drawn again from the kept curves (as
// when the picture of the graphs cannot be kept), 3 literal, 4 a warm paint
// with the cursor moved.
void BM_CurveWindowPaint(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    const int nMode = int(state.range(1));
    const bool bLiteral = nMode == 3, bKept = nMode != 2;
    scene.Paint(false, bLiteral, bKept); // what the warm cases keep
    for (auto _ : state)
        state.SetIterationTime(nMode == 4 ? scene.MoveCursor() : scene.Paint(nMode == 0, bLiteral, bKept));
    scene.HideCursor();
}
BENCHMARK(BM_CurveWindowPaint)
    ->ArgNames({"points", "cold0_warm1_graphs2_literal3_cursor4"})
    ->Args({kShort, 0})
    ->Args({kShort, 1})
    ->Args({kShort, 2})
    ->Args({kDay, 0})
    ->Args({kDay, 1})
    ->Args({kDay, 2})
    ->Args({kDay, 3})
    ->Args({kDay, 4})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

struct Ratios {
    double warm = 0, literal = 0, cursor = 0, graphs = 0, literalGraphs = 0;
} g_ratios;

void BM_CurveWindowRatios(benchmark::State& state)
{
    Scene& shortScene = SceneOf(kShort);
    Scene& dayScene = SceneOf(kDay);
    shortScene.Paint(false, false);
    dayScene.Paint(false, false);
    double tShort = 0, tDay = 0, tCursor = 0, tShortGraphs = 0, tDayGraphs = 0, tLiteral = 0;
    for (auto _ : state) {
        // Warm paints are short: many of them against one literal paint.
        for (int k = 0; k < 20; ++k) {
            tShort += shortScene.Paint(false, false) / 20;
            tDay += dayScene.Paint(false, false) / 20;
            tShortGraphs += shortScene.Paint(false, false, false) / 20;
            tDayGraphs += dayScene.Paint(false, false, false) / 20;
        }
        // A drag: the popup stays shown while the cursor moves.
        dayScene.MoveCursor();
        for (int k = 0; k < 20; ++k)
            tCursor += dayScene.MoveCursor() / 20;
        dayScene.HideCursor();
        tLiteral += dayScene.Paint(false, true);
        state.SetIterationTime(tLiteral);
    }
    g_ratios = {tDay / tShort, tLiteral / tDay, tCursor / tDay, tDayGraphs / tShortGraphs, tLiteral / tDayGraphs};
    state.counters["warm_day_over_warm_short"] = g_ratios.warm;
    state.counters["literal_day_over_warm_day"] = g_ratios.literal;
    state.counters["cursor_day_over_warm_day"] = g_ratios.cursor;
    state.counters["graphs_day_over_graphs_short"] = g_ratios.graphs;
    state.counters["literal_day_over_graphs_day"] = g_ratios.literalGraphs;
}
BENCHMARK(BM_CurveWindowRatios)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kManyRecords = 100;
std::unique_ptr<Scene> g_pMany;

struct ManyRatios {
    double cursor = 0, graphs = 0;
} g_many;

void BM_ManyRecordsRatios(benchmark::State& state)
{
    Scene& ten = SceneOf(kDay);
    if (!g_pMany)
        g_pMany = std::make_unique<Scene>(kDay, kManyRecords);
    Scene& many = *g_pMany;
    ten.Paint(false, false, false);
    many.Paint(false, false, false);
    double tTenCursor = 0, tManyCursor = 0, tTenGraphs = 0, tManyGraphs = 0;
    for (auto _ : state) {
        for (int k = 0; k < 5; ++k) {
            tTenGraphs += ten.Paint(false, false, false) / 5;
            tManyGraphs += many.Paint(false, false, false) / 5;
        }
        ten.MoveCursor();
        many.MoveCursor();
        for (int k = 0; k < 20; ++k) {
            tTenCursor += ten.MoveCursor() / 20;
            tManyCursor += many.MoveCursor() / 20;
        }
        ten.HideCursor();
        many.HideCursor();
        state.SetIterationTime(tManyGraphs);
    }
    const double n = double(state.iterations());
    state.counters["cursor_10_ms"] = tTenCursor / n * 1e3;
    state.counters["cursor_100_ms"] = tManyCursor / n * 1e3;
    state.counters["graphs_10_ms"] = tTenGraphs / n * 1e3;
    state.counters["graphs_100_ms"] = tManyGraphs / n * 1e3;
    g_many = {tManyCursor / tTenCursor, tManyGraphs / tTenGraphs};
    state.counters["cursor_100_over_10"] = g_many.cursor;
    state.counters["graphs_100_over_10"] = g_many.graphs;
}
BENCHMARK(BM_ManyRecordsRatios)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunViewBenchmarks(argc, argv, {}, [] {
        g_pMany.reset();
        g_scenes.Release();
        if (g_many.cursor > 0)
            std::printf("cursor move, 100 records of a day over ten: %.2f (target <= 2)\n"
                        "graphs drawn again from the kept curves, 100 records of a day over ten: %.2f "
                        "(target <= 10)\n",
                        g_many.cursor, g_many.graphs);
        if (g_ratios.warm > 0)
            std::printf("warm repaint, a day over 1,224 points: %.2f (target <= 3)\n"
                        "literal over warm repaint, a day of points: %.1f (target >= 20)\n"
                        "cursor move over warm repaint, ten records of a day: %.2f (target <= 2)\n"
                        "graphs drawn again from the kept curves, a day over 1,224 points: %.2f\n"
                        "literal over graphs drawn again from the kept curves, a day of points: %.1f\n",
                        g_ratios.warm, g_ratios.literal, g_ratios.cursor, g_ratios.graphs, g_ratios.literalGraphs);
    });
}
