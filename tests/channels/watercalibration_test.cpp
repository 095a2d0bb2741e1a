// The water calibration: the averaged stretch of points, the buttons, the
// level stored, the menu and the channel's state afterwards.
#include "channels/watercalibrationdlg.h"
#include "instrument/measurementengine.h"
#include "lib/prompt.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "res/texts.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace zorv::test {
namespace {

// Points the registry at a folder inside the temporary directory for the fixture's life and clears
// that setting again on destruction, so calibrations stored by one test never reach another.
struct Fixture {
    Fixture() { Registry::SetBaseFolder(dir.filePath(QStringLiteral("registry"))); }
    ~Fixture() { Registry::SetBaseFolder(QString()); }

    // Points arrive: point i of the light level is 1000 + i.
    void AddPoints(int ch, int n)
    {
        // The post-increment makes the channel's point count the index of the next point, so after
        // AddPoints(2, 500) and AddPoints(2, 10) the count is 510 and the last value is 1509; the
        // mean of points a to b is then 1000 + (a + b) / 2.
        for (int k = 0; k < n; ++k) {
            const int i = e->m_nPoints[ch]++;
            e->m_dLightLevel[ch][i] = 1000.0 + i;
        }
    }
    // Yields the dialog open on that channel, or nullptr once the calibration has finished or been
    // cancelled.
    CWaterCalibrationDlg* Dialog(int ch) { return dialogs.GetDialog(ch); }

    QTemporaryDir dir;
    TestClock clock;
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
    CSettingsStore settings;
    CChannelOccupancy occupancy;
    std::vector<std::pair<int, bool>> menus;
    std::vector<bool> dones;
    // Declared after e, which it takes by reference; calibration below comes after both occupancy
    // and dialogs for the same reason, since members are built in declaration order.
    CWaterCalibrationDialogs dialogs{*e};
    CWaterCalibration calibration{occupancy, *e, settings, &dialogs};

