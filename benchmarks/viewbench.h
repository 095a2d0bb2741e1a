#pragma once
// What the view's benchmarks share: ten records of one length, all selected
// in a view of their own, one scene of each length made when first needed,
// and the program around the benchmarks (offscreen, a profile of its own).
#include "records/listviewitems.h"
#include "records/registry.h"
#include "records/zorvdoc.h"
#include "tests/support/recordfixtures.h"
#include "view/zorvview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace zorv::bench {

constexpr int kRecords = 10;
constexpr int kShort = 1224;
constexpr int kDay = 345600;

inline double SecondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Ten (or nRecords) records of nPoints points, all selected.
class SelectedRecords {
protected:
    explicit SelectedRecords(int nPoints, int nRecords = kRecords)
    {
        m_view = std::make_unique<CZorvView>(&m_doc);
        m_view->resize(1600, 700);
        for (int k = 0; k < nRecords; ++k)
            m_doc.GetRecords()->Add(test::MakeAggregation(RECORD_MEASUREMENT, nPoints, k));
        m_view->SetRecordCount(nRecords);
        m_view->GetListCtrl()->selectAll();
    }

    CZorvDoc m_doc;
    std::unique_ptr<CZorvView> m_view;
};

// The short and the day-long scene, each made when first needed; released
// before the application object goes.
template <class Scene>
class Scenes {
public:
    Scene& Of(int nPoints)
    {
        std::unique_ptr<Scene>& s = nPoints == kShort ? m_short : m_day;
        if (!s)
            s = std::make_unique<Scene>(nPoints);
        return *s;
    }
    void Release()
    {
        m_short.reset();
        m_day.reset();
    }

private:
    std::unique_ptr<Scene> m_short, m_day;
};

// Runs the benchmarks named on the command line in an offscreen application
// whose settings live in a profile of their own: prepare first, then the
// benchmarks, then finish (the scenes go there, the figures are printed).
inline int RunViewBenchmarks(int argc, char** argv, const std::function<void()>& prepare,
                             const std::function<void()>& finish)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir profile;
    Registry::SetBaseFolder(profile.path());
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (finish)
        finish();
    return 0;
}

} // namespace zorv::bench
