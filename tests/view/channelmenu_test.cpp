// The channel menu's first item follows the calibration; the message comes
// once per change to the calibration command.
#include "res/commandids.h"
#include "res/texts.h"
#include "tests/support/testprompt.h"
#include "view/channelmenu.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

namespace zorv::test {
namespace {

// File, Edit, View, then the four channel menus: Start first, the
// calibration command in a submenu.
void BuildMenus(QMenuBar& bar)
{
    for (const char* name : {"File", "Edit", "View"})
        bar.addMenu(QString::fromLatin1(name))->addAction(QStringLiteral("x"))->setData(57600);
    for (int ch = 0; ch < 4; ++ch) {
        QMenu* m = bar.addMenu(QStringLiteral("Channel %1").arg(ch + 1));
        m->addAction(QStringLiteral("Start"))->setData(kChannelStartId[ch]);
        m->addMenu(QStringLiteral("Calibration"))
            ->addAction(QStringLiteral("Calibration with water"))
            ->setData(kChannelCalibrateId[ch]);
        m->addAction(QStringLiteral("Settings"))->setData(kChannelSettingsId[ch]);
    }
}

QAction* First(QMenuBar& bar, int ch) { return bar.actions()[ch + 3]->menu()->actions().first(); }
QAction* InSubmenu(QMenuBar& bar, int ch) { return bar.actions()[ch + 3]->menu()->actions()[1]->menu()->actions()[0]; }

TEST(ChannelMenu, FirstItemFollowsTheCalibrationAndTheMessageComesOnce)
{
    RecordingPrompt prompt;
    QMenuBar bar;
    BuildMenus(bar);

    SetChannelMenuCalibrated(&bar, 1, true); // already Start: nothing
    EXPECT_EQ(First(bar, 1)->data().toInt(), ID_CH2_START);

    SetChannelMenuCalibrated(&bar, 1, false);
    SetChannelMenuCalibrated(&bar, 1, false);
    EXPECT_EQ(First(bar, 1)->data().toInt(), ID_CH2_CALIBRATE);
    EXPECT_EQ(First(bar, 1)->text(), "Calibrate with water");
    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(prompt.Shown()[0].text, "Not calibrated with water for channel 2 ");
    // The other channels and the submenu's own item are as they were.
    EXPECT_EQ(First(bar, 0)->data().toInt(), ID_CH1_START);
    EXPECT_EQ(InSubmenu(bar, 1)->data().toInt(), ID_CH2_CALIBRATE);
    EXPECT_EQ(InSubmenu(bar, 1)->text(), "Calibration with water");

    SetChannelMenuCalibrated(&bar, 1, true);
    EXPECT_EQ(First(bar, 1)->data().toInt(), ID_CH2_START);
    EXPECT_EQ(First(bar, 1)->text(), "Start");
    EXPECT_EQ(InSubmenu(bar, 1)->data().toInt(), ID_CH2_CALIBRATE);

    // Found not calibrated again later: the message again, in the language chosen.
    const bool before = IsTextLanguageRussian();
    SetTextLanguageRussian(true);
    SetChannelMenuCalibrated(&bar, 1, false);
    SetTextLanguageRussian(before);
    ASSERT_EQ(prompt.Shown().size(), 2u);
    EXPECT_EQ(prompt.Shown()[1].text, QStringLiteral("Не произведена калибровка по воде для 2-ой ячейки"));
    EXPECT_EQ(First(bar, 1)->text(), QStringLiteral("Произвести калибровку по воде"));

    // Without the menus there is nothing to rewrite or say.
    QMenuBar empty;
    SetChannelMenuCalibrated(&empty, 0, false);
    SetChannelMenuCalibrated(nullptr, 0, false);
    EXPECT_EQ(prompt.Shown().size(), 2u);
}

} // namespace
} // namespace zorv::test
