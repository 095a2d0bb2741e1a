/*
 * Converts, stores and sends the settings of one channel, and builds the dialog that edits them.
 * The dialog has three time fields and two editable lists, filled on first showing from the given
 * times and from what the engine reports. accept validates the times in order, then takes the list
 * selections; GetAnswer turns them into a ChannelSettingsAnswer through MakeChannelSettingsAnswer,
 * and ApplyChannelSettings stores and sends only what that answer holds.
 */
#include "channels/channelsettingsdlg.h"

#include "channels/comboutil.h"
#include "instrument/measurementengine.h"
#include "lib/prompt.h"
#include "records/settingsstore.h"
#include "res/texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace zorv {
namespace {

// Temperature list index i stands for set-point i + 25.
constexpr int kLowestSetPoint = 25;

QString TimeText(int n) { return QString::number(n); }

} // namespace

ChannelTimes ClampChannelTimes(const ChannelTimes& times)
{
    ChannelTimes t;
    t.nRecordLen = std::clamp(times.nRecordLen, RECORD_LEN_MIN, RECORD_LEN_MAX);
    // The sound-signal time is bounded by the already clamped record length, e.g. a record length
    // of 90000 and a signal time of 88000 both become 85000.
    t.nSndSgnlTime = std::clamp(times.nSndSgnlTime, SND_SGNL_TIME_MIN, t.nRecordLen);
    t.nRandomization = std::clamp(times.nRandomization, RANDOMIZATION_MIN, RANDOMIZATION_MAX);
    return t;
}

ChannelSettingsAnswer MakeChannelSettingsAnswer(const ChannelTimes& times, int nStirringSel, int nTemperatureSel)
{
    ChannelSettingsAnswer a;
    a.times = times;
    // Stirring index i gives (i + 1) * 100 rpm, e.g. index 7 gives 800; indices outside the list,
    // -1 included, leave the optional empty.
    if (nStirringSel >= 0 && nStirringSel < STIRRING_ITEMS)
        a.nRPM = (nStirringSel + 1) * 100;
    // Index 18, the off item, gives 18 + 25 = 43, which is TEMPERATURE_OFF_SETPOINT, so
    // IsTemperatureOff recognises it.
    if (nTemperatureSel >= 0 && nTemperatureSel < TEMPERATURE_ITEMS)
        a.nTemperature = nTemperatureSel + kLowestSetPoint;
    return a;
}

void ApplyChannelSettings(int nChannel, const ChannelSettingsAnswer& answer, ChannelSettingsValues& values,
                          CSettingsStore& settings, CMeasurementEngine& engine)
{
    // The times are always stored; stirring and temperature only when the answer has them.
    values.nRecordLen = answer.times.nRecordLen;
    values.nSndSgnlTime = answer.times.nSndSgnlTime;
    values.nRandomization = answer.times.nRandomization;
    settings.WriteDeviceProfileInt(profile::RecordLen, nChannel, values.nRecordLen);
    settings.WriteDeviceProfileInt(profile::SndSgnlTime, nChannel, values.nSndSgnlTime);
    settings.WriteDeviceProfileInt(profile::Randomization, nChannel, values.nRandomization);
    if (answer.nRPM) {
        values.nRPM = *answer.nRPM;
        settings.WriteDeviceProfileInt(profile::RPM, nChannel, values.nRPM);
    }
    if (answer.nTemperature) {
        values.nTemperature = *answer.nTemperature;
        settings.WriteDeviceProfileInt(profile::Temperature, nChannel, values.nTemperature);
    }
    // The instrument is told only after the keys are written; the off item sends TemperatureOff
    // instead of a set-point, and the off flag is stored only when a temperature was chosen.
    if (answer.nRPM)
        engine.SetStirringSpeed(nChannel, values.nRPM);
    if (answer.nTemperature) {
        if (answer.IsTemperatureOff())
            engine.TemperatureOff(nChannel);
        else
            engine.SetTemperature(nChannel, values.nTemperature);
        values.bTemperatureOff = answer.IsTemperatureOff() ? 1 : 0;
        settings.WriteDeviceProfileInt(profile::TemperatureOff, nChannel, values.bTemperatureOff);
    }
}

