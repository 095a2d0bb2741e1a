#pragma once
#include "res/textids.h"
// The strip at the top of a channel window: the Calibration/Start/Stop
// button, the measuring time and the temperature and stirring indicators,
// each under its label. The button goes to the channel window; the texts
// come from the window (the button) and from the signal pane (the rest).
#include <QWidget>

class QLabel;
class QLineEdit;
class QPaintEvent;
class QPushButton;

namespace zorv {

class CIndicatorStatic;
class CMeasurementEngine;
struct SignalStatusTexts;

class CCuvetteToolBar : public QWidget {
    Q_OBJECT
public:
    enum {
        IDC_TOOLBAR = 109,
        IDC_BUTTON = 108,
        IDC_MEASURING_TIME = 101,
        IDC_TEMPERATURE = 102,
        IDC_STIRRING = 32780,
    };
    static constexpr int kHeight = 50;

    // The engine is the program's one unless a test gives another.
    explicit CCuvetteToolBar(QWidget* pParent = nullptr, CMeasurementEngine* pEngine = nullptr);

    // Makes the controls, the indicators for the channel with their colouring on.
    bool Create(int nChannel, int nID = IDC_TOOLBAR);

    void SetButtonText(const QString& text);
    // The measuring time, the indicators' values and the stirring label.
    void ShowStatusTexts(const SignalStatusTexts& texts);

    QPushButton* GetButton() const { return m_pButton; }
    QLineEdit* GetMeasuringTime() const { return m_pTime; }
    CIndicatorStatic* GetTemperatureIndicator() const { return m_pTemperature; }
    CIndicatorStatic* GetStirringIndicator() const { return m_pStirring; }
    QLabel* GetStirringLabel() const { return m_pStirringLabel; }

signals:
    // Command 108: the button was pressed.
    void ButtonPressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CMeasurementEngine* m_pEngine;
    QPushButton* m_pButton = nullptr;
    QLineEdit* m_pTime = nullptr;
    CIndicatorStatic* m_pTemperature = nullptr;
    CIndicatorStatic* m_pStirring = nullptr;
    QLabel* m_pStirringLabel = nullptr;
};

} // namespace zorv
