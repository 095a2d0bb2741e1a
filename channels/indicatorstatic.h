#pragma once
// A channel's temperature or stirring indicator: a static text whose text
// background shows the channel's state in colour, read from the engine each
// time it paints.
#include <QColor>
#include <QLabel>

namespace zorv {

class CMeasurementEngine;

// What the indicator colours depend on, read from the channel's status.
struct IndicatorStatus {
    bool bTemperatureOn = false;
    bool bSettling = false;
    bool bOutOfRange = false;
    int nTemperature = 0; // the temperature code: 24 below 25 °C, 43 above 42 °C
    bool bStirrerOn = false;
};

IndicatorStatus ReadIndicatorStatus(CMeasurementEngine& engine, int nChannel);

class CIndicatorStatic : public QLabel {
    Q_OBJECT
public:
    enum { KIND_TEMPERATURE = 0, KIND_STIRRING = 1 };

    // As the control's COLORREF values: 0x0000FF red, 0x008CFF orange,
    // 0x9AFA00 green, 0xFFFFFF white.
    static inline const QColor m_crRed{255, 0, 0};
    static inline const QColor m_crOrange{255, 140, 0};
    static inline const QColor m_crGreen{0, 250, 154};
    static inline const QColor m_crWhite{255, 255, 255};

    // Colouring is off until SetDisabled(false).
    CIndicatorStatic(int nChannel, int nKind, QWidget* parent = nullptr, CMeasurementEngine* pEngine = nullptr);

    // True: default colours, and the control is disabled. False: coloured by
    // the channel's state, and enabled.
    void SetDisabled(bool bDisable);
    bool IsColouring() const { return m_bColouring; }
    int GetChannel() const { return m_nChannel; }
    int GetKind() const { return m_nKind; }

    // The text background of a kind for a status.
    static QColor Colour(int nKind, const IndicatorStatus& status);
    // What the next paint uses; invalid while colouring is off.
    QColor CurrentColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nChannel;
    int m_nKind;
    bool m_bColouring = false;
    CMeasurementEngine* m_pEngine;
};

} // namespace zorv