CChannelSettingsDlg::CChannelSettingsDlg(QWidget* pParent, int nChannel, int nRecordLen, int nSndSgnlTime,
                                         int nRandomization, CMeasurementEngine* pEngine)
    : QDialog(pParent)
    , m_nRecordLen(nRecordLen)
    , m_nSndSgnlTime(nSndSgnlTime)
    , m_nRandomization(nRandomization)
    , m_engine(pEngine ? *pEngine : g_engine)
    , m_nChannel(nChannel)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadText(IDS_SETTINGS_TITLE));

    auto edit = [this](int nID) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(nID));
        e->setMaximumWidth(80);
        return e;
    };
    m_pRecordLen = edit(IDC_RECORD_LEN);
    m_pSndSgnlTime = edit(IDC_SND_SGNL_TIME);
    m_pRandomization = edit(IDC_RANDOMIZATION);

    auto list = [this](int nID, int nTyped) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::number(nID));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        box->setMaximumWidth(80);
        // A typed text is no choice from the list.
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, nTyped] { m_bTyped[nTyped] = true; });
        // Picking an item clears the typed mark, so GetListSelection reports the picked index
        // again.
        connect(box, &QComboBox::activated, this, [this, nTyped] { m_bTyped[nTyped] = false; });
        return box;
    };
    m_pTemperature = list(IDC_TEMPERATURE, 0);
    m_pStirring = list(IDC_STIRRING, 1);
    // Items 0 to 17 are set-points 25 to 42, so the appended off item lands at index 18,
    // TEMPERATURE_OFF_ITEM.
    for (int i = 0; i < TEMPERATURE_OFF_ITEM; ++i)
        ComboAddString(m_pTemperature, QString::number(i + kLowestSetPoint));
    ComboAddString(m_pTemperature, QStringLiteral("off"));
    for (int i = 0; i < STIRRING_ITEMS; ++i)
        ComboAddString(m_pStirring, QString::number((i + 1) * 100));

    auto* grid = new QGridLayout;
    const struct {
        int nLabel;
        QWidget* pField;
        int nUnit;
    } rows[] = {
        {IDS_DURATION, m_pRecordLen, IDS_TIME_SEC},
        {IDS_SOUND_DELAY, m_pSndSgnlTime, IDS_TIME_SEC},
        {IDS_STIRRING_TRANSIENT, m_pRandomization, IDS_TIME_SEC},
        {IDS_SETTINGS_TEMPERATURE, m_pTemperature, IDS_DEGREES},
        {IDS_STIRRING_RATE, m_pStirring, IDS_RPM},
    };
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(new QLabel(LoadText(row.nLabel), this), r, 0);
        grid->addWidget(row.pField, r, 1);
        grid->addWidget(new QLabel(LoadText(row.nUnit), this), r, 2);
        ++r;
    }
    grid->setColumnStretch(0, 1);

    auto* ok = new QPushButton(LoadText(IDS_APPLY), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(LoadText(IDS_RECORD_CANCEL), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    connect(ok, &QPushButton::clicked, this, &CChannelSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void CChannelSettingsDlg::showEvent(QShowEvent* event)
{
    // Filled only on the first showing, so a dialog shown again keeps what was entered.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CChannelSettingsDlg::OnInitDialog()
{
    m_pRecordLen->setText(TimeText(m_nRecordLen));
    m_pSndSgnlTime->setText(TimeText(m_nSndSgnlTime));
    m_pRandomization->setText(TimeText(m_nRandomization));

    // A reported value outside a list selects nothing there.
    const int stirring = m_engine.GetStirringSpeed(m_nChannel) - 1;
    // The reported speed minus one is the list index, so a report of 1 to 12 selects an item and
    // anything else selects none.
    m_pStirring->setCurrentIndex(stirring >= 0 && stirring < STIRRING_ITEMS ? stirring : -1);
    // With control off the off item is selected; otherwise the set-point minus 25 picks the item,
    // e.g. 37 selects index 12, and set-points outside 25 to 42 give -1.
    int temperature = TEMPERATURE_OFF_ITEM;
    if (m_engine.IsTemperatureOn(m_nChannel)) {
        temperature = m_engine.GetTemperatureSetPoint(m_nChannel) - kLowestSetPoint;
        if (temperature < 0 || temperature >= TEMPERATURE_OFF_ITEM)
            temperature = -1;
    }
    m_pTemperature->setCurrentIndex(temperature);
    // No typed marks at the start, so the filled-in selections are returned unless the user types.
    m_bTyped[0] = m_bTyped[1] = false;
}

int CChannelSettingsDlg::GetListSelection(int nID) const
{
    // Any other ID, or a list whose edit field was typed into after its last pick, gives -1;
    // m_bTyped holds temperature at 0 and stirring at 1.
    const QComboBox* box = nID == IDC_TEMPERATURE ? m_pTemperature : nID == IDC_STIRRING ? m_pStirring : nullptr;
    if (!box || m_bTyped[box == m_pStirring ? 1 : 0])
        return -1;
    return box->currentIndex();
}

bool CChannelSettingsDlg::TakeTime(QLineEdit* pEdit, int nMin, int nMax, int& value)
{
    bool ok = false;
    // Surrounding spaces are ignored; empty or non-numeric text fails the conversion and gets the
    // whole-number message, while a number out of range gets the message naming the range.
    const int v = pEdit->text().trimmed().toInt(&ok);
    if (ok && v >= nMin && v <= nMax) {
        value = v;
        return true;
    }
    if (ok)
        Prompt().Message(LoadText(IDS_ENTER_INTEGER_RANGE).arg(nMin).arg(nMax), MB_OK | MB_ICONEXCLAMATION,
                         IDS_ENTER_INTEGER_RANGE);
    else
        AfxMessageBox(IDS_ENTER_INTEGER, MB_OK | MB_ICONEXCLAMATION);
    // Focus and selection return to the rejected field so it can be retyped at once.
    pEdit->setFocus();
    pEdit->selectAll();
    return false;
}

void CChannelSettingsDlg::accept()
{
    ChannelTimes t;
    // Stops at the first failing field; the signal time's upper bound is the record length just
    // read, e.g. a record length of 120 rejects a signal time of 150.
    if (!TakeTime(m_pRecordLen, RECORD_LEN_MIN, RECORD_LEN_MAX, t.nRecordLen)
        || !TakeTime(m_pSndSgnlTime, SND_SGNL_TIME_MIN, t.nRecordLen, t.nSndSgnlTime)
        || !TakeTime(m_pRandomization, RANDOMIZATION_MIN, RANDOMIZATION_MAX, t.nRandomization))
        return;
    // The members change only when all three times pass, so a rejected Apply leaves them as they
    // were.
    m_nRecordLen = t.nRecordLen;
    m_nSndSgnlTime = t.nSndSgnlTime;
    m_nRandomization = t.nRandomization;
    // Selections are not checked here: no pick or typed text becomes -1, which later leaves that
    // setting unchanged.
    m_nStirringSel = GetListSelection(IDC_STIRRING);
    m_nTemperatureSel = GetListSelection(IDC_TEMPERATURE);
    QDialog::accept();
}

ChannelSettingsAnswer CChannelSettingsDlg::GetAnswer() const
{
    // Before accept both selections are -1, so the answer then carries only the times.
    return MakeChannelSettingsAnswer({m_nRecordLen, m_nSndSgnlTime, m_nRandomization}, m_nStirringSel,
                                     m_nTemperatureSel);
}

} // namespace zorv
