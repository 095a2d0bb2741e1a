/*
 * Draws a channel's signal pane. On each paint the widget copies the channel's new points from the
 * measurement engine under the channel lock and sends the status texts to the host. It then draws
 * the light graph above and the radius graph below, each with axes and a smoothed curve, into an
 * off-screen image that is copied to the widget. RequestRepaint paces repaints through
 * RepaintThrottle and a single-shot timer, and paintEvent records the time that the next delay is
 * counted from. The copied buffers only grow by appending; a channel change or a shrinking point
 * count drops them, while the two value ranges persist between paints until ResetRanges.
 */
#include "channels/cuvettesignalwnd.h"

#include "instrument/measurementengine.h"
#include "lib/clock.h"
#include "res/texts.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zorv {
namespace {

} // namespace

QString FormatElapsed(int64_t nSeconds)
{
    // Negative input is clamped to zero. For example, 3725 gives 01:02:05, since 3725/3600 = 1,
    // 3725/60 % 60 = 2 and 3725 % 60 = 5.
    const int64_t s = std::max<int64_t>(nSeconds, 0);
    return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                             static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
}

QString TemperatureText(bool bOutOfRange, int nTemperature)
{
    if (!bOutOfRange)
        return QString::number(nTemperature);
    // When out of range, 43 reads ">42" and every other value reads "<25".
    return nTemperature == 43 ? QStringLiteral(">42") : QStringLiteral("<25");
}

int RepaintThrottle::DelayMs(int64_t nNowMs) const
{
    // Before the first paint there is nothing to wait for.
    if (!m_bPainted)
        return 0;
    // The wait is what remains of the interval since the last paint, clamped to 0..40. With the
    // last paint at 1000, a call at 1015 gives 25, at 1050 gives 0, and a clock that went back
    // gives at most 40.
    return static_cast<int>(std::clamp<int64_t>(m_nLastMs + kMinIntervalMs - nNowMs, 0, kMinIntervalMs));
}

void RepaintThrottle::Painted(int64_t nNowMs)
{
    m_bPainted = true;
    m_nLastMs = nNowMs;
}

void CCuvetteSignalWnd::FiniteExtremes::Add(double v)
{
    // NaN and infinities are skipped, so the bounds hold only finite values; while bAny is false,
    // dMin and dMax are not meaningful.
    if (!std::isfinite(v))
        return;
    // The first finite value seeds both bounds.
    if (!bAny) {
        bAny = true;
        dMax = dMin = v;
        return;
    }
    dMax = std::max(dMax, v);
    dMin = std::min(dMin, v);
}


