#pragma once
// The about box: the program's picture with its version and the identity of
// the attached instrument drawn over it.
#include <QBasicTimer>
#include <QDialog>
#include <QImage>

#include <functional>
#include <vector>

namespace zorv {

// What the instrument reported in status row 0; all 0 while nothing came.
struct CAboutInstrument {
    int nSerial = 0;
    int nModel = 0;
    int nFirmwareMajor = 0;
    int nFirmwareMinor = 0;
};

// One text of the box: drawn at (30, y), or word-wrapped into wrapRect.
struct CAboutLine {
    QString text;
    int y = 0;
    bool bWrap = false;
    QRect wrapRect;
};

// The texts for a box of the given size and line height. The instrument's
// lines appear as soon as its serial number is known; "Device not found"
// only once a second has passed without one.
std::vector<CAboutLine> AboutLines(const CAboutInstrument& info, bool bSecondPassed, const QSize& client,
                                   int h);
// The model's name by its code; empty for an unknown code.
QString ModelName(int nModel);

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    using Source = std::function<CAboutInstrument()>;
    // Without a source the engine's status row 0 is read.
    explicit CAboutDlg(QWidget* parent = nullptr, Source source = Source());

    static CAboutInstrument ReadEngineStatus();
    // The texts as they are drawn now.
    std::vector<CAboutLine> CurrentLines() const;
    // The about picture, 364 x 470.
    static QImage Picture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int LineHeight() const;

    Source m_source;
    CAboutInstrument m_info;
    qint64 m_timeStart = 0;
    bool m_bSecondPassed = false;
    QBasicTimer m_timer;
    QImage m_picture;
};

} // namespace zorv
