// The channel-settings dialog: the selections it opens with, the times it
// accepts, and what its answer stores and sends.
#include "channels/channelsettingsdlg.h"
#include "instrument/measurementengine.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "res/texts.h"
#include "tests/support/testprompt.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

namespace zorv {
namespace {

// RecordingPrompt keeps each message the dialog would show, with its text ID, so tests can read
// them instead of dismissing a box.
struct SettingsFixture {
    test::RecordingPrompt prompt;
    std::unique_ptr<CMeasurementEngine> engine = std::make_unique<CMeasurementEngine>();

    // Status of channel 2: set-point byte 7, stirring speed byte 11.
    void Report(uint8_t setPoint, uint8_t speed)
    {
        engine->m_status[2][7] = setPoint;
        engine->m_status[2][11] = speed;
    }
};

// The dialog's controls are found by their numeric control ID, used as object name.
QComboBox* List(QDialog& dlg, int id) { return dlg.findChild<QComboBox*>(QString::number(id)); }
QLineEdit* Edit(QDialog& dlg, int id) { return dlg.findChild<QLineEdit*>(QString::number(id)); }

TEST(ChannelSettingsDlg, OpensWithTheReportedSetPointAndSpeed)
{
    struct Case {
        uint8_t setPoint; // 255: temperature control off
        uint8_t speed;    // hundreds of rpm
        // Expected list indices; -1 means nothing selected.
        int temperatureSel;
        int stirringSel;
    };
    // The cases show the mapping: temperature index is set-point minus 25 (37 → 12, 25 → 0, 42 →
    // 17), and stirring index is speed minus 1 (8 → 7, 1 → 0, 12 → 11).
    const Case cases[] = {
        {37, 8, 12, 7},
        {255, 12, TEMPERATURE_OFF_ITEM, 11},
        {25, 1, 0, 0},
        {42, 0, 17, -1},
        {24, 13, -1, -1}, // outside the lists: nothing selected
    };
    for (const Case& c : cases) {
        SettingsFixture f;
        f.Report(c.setPoint, c.speed);
        // Channel 2, with record length 300, send-signal time 10 and randomization 6, as the edits
        // below show.
        CChannelSettingsDlg dlg(nullptr, 2, 300, 10, 6, f.engine.get());
        dlg.open();
        EXPECT_EQ(dlg.GetListSelection(CChannelSettingsDlg::IDC_TEMPERATURE), c.temperatureSel) << int(c.setPoint);
        EXPECT_EQ(dlg.GetListSelection(CChannelSettingsDlg::IDC_STIRRING), c.stirringSel) << int(c.speed);
        if (c.stirringSel >= 0) {
            // Item texts are rpm in hundreds: index 7 reads "800".
            EXPECT_EQ(List(dlg, CChannelSettingsDlg::IDC_STIRRING)->currentText(),
                      QString::number((c.stirringSel + 1) * 100));
        }
        EXPECT_EQ(Edit(dlg, CChannelSettingsDlg::IDC_RECORD_LEN)->text(), "300");
        EXPECT_EQ(Edit(dlg, CChannelSettingsDlg::IDC_SND_SGNL_TIME)->text(), "10");
        EXPECT_EQ(Edit(dlg, CChannelSettingsDlg::IDC_RANDOMIZATION)->text(), "6");
    }
    SettingsFixture f;
    CChannelSettingsDlg dlg(nullptr, 2, 300, 10, 6, f.engine.get());
    EXPECT_EQ(List(dlg, CChannelSettingsDlg::IDC_TEMPERATURE)->count(), TEMPERATURE_ITEMS);
    // The off item is one entry of the temperature list, which is why set-point 255 selects
    // TEMPERATURE_OFF_ITEM.
    EXPECT_EQ(List(dlg, CChannelSettingsDlg::IDC_TEMPERATURE)->itemText(TEMPERATURE_OFF_ITEM), "off");
    EXPECT_EQ(List(dlg, CChannelSettingsDlg::IDC_STIRRING)->count(), STIRRING_ITEMS);
}

TEST(ChannelSettingsDlg, AcceptsOnlyTimesInTheirRanges)
{
    struct Case {
        const char* recordLen;
        const char* sndSgnlTime;
        const char* randomization;
        int message; // 0: accepted
        // A part of the message text that must appear: the accepted range.
        const char* range;
        // The edit that must hold focus after a rejection; 0 where the answer is accepted.
        int focused;
    };
    // Text IDs of the out-of-range message and the not-an-integer message.
    constexpr int kRange = 21501;
    constexpr int kInteger = 21500;
    // The send-signal upper bound is the record length of the same answer. 301 is refused against
    // 300, yet 85000 passes with a record length of 85000. In the first case both fields are out,
    // but only the record length is reported. "3OO" has letters, an empty field is not an integer,
    // and surrounding spaces are trimmed.
    const Case cases[] = {
        {"0", "0", "6", kRange, "1 and 85000", CChannelSettingsDlg::IDC_RECORD_LEN},
        {"85001", "10", "6", kRange, "1 and 85000", CChannelSettingsDlg::IDC_RECORD_LEN},
        {"300", "301", "6", kRange, "0 and 300", CChannelSettingsDlg::IDC_SND_SGNL_TIME},
        {"300", "-1", "6", kRange, "0 and 300", CChannelSettingsDlg::IDC_SND_SGNL_TIME},
        {"300", "10", "0", kRange, "1 and 600", CChannelSettingsDlg::IDC_RANDOMIZATION},
        {"300", "10", "601", kRange, "1 and 600", CChannelSettingsDlg::IDC_RANDOMIZATION},
        {"3OO", "10", "6", kInteger, "", CChannelSettingsDlg::IDC_RECORD_LEN},
        {"300", "", "6", kInteger, "", CChannelSettingsDlg::IDC_SND_SGNL_TIME},
        {"85000", "85000", "600", 0, "", 0},
        {" 1", "0", "1 ", 0, "", 0},
    };
    for (const Case& c : cases) {
        SettingsFixture f;
        CChannelSettingsDlg dlg(nullptr, 2, 300, 10, 6, f.engine.get());
        // Shown, so that visibility and focus can be checked.
        dlg.show();
        Edit(dlg, CChannelSettingsDlg::IDC_RECORD_LEN)->setText(c.recordLen);
        Edit(dlg, CChannelSettingsDlg::IDC_SND_SGNL_TIME)->setText(c.sndSgnlTime);
        Edit(dlg, CChannelSettingsDlg::IDC_RANDOMIZATION)->setText(c.randomization);
        QTest::mouseClick(dlg.findChild<QPushButton*>("IDOK"), Qt::LeftButton);
        const auto shown = f.prompt.Shown();
        const std::string what = std::string(c.recordLen) + "/" + c.sndSgnlTime + "/" + c.randomization;
        if (c.message == 0) {
            EXPECT_TRUE(shown.empty()) << what;
            EXPECT_EQ(dlg.result(), QDialog::Accepted) << what;
            EXPECT_EQ(dlg.m_nRecordLen, QString(c.recordLen).trimmed().toInt()) << what;
            continue;
        }
        // Exactly one message per refused answer, even when more than one field is out.
        ASSERT_EQ(shown.size(), 1u) << what;
        EXPECT_EQ(shown[0].nTextId, c.message) << what;
        EXPECT_TRUE(shown[0].text.contains(c.range)) << what << " " << shown[0].text.toStdString();
        EXPECT_TRUE(dlg.isVisible()) << what;
        EXPECT_EQ(dlg.focusWidget(), Edit(dlg, c.focused)) << what;
        // A refused answer leaves the stored record length at the value the dialog opened with.
        EXPECT_EQ(dlg.m_nRecordLen, 300) << what;
    }
}

TEST(ChannelSettingsDlg, ATypedTextOrNoSelectionLeavesTheItemOut)
{
    SettingsFixture f;
    f.Report(37, 8);
    CChannelSettingsDlg dlg(nullptr, 2, 300, 10, 6, f.engine.get());
    dlg.show();
    // Typed into the stirring list's field, even a text of the list: no choice.
    QComboBox* stirring = List(dlg, CChannelSettingsDlg::IDC_STIRRING);
    // Typing into the editable combo box, even "900" (the text of item 8), does not count as a
    // choice.
    stirring->lineEdit()->clear();
    QTest::keyClicks(stirring->lineEdit(), "900");
    List(dlg, CChannelSettingsDlg::IDC_TEMPERATURE)->setCurrentIndex(-1);
    // accept() is called directly to store the selections without the OK button's time checks.
    dlg.accept();
    EXPECT_EQ(dlg.m_nStirringSel, -1);
    EXPECT_EQ(dlg.m_nTemperatureSel, -1);
    // Without a selection, the answer leaves the rpm and temperature unset.
    const ChannelSettingsAnswer a = dlg.GetAnswer();
    EXPECT_FALSE(a.nRPM.has_value());
    EXPECT_FALSE(a.nTemperature.has_value());

    // Chosen from the list again, it counts.
    stirring->setCurrentIndex(8);
    // setCurrentIndex does not emit activated, so the signal a user's pick would send is emitted
    // by hand; only then does the selection count.
    emit stirring->activated(8);
    EXPECT_EQ(dlg.GetListSelection(CChannelSettingsDlg::IDC_STIRRING), 8);
}

TEST(ChannelSettings, ClampedTimes)
{
    // Record length is clamped to 1..85000 first; then send-signal time is clamped to 0..record
    // length, and randomization to 1..600. So {0,5,0} gives {1,1,1}: the record length becomes 1,
    // and the 5 is capped to it.
    const std::pair<ChannelTimes, ChannelTimes> cases[] = {
        {{300, 10, 6}, {300, 10, 6}},
        {{0, 5, 0}, {1, 1, 1}},
        {{-20, -3, -1}, {1, 0, 1}},
        {{100000, 90000, 1000}, {85000, 85000, 600}},
        {{300, 400, 6}, {300, 300, 6}},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ClampChannelTimes(in), out) << in.nRecordLen << "/" << in.nSndSgnlTime << "/" << in.nRandomization;
}

TEST(ChannelSettings, TheAnswerIsStoredAndSentItemByItem)
{
    // The registry lives in a temporary folder for the test; it is reset at the end.
    QTemporaryDir dir;
    Registry::SetBaseFolder(dir.path());
    struct Case {
        int stirringSel, temperatureSel;
        int rpm, temperature, off; // stored; -1: not written
        // The first four bytes of the engine's command buffer after applying. kNone (all 9s)
        // pre-fills it, so an unchanged buffer means nothing was sent.
        std::array<uint8_t, 4> lastCommand;
    };
    const std::array<uint8_t, 4> kNone{9, 9, 9, 9};
    // Both items give one last command, the temperature one: {0,set-point,0,0}, with 255 when off.
    // Stirring alone sends {0,0,rpm/100,0}. A selection past the list's end, like 12 or 19, is
    // treated as none.
    const Case cases[] = {
        {7, 12, 800, 37, 0, {0, 37, 0, 0}},
        {0, 0, 100, 25, 0, {0, 25, 0, 0}},
        {11, TEMPERATURE_OFF_ITEM, 1200, TEMPERATURE_OFF_SETPOINT, 1, {0, 255, 0, 0}},
        {4, -1, 500, -1, -1, {0, 0, 5, 0}},
        {-1, 17, -1, 42, 0, {0, 42, 0, 0}},
        {-1, -1, -1, -1, -1, kNone},
        {12, 19, -1, -1, -1, kNone},
    };
    for (const Case& c : cases) {
        CSettingsStore settings;
        // Emptying the section each round makes an unwritten item read back as the default -1.
        Registry().DeleteSection("Cuvettes");
        auto engine = std::make_unique<CMeasurementEngine>();
        std::copy(kNone.begin(), kNone.end(), engine->m_cmd);
        // Old values: times 300/10/6, 700 rpm, 36 degrees, off flag 0. Items not written keep
        // them.
        ChannelSettingsValues values{300, 10, 6, 700, 36, 0};
        // The times are stored and copied into values whatever the selections are.
        const ChannelSettingsAnswer a = MakeChannelSettingsAnswer({600, 20, 12}, c.stirringSel, c.temperatureSel);
        // Channel 3: the cuvette keys end in "_3".
        ApplyChannelSettings(3, a, values, settings, *engine);

        const std::string what = std::to_string(c.stirringSel) + "/" + std::to_string(c.temperatureSel);
        EXPECT_EQ(settings.GetDeviceProfileInt(profile::RecordLen, 3), 600) << what;
        EXPECT_EQ(settings.GetDeviceProfileInt(profile::SndSgnlTime, 3), 20) << what;
        EXPECT_EQ(settings.GetDeviceProfileInt(profile::Randomization, 3), 12) << what;
        EXPECT_EQ(values.nRecordLen, 600);
        EXPECT_EQ(settings.GetDeviceProfileInt("Cuvettes", "RPM_3", -1), c.rpm) << what;
        EXPECT_EQ(settings.GetDeviceProfileInt("Cuvettes", "Temperature_3", -1), c.temperature) << what;
        EXPECT_EQ(settings.GetDeviceProfileInt("Cuvettes", "bTemperature_off_3", -1), c.off) << what;
        EXPECT_EQ(values.nRPM, c.rpm < 0 ? 700 : c.rpm) << what;
        EXPECT_EQ(values.nTemperature, c.temperature < 0 ? 36 : c.temperature) << what;
        EXPECT_EQ(values.bTemperatureOff, c.off < 0 ? 0 : c.off) << what;
        const std::array<uint8_t, 4> sent{engine->m_cmd[0], engine->m_cmd[1], engine->m_cmd[2], engine->m_cmd[3]};
        EXPECT_EQ(sent, c.lastCommand) << what;
    }
    Registry::SetBaseFolder(QString());
}

TEST(ChannelSettingsDlg, TextsInBothLanguages)
{
    for (bool russian : {false, true}) {
        // The language switch is global, so it is set back to English after the loop.
        SetTextLanguageRussian(russian);
        SettingsFixture f;
        CChannelSettingsDlg dlg(nullptr, 0, 300, 10, 6, f.engine.get());
        EXPECT_EQ(dlg.windowTitle(), russian ? "Параметры ячейки" : "Channel Settings");
        QStringList labels;
        for (const QLabel* l : dlg.findChildren<QLabel*>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(russian ? "Время старта перемешивания" : "Stirring transient time"));
        EXPECT_TRUE(labels.contains(russian ? "об/мин" : "RPM"));
        EXPECT_EQ(dlg.findChild<QPushButton*>("IDOK")->text(), russian ? "Применить" : "Apply");
    }
    SetTextLanguageRussian(false);
}

} // namespace
} // namespace zorv
