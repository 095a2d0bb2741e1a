#pragma once
// The signal pane of a channel window: light transmission in the upper half,
// mean radius in the lower half, each with its time and value axes from the
// check point on, and the channel's status written into the tool bar at
// every paint. It paints into an image that is copied to the screen at once.
#include "plot/signalplot.h"
#include "res/textids.h"

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <vector>

class QPaintEvent;

namespace zorv {

class CMeasurementEngine;

// The status texts that the pane writes into its channel window's tool bar.
struct SignalStatusTexts {
    QString strMeasuringTime; // elapsed time, "hh:mm:ss"
    QString strTemperature;   // measured degrees, ">42" or "<25"
    QString strStirring;      // rpm
    QString strStirringLabel; // "Stirring on" or "Stirring off"
};

// What the pane reads from the channel window that holds it, and where its
// status texts go.
class ICuvetteSignalHost {
public:
    virtual ~ICuvetteSignalHost() = default;
    virtual int GetChannel() const = 0;
    // The configured record length: the width of the visible time window, seconds.
    virtual int GetExtensionStep() const = 0;
    // The left edge of the visible time window, seconds after the check point.
    virtual int GetScrollPos() const = 0;
    // Whole seconds since the window's start time.
    virtual int64_t GetElapsedSeconds() const = 0;
    // Set once the check point has been captured.
    virtual bool NeedToDraw() const = 0;
    virtual bool IsCalibratedMode() const = 0;
    virtual double GetCheckLightLevel() const = 0;
    virtual double GetCheckMeanRadius() const = 0;
    virtual double GetWaterLevel() const = 0;
    // Points of the stirring phase.
    virtual int GetCheckPoint() const = 0;
    // Into the tool bar's measuring-time edit, indicators and stirring label.
    virtual void ShowStatusTexts(const SignalStatusTexts& texts) = 0;
};

// The elapsed time as "%02i:%02i:%02i", counted in plain seconds (no
// calendar or time zone); a negative time shows as 00:00:00.
QString FormatElapsed(int64_t nSeconds);
// The temperature indicator's text.
QString TemperatureText(bool bOutOfRange, int nTemperature);

// Paces the live repaints: at most one every kMinIntervalMs (25 a second),
// however often they are asked for.
class RepaintThrottle {
public:
    static constexpr int kMinIntervalMs = 40;
    // Milliseconds to wait before the next repaint may run; 0 for at once.
    int DelayMs(int64_t nNowMs) const;
    void Painted(int64_t nNowMs);

private:
    bool m_bPainted = false;
    int64_t m_nLastMs = 0;
};

class CCuvetteSignalWnd : public QWidget {
    Q_OBJECT
public:
    enum { IDC_SIGNAL = 110 };

    // The engine is the program's one unless a test gives another.
    explicit CCuvetteSignalWnd(QWidget* pParent = nullptr, CMeasurementEngine* pEngine = nullptr);

    // The channel window that holds the pane (its parent widget, as a rule).
    bool Create(ICuvetteSignalHost* pFrameWnd, int nID = IDC_SIGNAL);

    // The four range bounds to 0 and the copied points dropped: the channel
    // window calls this at the start of each recording.
    void ResetRanges();
    SignalRange GetLightRange() const { return m_rangeLight; }
    SignalRange GetRadiusRange() const { return m_rangeRadius; }

    // Asks for a repaint at the pace of RepaintThrottle; the channel window
    // calls it once a second, on scrolling and on resizing.
    void RequestRepaint();

    // Paints the pane as it would show now into the image (its size is kept).
    void PaintInto(QImage& image);

    // The points copied from the channel so far.
    const std::vector<double>& LightBuffer() const { return m_light; }
    const std::vector<double>& RadiusBuffer() const { return m_radius; }

    // The value axes of the last drawing, lower graph first; they are drawn
    // as the curve window draws its value axes.
    const std::vector<SignalAxisParams>& GetValueAxes() const { return m_arrValueAxes; }

    ICuvetteSignalHost* m_pFrameWnd = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Under the channel lock: the points new since the last copy, the count
    // and the extremes.
    void TakeNewPoints(int nChannel);
    void DropPoints();
    void Draw(QPainter& dc, int w, int h);
    void DrawGraph(QPainter& dc, const CRectL& rc, int t0, int t1, SignalRange& range, double dMax,
                   double dMin, const SignalGraphLimits& limits, int nLabelKind);

    CMeasurementEngine& m_engine;
    int m_nChannel = -1;      // the channel the buffers hold
    int m_nTimeWindow = 0;    // seconds
    SignalRange m_rangeLight;
    SignalRange m_rangeRadius;

    // The lowest and highest finite value seen.
    struct FiniteExtremes {
        bool bAny = false;
        double dMax = 0;
        double dMin = 0;
        void Add(double v);
    };

    std::vector<double> m_light;
    std::vector<double> m_radius;
    int m_nPoints = 0;
    double m_dLightMax = 0;
    double m_dLightMin = 0;
    double m_dRadiusMax = 0;
    double m_dRadiusMin = 0;
    // Of the copied points; they stand in for the channel's extremes where
    // those are not finite (a dark block gives an infinite mean radius).
    FiniteExtremes m_finiteLight;
    FiniteExtremes m_finiteRadius;

    std::vector<SignalAxisParams> m_arrValueAxes;
    QImage m_image;
    RepaintThrottle m_throttle;
    QTimer m_repaintTimer;
};

} // namespace zorv
