// The first paint of a new selection of day-long records (345,600 points
// each, both graphs, 1000 x 700) against a general plotting library drawing
// the same curves into the same image: its first draw, counting the
// hand-over of the curves' values to it. Ten records and forty, all measured
// in one run; BM_FirstPaintRatios reports
//   ten_over_qcustomplot     (target: at most 1)
//   forty_over_qcustomplot   (forty records against its draw of ten)
//   forty_over_ten           (target: at most 4.5)
// Skipped with a message where QCustomPlot is not installed.
#include "benchmarks/viewbench.h"
#include "view/signalwnd.h"

#include <QImage>
#include <QPainter>

#ifdef ZORV_HAVE_QCUSTOMPLOT
#include <qcustomplot.h>
#endif

#include <sched.h>

#include <cstdio>

using namespace zorv;
using namespace zorv::bench;

namespace {

// A view over nRecords day-long records, all selected.
class Scene {
public:
    explicit Scene(int nRecords) : m_image(1000, 700, QImage::Format_RGB32)
    {
        m_view = std::make_unique<CZorvView>(&m_doc);
        m_view->resize(1600, 700);
        for (int k = 0; k < nRecords; ++k)
            m_doc.GetRecords()->Add(test::MakeAggregation(RECORD_MEASUREMENT, kDay, k));
        m_view->SetRecordCount(nRecords);
        m_view->GetListCtrl()->selectAll();
    }
    // Seconds for the first paint after nothing of the records is kept, as
    // when they were just selected.
    double FirstPaint()
    {
        m_view->InvalidateCurves();
        const auto t0 = std::chrono::steady_clock::now();
        m_view->GetSignalWnd()->PaintWindow(m_image);
        benchmark::DoNotOptimize(m_image.constBits());
        return SecondsSince(t0);
    }
    const ListViewItems& Records() const { return *m_doc.GetRecords(); }

private:
    CZorvDoc m_doc;
    std::unique_ptr<CZorvView> m_view;
    QImage m_image;
};

std::unique_ptr<Scene> g_ten, g_forty;

int CoresAvailable()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}

#ifdef ZORV_HAVE_QCUSTOMPLOT
// The same ten records in a QCustomPlot of two axis rectangles, light
// transmission over mean radius, one graph per record in each.
class PlotScene {
public:
    explicit PlotScene(const ListViewItems& records) : m_records(records), m_image(1000, 700, QImage::Format_RGB32)
    {
        m_plot.resize(1000, 700);
        // Drawn without antialiasing, as the curve window draws.
        m_plot.setNotAntialiasedElements(QCP::aeAll);
        m_plot.plotLayout()->clear();
        for (int g = 0; g < 2; ++g) {
            m_rects[g] = new QCPAxisRect(&m_plot);
            m_plot.plotLayout()->addElement(g, 0, m_rects[g]);
        }
        for (int i = 0; i < records.GetCount(); ++i)
            for (int g = 0; g < 2; ++g) {
                QCPAxisRect* r = m_rects[g];
                QCPGraph* graph = m_plot.addGraph(r->axis(QCPAxis::atBottom), r->axis(QCPAxis::atLeft));
                graph->setPen(QPen(QColor::fromHsv(i * 36 % 360, 255, 200)));
                m_graphs[g].push_back(graph);
            }
    }
    // Seconds for handing the curves over and drawing them once.
    double FirstDraw()
    {
        for (int g = 0; g < 2; ++g)
            for (QCPGraph* graph : m_graphs[g])
                graph->data()->clear();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < m_records.GetCount(); ++i) {
            const CListDataItem* r = m_records.GetAt(i);
            const int n = r->m_nPoints;
            QVector<double> keys(n), light(n), radius(n);
            for (int k = 0; k < n; ++k) {
                keys[k] = k;
                light[k] = r->m_pLightLevel[k];
                radius[k] = r->m_pMeanRadius[k];
            }
            m_graphs[0][size_t(i)]->setData(keys, light, true);
            m_graphs[1][size_t(i)]->setData(keys, radius, true);
        }
        m_plot.rescaleAxes();
        m_image.fill(Qt::white);
        {
            QCPPainter painter(&m_image);
            m_plot.toPainter(&painter, m_image.width(), m_image.height());
        }
        benchmark::DoNotOptimize(m_image.constBits());
        return SecondsSince(t0);
    }

private:
    const ListViewItems& m_records;
    QImage m_image;
    QCustomPlot m_plot;
    QCPAxisRect* m_rects[2] = {};
    std::vector<QCPGraph*> m_graphs[2];
};

std::unique_ptr<PlotScene> g_plot;

struct Ratios {
    double ten = 0, forty = 0, fortyOverTen = 0;
    double tTen = 0, tForty = 0, tPlot = 0;
} g_ratios;

void BM_FirstPaintRatios(benchmark::State& state)
{
    double tTen = 0, tForty = 0, tPlot = 0;
    // Each side once before, so that first-use costs of the library and the
    // fonts count on neither side.
    g_ten->FirstPaint();
    g_forty->FirstPaint();
    g_plot->FirstDraw();
    for (auto _ : state) {
        const double a = g_ten->FirstPaint(), b = g_forty->FirstPaint(), c = g_plot->FirstDraw();
        tTen += a;
        tForty += b;
        tPlot += c;
        state.SetIterationTime(a + b + c);
    }
    const double n = double(state.iterations());
    g_ratios = {tTen / tPlot, tForty / tPlot, tForty / tTen, tTen / n, tForty / n, tPlot / n};
    state.counters["ten_over_qcustomplot"] = g_ratios.ten;
    state.counters["forty_over_qcustomplot"] = g_ratios.forty;
    state.counters["forty_over_ten"] = g_ratios.fortyOverTen;
}
BENCHMARK(BM_FirstPaintRatios)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

} // namespace

int main(int argc, char** argv)
{
    return RunViewBenchmarks(
        argc, argv,
        [] {
#ifdef ZORV_HAVE_QCUSTOMPLOT
            g_ten = std::make_unique<Scene>(10);
            g_forty = std::make_unique<Scene>(40);
            g_plot = std::make_unique<PlotScene>(g_ten->Records());
#else
            std::printf("QCustomPlot is not installed: the first paint is not measured against it\n");
#endif
        },
        [] {
#ifdef ZORV_HAVE_QCUSTOMPLOT
            g_plot.reset();
            if (g_ratios.tPlot > 0)
                std::printf("first paint of 10 new day-long records: %.1f ms, QCustomPlot's first draw with hand-over: "
                            "%.1f ms, 40 records: %.1f ms (%d cores)\n"
                            "10 records over QCustomPlot: %.2f (target <= 1)\n"
                            "40 records over QCustomPlot's 10: %.2f\n"
                            "40 records over 10: %.2f (target <= 4.5)\n",
                            1e3 * g_ratios.tTen, 1e3 * g_ratios.tPlot, 1e3 * g_ratios.tForty,
                            CoresAvailable(), g_ratios.ten, g_ratios.forty, g_ratios.fortyOverTen);
#endif
            g_forty.reset();
            g_ten.reset();
        });
}
