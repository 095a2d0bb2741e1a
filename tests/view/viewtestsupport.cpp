#include "tests/view/viewtestsupport.h"

#include "records/listviewitems.h"
#include "records/registry.h"
#include "view/signalwnd.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zorv::test {

CListDataItem MakeAggregation(int nType, int nPoints, int nSeed, float dose)
{
    CListDataItem r = MakeRecord(nType, 0);
    if (nType == RECORD_MEASUREMENT || nType == RECORD_RAW_MEASUREMENT)
        r.SetDose(dose);
    r.m_strName = QStringLiteral("ADP %1").arg(nSeed);
    r.m_nChannel = nSeed % 4;
    const int c = std::min(24, nPoints / 4);
    const double base = 2000 + 37 * nSeed, water = 3000 + 11 * nSeed;
    const double amplitude = 0.3 + 0.1 * (nSeed % 5);
    const double tau = std::max(10.0, (nPoints - c) / (4.0 + nSeed % 3));
    std::vector<double> light(size_t(std::max(0, nPoints))), radius(light.size());
    uint32_t noise = 12345u + uint32_t(nSeed) * 7919u;
    auto next = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return double(noise >> 8) / double(1u << 24) - 0.5;
    };
    for (int i = 0; i < nPoints; ++i) {
        const double t = std::max(0, i - c) / tau;
        const double rise = 1 - std::exp(-t * t);
        light[size_t(i)] = base + amplitude * (water - base) * rise + 6 * next();
        radius[size_t(i)] = 1.0 + 1.5 * t * std::exp(1 - t) * (1 + 0.02 * nSeed) + 0.03 * next();
    }
    auto [lMin, lMax] = std::minmax_element(light.begin(), light.end());
    auto [rMin, rMax] = std::minmax_element(radius.begin(), radius.end());
    const bool bAny = nPoints > 0;
    r.SetCurves(
        r.m_nChannel, [&](int, int i) { return light[size_t(i)]; }, bAny ? *lMax : 0, bAny ? *lMin : 0,
        [&](int, int i) { return light[size_t(i)]; }, bAny ? *lMax : 0, bAny ? *lMin : 0,
        [&](int, int i) { return radius[size_t(i)]; }, bAny ? *rMax : 0, bAny ? *rMin : 0, std::max(0, nPoints));
    r.m_nCheckPoint = nPoints > 0 ? c : 0;
    r.m_dCheckLightLevel = bAny && c > 0 ? light[size_t(c - 1)] : base;
    r.m_dCheckMeanRadius = bAny && c > 0 ? radius[size_t(c - 1)] : 1.0;
    r.m_dWaterLevel = water;
    if (nType == RECORD_RAW_MEASUREMENT) {
        // 3200 raw samples per point around its light level, with a
        // fluctuation: the raw display then spans the graph's width.
        std::vector<uint16_t> raw(size_t(std::max(0, nPoints)) * 3200);
        for (size_t k = 0; k < raw.size(); ++k)
            raw[k] = uint16_t(light[k / 3200] + 40 * next());
        r.SetRawData(raw.data(), int(raw.size()));
    }
    return r;
}

ViewSandbox::ViewSandbox()
{
    Registry::SetBaseFolder(m_dir.filePath(QStringLiteral("registry")));
    SetFileDialogs(this);
}

ViewSandbox::~ViewSandbox()
{
    SetFileDialogs(nullptr);
    Registry::SetBaseFolder(QString());
}

bool ViewSandbox::GetOpenFileName(const FileDialogRequest&, QString& path)
{
    path = Path(QStringLiteral("opened.qzv"));
    return true;
}

bool ViewSandbox::GetSaveFileName(const FileDialogRequest&, QString& path)
{
    path = Path(QStringLiteral("saved.qzv"));
    return true;
}

ViewHost::ViewHost(int cx, int cy)
{
    m_view = std::make_unique<CZorvView>(&m_doc);
    m_view->resize(cx, cy);
    m_view->RecalcLayout(); // a hidden widget has its resize event only when shown
}

ViewHost::~ViewHost() { m_view.reset(); }

void ViewHost::Add(const CListDataItem& r)
{
    List().Add(r);
    m_view->SetRecordCount(List().GetCount());
}

void ViewHost::Select(const std::vector<int>& rows)
{
    CRecordListCtrl* list = m_view->GetListCtrl();
    QItemSelection sel;
    for (int row : rows)
        sel.select(list->model()->index(row, 0), list->model()->index(row, CRecordListModel::COL_COUNT - 1));
    list->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

QImage ViewHost::Curves(int cx, int cy)
{
    CSignalWnd* w = m_view->GetSignalWnd();
    if (cx <= 0 || cy <= 0) {
        cx = w->width();
        cy = w->height();
    }
    QImage image(cx, cy, QImage::Format_RGB32);
    QPainter p(&image);
    p.setFont(w->font());
    p.setPen(MakePen(Qt::black, 1));
    w->DrawContents(p, cx, cy);
    return image;
}

void SaveForReview(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZORV_REVIEW_DIR");
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace zorv::test