    // The engine pointer, the dialogs and the calibration hold references into this object, so a
    // copy would be tied to the original fixture's members.
    Fixture(const Fixture&) = delete;
};

// At four points a second, offsets 56 to 87 from Start span the fifteenth through the
// twenty-second second, and the 89th point ends the measuring.
TEST(WaterCalibration, AveragesTheFifteenthToTheTwentySecondSecond)
{
    Fixture f;
    f.calibration.SetMenuCalibratedHandler([&](int ch, bool b) { f.menus.push_back({ch, b}); });
    f.AddPoints(2, 500);
    // Returns true when the calibration starts; the callback later gets true on Finish and false
    // on Cancel.
    ASSERT_TRUE(f.calibration.CalibrateWithWater(2, [&](bool b) { f.dones.push_back(b); }));
    CWaterCalibrationDlg* dlg = f.Dialog(2);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(f.e->GetState(2), STATE_WATER_CALIBRATION);
    EXPECT_EQ(f.occupancy.GetUse(2), ChannelUse::WaterCalibration);
    // Channel index 2 is titled "3 channel": titles count channels from one.
    EXPECT_EQ(dlg->windowTitle(), "3 channel");
    EXPECT_EQ(dlg->GetOkButton()->text(), "Start");
    EXPECT_EQ(dlg->windowModality(), Qt::WindowModal);

    // Ticks before Start do nothing.
    f.AddPoints(2, 10);
    // Ten new points arrived, yet a tick before Start leaves the dialog ready and measures
    // nothing.
    dlg->OnTimer();
    EXPECT_EQ(dlg->m_nState, CWaterCalibrationDlg::STATE_READY);

    QTest::keyClick(dlg, Qt::Key_Return); // Enter is Start
    EXPECT_EQ(dlg->m_nState, CWaterCalibrationDlg::STATE_MEASURING);
    // The start point is the point count at Start: 500 + 10.
    EXPECT_EQ(dlg->m_nStartPoint, 510);
    EXPECT_FALSE(dlg->GetOkButton()->isEnabled());
    dlg->OnTimer();
    EXPECT_EQ(dlg->GetProgress(), 0);
    // (points since Start, progress); 88 points still measure.
    for (auto [n, progress] : {std::pair{44, 50}, {87, 98}, {88, 100}}) {
        // Tops the channel up to n points since Start: for n = 44 that is 44 - (510 - 510) = 44
        // points, then 87 - 44 = 43, then 1.
        f.AddPoints(2, n - (f.e->m_nPoints[2] - 510));
        dlg->OnTimer();
        // Progress is points since Start out of 88, truncated: 44 gives 50, 87 gives 98 (98.86),
        // 88 gives 100 while still measuring.
        EXPECT_EQ(dlg->GetProgress(), progress) << n;
        EXPECT_EQ(dlg->m_nState, CWaterCalibrationDlg::STATE_MEASURING) << n;
        QTest::keyClick(dlg, Qt::Key_Return); // nothing while measuring
        EXPECT_TRUE(dlg->isVisible());
    }
    f.AddPoints(2, 1);
    dlg->OnTimer();
    // The 89th point since Start ends the measuring.
    EXPECT_EQ(dlg->m_nState, CWaterCalibrationDlg::STATE_DONE);
    // Points 510 + 56 to 510 + 87: their mean.
    EXPECT_DOUBLE_EQ(dlg->m_dLevel, 1000.0 + (566 + 597) / 2.0);
    EXPECT_EQ(dlg->GetOkButton()->text(), "Finish");
    EXPECT_TRUE(dlg->GetOkButton()->isEnabled());
    // Later points change nothing.
    f.AddPoints(2, 100);
    dlg->OnTimer();
    // 1000 + (566 + 597) / 2 = 1581.5, unchanged by the 100 later points.
    EXPECT_DOUBLE_EQ(dlg->m_dLevel, 1581.5);

    // Finish stores the level, reports true once, notifies the menu once, returns the engine to
    // idle and frees the channel.
    QTest::keyClick(dlg, Qt::Key_Return); // Finish
    EXPECT_EQ(f.dones, std::vector<bool>{true});
    EXPECT_EQ(f.menus, (std::vector<std::pair<int, bool>>{{2, true}}));
    EXPECT_TRUE(f.settings.IsWaterCalibrated(2));
    EXPECT_DOUBLE_EQ(f.settings.GetWaterValue(2), 1581.5);
    EXPECT_EQ(f.e->GetState(2), STATE_IDLE);
    EXPECT_TRUE(f.occupancy.IsFree(2));
    EXPECT_EQ(f.Dialog(2), nullptr);
}

TEST(WaterCalibration, CancelStoresNothingInAnyState)
{
    Fixture f;
    f.calibration.SetMenuCalibratedHandler([&](int ch, bool b) { f.menus.push_back({ch, b}); });
    // One fixture serves all three states, so each Cancel must leave the channel free and idle for
    // the next CalibrateWithWater to succeed.
    for (int nState : {0, 1, 2}) {
        ASSERT_TRUE(f.calibration.CalibrateWithWater(0, [&](bool b) { f.dones.push_back(b); }));
        CWaterCalibrationDlg* dlg = f.Dialog(0);
        // OnOK in the ready state is Start.
        if (nState >= 1)
            dlg->OnOK();
        if (nState == 2) {
            // 89 points after Start end the measuring.
            f.AddPoints(0, 89);
            dlg->OnTimer();
            ASSERT_EQ(dlg->m_nState, CWaterCalibrationDlg::STATE_DONE);
        }
        QTest::keyClick(dlg, Qt::Key_Escape);
        EXPECT_EQ(f.e->GetState(0), STATE_IDLE) << nState;
        EXPECT_TRUE(f.occupancy.IsFree(0));
    }
    // One false per cancel, no menu notice, and no level stored whatever the state.
    EXPECT_EQ(f.dones, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(f.menus.empty());
    EXPECT_FALSE(f.settings.LoadWaterCalibration(0));
}

TEST(WaterCalibration, ACountThatFallsBelowTheStartMeasuresAgainFromThere)
{
    Fixture f;
    for (bool bWrap : {false, true}) {
        // Before a reset the channel has 300 points; before the wrap it is
        // 40 points short of the 24 hours.
        f.e->m_nPoints[1] = bWrap ? MAX_POINTS - 40 : 300;
        // Start is taken at 300, or 40 points short of MAX_POINTS, so the 30 points below still
        // fit before the count falls.
        ASSERT_TRUE(f.calibration.CalibrateWithWater(1));
        CWaterCalibrationDlg* dlg = f.Dialog(1);
        dlg->OnOK();
        f.AddPoints(1, 30);
        dlg->OnTimer();
        // 30 points of 88: 3000 / 88 = 34.
        EXPECT_EQ(dlg->GetProgress(), 34);
        f.e->m_nPoints[1] = 0; // reset or wrap
        f.AddPoints(1, 10);
        dlg->OnTimer();
        EXPECT_EQ(dlg->m_nStartPoint, 10);
        // A tick that finds the count, here 10, below the start point restarts the measuring from
        // that count with progress 0.
        EXPECT_EQ(dlg->GetProgress(), 0);
        f.AddPoints(1, 89);
        dlg->OnTimer();
        ASSERT_EQ(dlg->m_nState, CWaterCalibrationDlg::STATE_DONE);
        // Offsets 56 to 87 from the new start 10 are points 66 to 97, so the level is 1081.5.
        EXPECT_DOUBLE_EQ(dlg->m_dLevel, 1000.0 + (66 + 97) / 2.0);
        // Closes this calibration so channel 1 is free for the next pass.
        dlg->reject();
    }
}

TEST(WaterCalibration, AChannelInUseIsNotCalibratedButItsHolderMayCalibrateIt)
{
    Fixture f;
    struct Holder : IChannelHolder {
        void OnInstrumentButton(int, ButtonAction) override {}
    } window;
    ASSERT_TRUE(f.occupancy.Claim(3, ChannelUse::ChannelWindow, &window));
    // Without the holder a claimed channel is refused: no dialog opens and the engine state is
    // left alone.
    EXPECT_FALSE(f.calibration.CalibrateWithWater(3));
    EXPECT_EQ(f.Dialog(3), nullptr);
    EXPECT_NE(f.e->GetState(3), STATE_WATER_CALIBRATION);

    // The window calibrates its own channel and keeps it.
    ASSERT_TRUE(f.calibration.CalibrateWithWater(3, {}, &window));
    // A second calibration on a channel whose dialog is open is refused.
    EXPECT_FALSE(f.calibration.CalibrateWithWater(3, {}, &window)); // one at a time
    f.Dialog(3)->reject();
    // Cancel returns the engine to idle but leaves the claim to the window.
    EXPECT_EQ(f.occupancy.GetUse(3), ChannelUse::ChannelWindow);
    EXPECT_EQ(f.occupancy.GetHolder(3), &window);
    EXPECT_EQ(f.e->GetState(3), STATE_IDLE);
}

TEST(WaterCalibration, TextsInBothLanguages)
{
    Fixture f;
    // The language is a process-wide setting, saved here and put back at the end; the checks are
    // EXPECTs, so a failure does not skip the restore.
    const bool before = IsTextLanguageRussian();
    SetTextLanguageRussian(true);
    CWaterCalibrationDlg dlg(nullptr, 0, f.e.get());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("1 ячейка"));
    EXPECT_EQ(dlg.GetOkButton()->text(), QStringLiteral("Старт"));
    // Starts, and 89 points later finishes, so the button text changes to its Russian done
    // wording.
    dlg.OnOK();
    f.AddPoints(0, 89);
    dlg.OnTimer();
    EXPECT_EQ(dlg.GetOkButton()->text(), QStringLiteral("Готово"));
    SetTextLanguageRussian(before);
}

} // namespace
} // namespace zorv::test
