// Printing both graphs of ten selected records with their maxima lines ("&M")
// to a PDF of 1200 dots per inch, and the clipboard's SVG picture of one
// graph, at 1,224 and at 345,600 points (a day) per record. The records have
// been shown in the curve window before, as when a user prints them; the
// first print of a record (its curves smoothed anew) is timed as "cold".
// BM_PrintExportRatios times both sizes in every run and reports
//   pdf_day_over_short, svg_day_over_short   (target: at most 5)
//   pdf_first_over_again: the first print of the day's records after they
//     were shown against printing them again   (target: at most 1.5)
//   pdf_day_bytes (target: under 3 MB), svg_day_bytes (target: under 1 MB)
#include "benchmarks/viewbench.h"
#include "output/graphicsexport.h"
#include "output/printsettings.h"
#include "records/settingsstore.h"
#include "view/signalwnd.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QPageSize>
#include <QPdfWriter>

#include <cstdio>

using namespace zorv;
using namespace zorv::bench;

namespace {

struct Output {
    double dSeconds = 0;
    qint64 nBytes = 0;
};

// A view over ten records, all selected and drawn once in the curve window.
class Scene : SelectedRecords {
public:
    explicit Scene(int nPoints) : SelectedRecords(nPoints) { Show(); }
    void Show()
    {
        QImage window(1000, 700, QImage::Format_RGB32);
        m_view->GetSignalWnd()->PaintWindow(window);
    }
    Output Pdf(bool bCold)
    {
        if (bCold) {
            m_view->InvalidateCurves();
            Show();
        }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const auto t0 = std::chrono::steady_clock::now();
        {
            QPdfWriter pdf(&buffer);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            pdf.setResolution(1200);
            benchmark::DoNotOptimize(m_view->PrintOn(pdf));
        }
        return {SecondsSince(t0), buffer.size()};
    }
    Output Svg()
    {
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<QMimeData> data(MakeClipboardPicture(m_view->MakeGraphSource(), ExportOptions{}));
        const double s = SecondsSince(t0);
        return {s, data ? data->data(QString::fromLatin1(kSvgMimeType)).size() : 0};
    }

};

Scenes<Scene> g_scenes;

Scene& SceneOf(int nPoints) { return g_scenes.Of(nPoints); }

// Modes: 0 PDF, 1 PDF cold, 2 clipboard SVG.
void BM_PrintExport(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    const int nMode = int(state.range(1));
    Output o = nMode == 2 ? scene.Svg() : scene.Pdf(false); // what the warm cases keep
    for (auto _ : state) {
        o = nMode == 2 ? scene.Svg() : scene.Pdf(nMode == 1);
        state.SetIterationTime(o.dSeconds);
    }
    state.counters["bytes"] = double(o.nBytes);
}
BENCHMARK(BM_PrintExport)
    ->ArgNames({"points", "pdf0_pdfcold1_svg2"})
    ->Args({kShort, 0})
    ->Args({kShort, 1})
    ->Args({kShort, 2})
    ->Args({kDay, 0})
    ->Args({kDay, 1})
    ->Args({kDay, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

struct Figures {
    double pdf = 0, pdfCold = 0, svg = 0, pdfFirst = 0;
    qint64 pdfBytes = 0, svgBytes = 0;
} g_figures;

void BM_PrintExportRatios(benchmark::State& state)
{
    Scene& shortScene = SceneOf(kShort);
    Scene& dayScene = SceneOf(kDay);
    double tShort = 0, tDay = 0, tShortCold = 0, tDayCold = 0, tShortSvg = 0, tDaySvg = 0;
    Output day, daySvg;
    for (auto _ : state) {
        // The first print after the records were shown.
        tShortCold += shortScene.Pdf(true).dSeconds;
        tDayCold += dayScene.Pdf(true).dSeconds;
        // Printed again, as a preview draws its pages again; the picture
        // exported again.
        shortScene.Svg();
        dayScene.Svg();
        tShort += shortScene.Pdf(false).dSeconds;
        day = dayScene.Pdf(false);
        tDay += day.dSeconds;
        tShortSvg += shortScene.Svg().dSeconds;
        daySvg = dayScene.Svg();
        tDaySvg += daySvg.dSeconds;
        state.SetIterationTime(tDay);
    }
    const double n = double(state.iterations());
    state.counters["pdf_short_ms"] = tShort / n * 1e3;
    state.counters["pdf_day_ms"] = tDay / n * 1e3;
    state.counters["svg_short_ms"] = tShortSvg / n * 1e3;
    state.counters["svg_day_ms"] = tDaySvg / n * 1e3;
    g_figures = {tDay / tShort, tDayCold / tShortCold, tDaySvg / tShortSvg, tDayCold / tDay, day.nBytes,
                 daySvg.nBytes};
    state.counters["pdf_day_over_short"] = g_figures.pdf;
    state.counters["pdf_cold_day_over_short"] = g_figures.pdfCold;
    state.counters["pdf_first_over_again"] = g_figures.pdfFirst;
    state.counters["svg_day_over_short"] = g_figures.svg;
    state.counters["pdf_day_bytes"] = double(day.nBytes);
    state.counters["svg_day_bytes"] = double(daySvg.nBytes);
}
BENCHMARK(BM_PrintExportRatios)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Both graphs with their maxima lines.
    auto prepare = [] {
        PrintSettings print;
        print.m_strSubtitle = QStringLiteral("&N &C &M");
        print.m_nGraphMode = GRAPH_BOTH;
        print.Save(g_settings, false);
    };
    return RunViewBenchmarks(argc, argv, prepare, [] {
        g_scenes.Release();
        if (g_figures.pdf > 0)
            std::printf("PDF of both graphs with maxima, a day over 1,224 points: %.2f (target <= 5), "
                        "first print %.2f\n"
                        "first print of a day's records after they were shown over printing them again: %.2f "
                        "(target <= 1.5)\n"
                        "clipboard SVG, a day over 1,224 points: %.2f (target <= 5)\n"
                        "sizes for a day of points: PDF %lld bytes (target < 3 MB), SVG %lld bytes (target < 1 MB)\n",
                        g_figures.pdf, g_figures.pdfCold, g_figures.pdfFirst, g_figures.svg, static_cast<long long>(g_figures.pdfBytes),
                        static_cast<long long>(g_figures.svgBytes));
    });
}