// A null engine means the global g_engine, held by reference for the widget's lifetime.
CCuvetteSignalWnd::CCuvetteSignalWnd(QWidget* pParent, CMeasurementEngine* pEngine)
    : QWidget(pParent)
    , m_engine(pEngine ? *pEngine : g_engine)
{
    // Every pixel comes from the image: no background to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_repaintTimer.setSingleShot(true);
    // The timer fires a single update. RequestRepaint starts it only when it is idle, so requests
    // made while it is pending collapse into one repaint.
    connect(&m_repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// Until this sets the host, Draw paints only white.
bool CCuvetteSignalWnd::Create(ICuvetteSignalHost* pFrameWnd, int nID)
{
    m_pFrameWnd = pFrameWnd;
    setObjectName(QString::number(nID));
    setWindowTitle(QStringLiteral("Signal"));
    show();
    return true;
}

void CCuvetteSignalWnd::ResetRanges()
{
    // The ranges are reset before the points are dropped, so the next paint rebuilds both from
    // scratch.
    m_rangeLight = SignalRange();
    m_rangeRadius = SignalRange();
    DropPoints();
}

// The finite extremes are reset with the buffers so that they describe only buffered points.
void CCuvetteSignalWnd::DropPoints()
{
    m_light.clear();
    m_radius.clear();
    m_nPoints = 0;
    m_finiteLight = FiniteExtremes();
    m_finiteRadius = FiniteExtremes();
}

void CCuvetteSignalWnd::RequestRepaint()
{
    // A pending timer already covers this request.
    if (m_repaintTimer.isActive())
        return;
    // A zero delay repaints now; otherwise the timer fires once the interval since the last paint
    // has passed.
    const int delay = m_throttle.DelayMs(Clock().NowMs());
    if (delay <= 0)
        update();
    else
        m_repaintTimer.start(delay);
}

void CCuvetteSignalWnd::TakeNewPoints(int nChannel)
{
    // Points from another channel are discarded. m_nChannel starts at -1, so the first call always
    // drops the empty buffers.
    if (nChannel != m_nChannel) {
        DropPoints();
        m_nChannel = nChannel;
    }
    // An invalid channel leaves no points, and Draw then stops at its point-count check.
    if (nChannel < 0 || nChannel >= CHANNEL_COUNT) {
        m_nPoints = 0;
        return;
    }
    // The lock spans count, data and extremes so that they agree with each other.
    std::lock_guard<std::recursive_mutex> lock(m_engine.ChannelLock(nChannel));
    // The engine's count is clamped to 0..MAX_POINTS before indexing its arrays.
    const int n = std::clamp(m_engine.GetPointCount(nChannel), 0, MAX_POINTS);
    // Fewer points than copied: the channel was reset, take it from the start.
    if (n < static_cast<int>(m_light.size()))
        DropPoints();
    const double* pLight = m_engine.GetLightLevelData(nChannel);
    const double* pRadius = m_engine.GetMeanRadiusData(nChannel);
    // Only indices from the current buffer size up to n are appended. For example, with 100
    // buffered and n = 130, indices 100..129 are copied.
    for (int i = static_cast<int>(m_light.size()); i < n; ++i) {
        m_light.push_back(pLight[i]);
        m_radius.push_back(pRadius[i]);
        m_finiteLight.Add(pLight[i]);
        m_finiteRadius.Add(pRadius[i]);
    }
    m_nPoints = n;
    // These extremes may be non-finite; Draw then falls back to m_finiteLight and m_finiteRadius.
    m_dLightMax = m_engine.GetLightLevelMax(nChannel);
    m_dLightMin = m_engine.GetLightLevelMin(nChannel);
    m_dRadiusMax = m_engine.GetMeanRadiusMax(nChannel);
    m_dRadiusMin = m_engine.GetMeanRadiusMin(nChannel);
}

void CCuvetteSignalWnd::PaintInto(QImage& image)
{
    QPainter dc(&image);
    dc.setFont(font());
    // The logical size keeps drawing coordinates equal to widget coordinates whatever the device
    // pixel ratio.
    const QSizeF size = image.deviceIndependentSize();
    Draw(dc, static_cast<int>(size.width()), static_cast<int>(size.height()));
}

void CCuvetteSignalWnd::paintEvent(QPaintEvent*)
{
    // The image is sized in physical pixels and reallocated only on a size change. For example, a
    // 400×300 widget at ratio 1.5 gives a 600×450 image.
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_image.size() != pixels) {
        m_image = QImage(pixels, QImage::Format_RGB32);
        m_image.setDevicePixelRatio(dpr);
    }
    PaintInto(m_image);
    QPainter(this).drawImage(0, 0, m_image);
    // The paint time is recorded after drawing; the throttle counts the next interval from here.
    m_throttle.Painted(Clock().NowMs());
}

// Draws the time axis on the bottom edge, updates the persistent range in place from the extremes,
// then draws the value axis on the left edge. That axis is appended to m_arrValueAxes, so the
// lower graph, drawn first, comes first.
void CCuvetteSignalWnd::DrawGraph(QPainter& dc, const CRectL& rc, int t0, int t1, SignalRange& range,
                                  double dMax, double dMin, const SignalGraphLimits& limits, int nLabelKind)
{
    SignalAxisParams time;
    time.ptStart = QPoint(rc.left, rc.bottom);
    time.ptEnd = QPoint(rc.right, rc.bottom);
    time.nTimeFrom = t0;
    time.nTimeTo = t1;
    time.rcGraph = rc;
    time.nTickLength = 5;
    DrawTimeAxis(dc, time);

    UpdateSignalRange(range, dMax, dMin, m_pFrameWnd->IsCalibratedMode(), limits);

    SignalAxisParams value;
    value.ptStart = QPoint(rc.left, rc.bottom);
    value.ptEnd = QPoint(rc.left, rc.top);
    value.nLabelKind = nLabelKind;
    value.rcGraph = rc;
    value.nTickLength = 5;
    value.dUpper = range.dUpper;
    value.dLower = range.dLower;
    DrawPaneValueAxis(dc, value);
    m_arrValueAxes.push_back(value);
}

void CCuvetteSignalWnd::Draw(QPainter& dc, int w, int h)
{
    // Before anything else, so that a pane with nothing to show is white.
    dc.fillRect(0, 0, w, h, Qt::white);
    // The list is cleared each paint so it holds only this paint's axes.
    m_arrValueAxes.clear();
    if (!m_pFrameWnd)
        return;
    const ICuvetteSignalHost& host = *m_pFrameWnd;
    const int ch = host.GetChannel();
    const int lineHeight = dc.fontMetrics().lineSpacing();

    TakeNewPoints(ch);
    // At least two points are needed; with 0 or 1 the pane stays white.
    if (m_nPoints - 1 <= 0)
        return;

    SignalStatusTexts status;
    status.strMeasuringTime = FormatElapsed(host.GetElapsedSeconds());
    status.strTemperature = TemperatureText(m_engine.IsTemperatureOutOfRange(ch), m_engine.GetTemperature(ch));
    status.strStirring = QString::number(m_engine.GetStirringSpeed(ch) * 100);
    status.strStirringLabel = LoadText(m_engine.IsStirrerOn(ch) ? IDS_STIRRING_ON : IDS_STIRRING_OFF);
    // The status texts are sent before the NeedToDraw check, so they update even when no graph is
    // drawn.
    m_pFrameWnd->ShowStatusTexts(status);

    // The visible window is [scroll, scroll + step] seconds; for example, a scroll of 30 and a
    // step of 60 give 30..90.
    m_nTimeWindow = host.GetExtensionStep();
    const int t0 = host.GetScrollPos();
    const int t1 = t0 + m_nTimeWindow;
    if (!host.NeedToDraw())
        return;

    dc.save();
    dc.setPen(QPen(Qt::black, 1));
    // This line divides the upper and lower halves.
    dc.drawLine(0, h / 2 - 1, w, h / 2 - 1);

    const bool bCalibrated = host.IsCalibratedMode();
    const double checkLight = host.GetCheckLightLevel();
    const double checkRadius = host.GetCheckMeanRadius();
    const double water = host.GetWaterLevel();

    // Non-finite channel extremes are replaced by those of the copied points.
    double lightMax = std::isfinite(m_dLightMax) ? m_dLightMax : m_finiteLight.dMax;
    double lightMin = std::isfinite(m_dLightMin) ? m_dLightMin : m_finiteLight.dMin;
    double radiusMax = std::isfinite(m_dRadiusMax) ? m_dRadiusMax : m_finiteRadius.dMax;
    double radiusMin = std::isfinite(m_dRadiusMin) ? m_dRadiusMin : m_finiteRadius.dMin;
    // Light becomes a percentage of the span from the check level to the water level. For example,
    // check 200, water 1200 and max 700 give (700 − 200) / 1000 × 100 = 50. Radius becomes a ratio
    // to the check radius. The 1e-10 avoids dividing by exactly zero when the two levels are equal
    // or the check radius is 0.
    if (bCalibrated) {
        const double lightScale = water - checkLight + 1e-10;
        lightMax = (lightMax - checkLight) / lightScale * 100;
        lightMin = (lightMin - checkLight) / lightScale * 100;
        radiusMax /= checkRadius + 1e-10;
        radiusMin /= checkRadius + 1e-10;
    }

    const CRectL rcLower{75, h / 2 + lineHeight + 10, w - 75, h - 30};
    // The lower graph is drawn first so that its axis leads GetValueAxes.
    DrawGraph(dc, rcLower, t0, t1, m_rangeRadius, radiusMax, radiusMin, RADIUS_GRAPH_LIMITS,
              bCalibrated ? LABEL_RELATIVE : LABEL_RAW_RADIUS);
    const CRectL rcUpper{75, lineHeight + 10, w - 75, h / 2 - 30};
    DrawGraph(dc, rcUpper, t0, t1, m_rangeLight, lightMax, lightMin, LIGHT_GRAPH_LIMITS,
              bCalibrated ? LABEL_PERCENT : LABEL_RAW_LIGHT);

    const int checkPoint = host.GetCheckPoint();
    // The curves are drawn only when more points exist than the check point.
    if (m_nPoints > checkPoint) {
        // The check point is time 0; a check point of 0 starts at the first point.
        const int start = std::max(checkPoint - 1, 0);
        SmoothedCurveParams curve;
        curve.pLightLevel = m_light.data() + start;
        curve.pMeanRadius = m_radius.data() + start;
        curve.dWaterLevel = water;
        curve.nPoints = m_nPoints - start;
        // The seconds window is converted into point indices counted from the start point.
        curve.nFirst = t0 * POINTS_PER_SECOND;
        curve.nLast = t1 * POINTS_PER_SECOND;
        // Both calls share the curve parameters; only the per-graph fields are overwritten.
        auto drawCurve = [&](const SignalRange& range, double checkLevel, int nKind, const CRectL& rc,
                             int yLabel, int nLabel) {
            curve.dUpper = range.dUpper;
            curve.dLower = range.dLower;
            curve.dCheckLevel = checkLevel;
            curve.nKind = nKind;
            curve.rc = rc;
            dc.setPen(QPen(QColor(0, 0, 255), 1));
            DrawSmoothedCurve(dc, curve);
            // The label in the text colour, black.
            dc.setPen(Qt::black);
            DrawTextAt(dc, 0, yLabel, LoadText(nLabel));
        };
        drawCurve(m_rangeLight, checkLight, bCalibrated ? SMOOTHED_LIGHT_PERCENT : SMOOTHED_LIGHT_RAW, rcUpper, 0,
                  IDS_LIGHT_TRANSMISSION);
        drawCurve(m_rangeRadius, checkRadius, bCalibrated ? SMOOTHED_RADIUS_RELATIVE : SMOOTHED_RADIUS_RAW, rcLower,
                  h / 2, IDS_MEAN_RADIUS);
    }
    // Restores the painter state saved before drawing the graphs.
    dc.restore();
}

} // namespace zorv
