// The von Willebrand factor from records made on the simulated instrument:
// three calibration curves recorded through their guided steps and a test
// curve, read off by the result dialog as the view shows it.
#include "channels/cuvettetoolbar.h"
#include "tests/channels/willebrandroadsupport.h"
#include "view/willebrandresultdlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace zorv::test {
namespace {

// The light rises from the 40th to the 140th second by rise: the more
// factor the plasma holds, the steeper.
std::vector<SimInstrument::LightPoint> RisingLight(int nRise)
{
    return {{0, 30000, 30}, {40, 30000, 30}, {140, 30000 + nRise, 30}, {1000, 30000 + nRise, 30}};
}

TEST_F(WillebrandRoad, ThreeCalibrationRecordsAndATestMadeSoGiveAFactor)
{
    for (int nPercentage : {25, 50, 100}) {
        SCOPED_TRACE(nPercentage);
        SetLight(RisingLight(nPercentage * 40));
        seq.OnSapRecording();
        ASSERT_NE(Wnd(), nullptr);
        GuideToRecording(true);
        ASSERT_TRUE(RunUntil([&] { return CalSaveDlg() != nullptr; }));
        CWillebrandSaveDlg* dlg = CalSaveDlg();
        dlg->findChild<QComboBox*>("1082")->setEditText(QString::number(nPercentage));
        dlg->findChild<QPushButton*>("1002")->click();
        ASSERT_TRUE(RunUntil([&] { return Wnd() == nullptr; }));
    }
    // The test: as steep as the 50 % calibration, stopped after 200 s.
    SetLight(RisingLight(2000));
    seq.OnEapRecording();
    ASSERT_NE(Wnd(), nullptr);
    GuideToRecording(false);
    ASSERT_TRUE(RunUntil([&] { return Wnd()->Controller().GetElapsedSeconds() >= 200; }));
    Wnd()->GetToolBar()->GetButton()->click();
    ASSERT_NE(TestSaveDlg(), nullptr);
    TestSaveDlg()->findChild<QComboBox*>("1097")->setEditText(QStringLiteral("Patient 7"));
    TestSaveDlg()->findChild<QComboBox*>("1100")->setEditText(QStringLiteral("1"));
    TestSaveDlg()->findChild<QPushButton*>("1002")->click();
    ASSERT_TRUE(RunUntil([&] { return Wnd() == nullptr; }));
    ASSERT_EQ(ReadBack().size(), 4u);

    CWillebrandResultDlg result;
    result.Create({&doc, [] { return 3; }, [] { return WillebrandSlopeParams{10, 3, true, false}; }, {}, {}});
    result.ShowAndCompute();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(result.isVisible());
    EXPECT_EQ(result.m_strName, "Patient 7");
    ASSERT_EQ(result.m_arrPoints.size(), 3u);
    // Slopes in proportion to the percentages: a line of slope 1 on log-log axes.
    EXPECT_NEAR(result.m_dFitSlope, 1.0, 0.1);
    EXPECT_NEAR(result.m_dFactor, 50.0, 5.0);
    EXPECT_EQ(result.findChild<QLineEdit*>("1019")->text(), QString::number(result.m_dFactor, 'f', 1));
}

} // namespace
} // namespace zorv::test
