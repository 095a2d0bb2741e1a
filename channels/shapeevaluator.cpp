#include "channels/shapeevaluator.h"

#include "channels/proceduretexts.h"
#include "channels/recordblock.h"
#include "records/listdataitem.h"
#include "res/texts.h"

#include <cmath>

namespace zorv {
namespace {

enum : int {
    kWordOnFirst = 0,
    kWordOnLast = 1,
    kWordOffFirst = 2,
    kWordOffLast = 3,
    kWordStirrerOff = 4,
    kByteShapeFactor = 24,
    kByteExtinction = 32,
};

constexpr int kShapeWindowSeconds = kShapeWindowPoints / 4;

} // namespace

CShapeEvaluator::CShapeEvaluator(CZorvDoc* pDoc)
    : m_pDoc(pDoc)
{
}

CShapeEvaluator::~CShapeEvaluator() = default;

ShapeSmoothing::ShapeSmoothing() { level.DesignLowPass(1.0, 0.12, FILTER_BESSEL); }

double ShapePhaseMeanOf(ShapeSmoothing& s, const double* pLight, int nPoints)
{
    if (nPoints < 1)
        return 0.0;
    for (int k = 0; k < kShapePriming; ++k)
        s.level.ProcessSample(pLight[0]);
    double sum = 0;
    for (int j = 0; j < nPoints; ++j) {
        double y = s.level.ProcessSample(pLight[j]);
        if (!(y >= kShapeLevelFloor))
            y = kShapeLevelFloor;
        sum += y;
    }
    return sum / nPoints;
}

bool ShapeValuesOf(double dOn, double dOff, double dWater, ShapeValues& v)
{
    if (!std::isfinite(dOn) || !std::isfinite(dOff) || !std::isfinite(dWater))
        return false;
    if (dOff == 0 || dWater == 0 || dOn == 0 || dOff * dWater < 0 || dOff == dWater)
        return false;
    v.dExtinction = std::log(dWater / dOff);
    v.dShapeFactor = std::log(dOff / dOn) / std::log(dOff / dWater) * 100;
    return true;
}

QString ShapeResultMessage(const ShapeValues& v)
{
    return QString::asprintf(LoadText(IDS_SHAPE_RESULT).toUtf8().constData(), v.dShapeFactor, v.dExtinction);
}

ShapeBlock ShapeBlockOf(int nOnSeconds, int nOffSeconds, int nStirrerOffSecond, const ShapeValues& v)
{
    ShapeBlock b;
    b.nOnFirst = nOnSeconds - kShapeWindowSeconds;
    b.nOnLast = nOnSeconds - 1;
    b.nOffFirst = nOffSeconds - kShapeWindowSeconds;
    b.nOffLast = nOffSeconds - 1;
    b.nStirrerOff = nStirrerOffSecond;
    b.dShapeFactor = v.dShapeFactor;
    b.dExtinction = v.dExtinction;
    return b;
}

// The layout, listed once for both ways.
static void ExchangeShapeBlock(recordblock::Exchange& ex, ShapeBlock& b)
{
    ex.Word(kWordOnFirst, b.nOnFirst);
    ex.Word(kWordOnLast, b.nOnLast);
    ex.Word(kWordOffFirst, b.nOffFirst);
    ex.Word(kWordOffLast, b.nOffLast);
    ex.Word(kWordStirrerOff, b.nStirrerOff);
    ex.Double(kByteShapeFactor, b.dShapeFactor);
    ex.Double(kByteExtinction, b.dExtinction);
}

void WriteShapeBlock(CListDataItem& item, const ShapeBlock& b) { recordblock::StoreBlock(item, b, ExchangeShapeBlock); }

ShapeBlock ReadShapeBlock(const CListDataItem& item) { return recordblock::LoadBlock(item, ExchangeShapeBlock); }

} // namespace zorv
