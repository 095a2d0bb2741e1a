#pragma once
// The settings of one channel: record length, sound-signal time, stirring
// transient time ("Randomization"), temperature set-point and stirring rate.
#include "dialogs/modaldialog.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QShowEvent;

namespace zorv {

class CMeasurementEngine;
class CSettingsStore;

// The times a recording can run with. The dialog accepts only these, and the
// channel window clamps stored values into them.
constexpr int RANDOMIZATION_MIN = 1; // seconds; the check point needs a point before it
constexpr int RANDOMIZATION_MAX = 600;
constexpr int RECORD_LEN_MIN = 1;
constexpr int RECORD_LEN_MAX = 85000; // with the stirring phase, inside the 24-hour curves
constexpr int SND_SGNL_TIME_MIN = 0;  // at most the record length

struct ChannelTimes {
    int nRecordLen = 300;
    int nSndSgnlTime = 10;
    int nRandomization = 6;
    bool operator==(const ChannelTimes&) const = default;
};

// Each time into its range, the sound-signal time into 0 to the clamped record length.
ChannelTimes ClampChannelTimes(const ChannelTimes& times);

// The lists: set-points 25 to 42 and "off"; 100 to 1200 rpm.
constexpr int TEMPERATURE_ITEMS = 19;
constexpr int TEMPERATURE_OFF_ITEM = 18;
constexpr int TEMPERATURE_OFF_SETPOINT = 43; // what "Temperature_%d" holds while control is off
constexpr int STIRRING_ITEMS = 12;

// What the dialog's answer asks of the channel. A list left without a
// selection leaves its item as it was: nothing is stored or sent for it.
struct ChannelSettingsAnswer {
    ChannelTimes times;
    std::optional<int> nRPM;         // 100 to 1200
    std::optional<int> nTemperature; // 25 to 42, or TEMPERATURE_OFF_SETPOINT with control off
    bool IsTemperatureOff() const { return nTemperature == TEMPERATURE_OFF_SETPOINT; }
};

// From the list selections; an index outside a list (-1: none) gives no value.
ChannelSettingsAnswer MakeChannelSettingsAnswer(const ChannelTimes& times, int nStirringSel, int nTemperatureSel);

// The view's settings of one channel.
struct ChannelSettingsValues {
    int nRecordLen = 300;
    int nSndSgnlTime = 10;
    int nRandomization = 6;
    int nRPM = 800;
    int nTemperature = 37;
    int bTemperatureOff = 0;
};

// Takes the answer into the values and the "Cuvettes" keys of the channel,
// and sends the stirring speed and the temperature (set-point or off) to the
// instrument, each only when the answer has it.
void ApplyChannelSettings(int nChannel, const ChannelSettingsAnswer& answer, ChannelSettingsValues& values,
                          CSettingsStore& settings, CMeasurementEngine& engine);

class CChannelSettingsDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 139,
        IDC_RECORD_LEN = 1009,
        IDC_SND_SGNL_TIME = 1010,
        IDC_TEMPERATURE = 1012,
        IDC_STIRRING = 1013,
        IDC_RANDOMIZATION = 1015,
    };

    // The current values of the channel; the engine is the program's one
    // unless a test gives another.
    CChannelSettingsDlg(QWidget* pParent, int nChannel, int nRecordLen, int nSndSgnlTime, int nRandomization,
                        CMeasurementEngine* pEngine = nullptr);

    int DoModal() { return RunModal(*this); }

    // Apply: each time must be a whole number in its range, else a message
    // names the range and the dialog stays open at that field; then the
    // list selections are taken.
    void accept() override;

    ChannelSettingsAnswer GetAnswer() const;

    int m_nRecordLen;
    int m_nSndSgnlTime;
    int m_nRandomization;
    // Results: the chosen list index, -1 for none.
    int m_nStirringSel = -1;
    int m_nTemperatureSel = -1;

    // The list's selected index; -1 when nothing is selected or a text was
    // typed into its edit field since.
    int GetListSelection(int nID) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    bool TakeTime(QLineEdit* pEdit, int nMin, int nMax, int& value);

    CMeasurementEngine& m_engine;
    int m_nChannel;
    bool m_bInitDone = false;
    QLineEdit* m_pRecordLen;
    QLineEdit* m_pSndSgnlTime;
    QLineEdit* m_pRandomization;
    QComboBox* m_pTemperature;
    QComboBox* m_pStirring;
    bool m_bTyped[2] = {}; // temperature, stirring
};

} // namespace zorv
