// The Debug dialog: the chosen channel, the codes it sends and the lines it draws.
#include "channels/debugdlg.h"
#include "instrument/measurementengine.h"
#include "res/texts.h"
#include "tests/support/siminstrument.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace zorv {
namespace {

using test::CommandReport;

struct DebugFixture {
    test::TestClock clock;
    test::SimInstrument sim;
    std::unique_ptr<CMeasurementEngine> engine = std::make_unique<CMeasurementEngine>();
    CDebugDlg dlg{nullptr, engine.get()};

    // Controls are looked up by an object name equal to their numeric id written in decimal, so
    // the ids used here must match the names the dialog gives its children.
    void Type(int id, const QString& text) { dlg.findChild<QLineEdit*>(QString::number(id))->setText(text); }
    void Click(int id) { QTest::mouseClick(dlg.findChild<QPushButton*>(QString::number(id)), Qt::LeftButton); }
    void SetButtonPress(int ch, uint8_t press)
    {
        // Builds a report of kind 21 carrying press and feeds it to the engine on channel ch, so
        // the dialog sees the press without any device.
        const test::Report r = test::MakeReport(21, press, {});
        engine->ProcessInputReports(ch, false, r.data(), static_cast<int>(r.size()));
    }
};

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int n = 0;
    // Returning false lets each paint still reach the widget; the filter only counts.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
};

// Whether anything dark was drawn at or below the lines' top, left of the buttons.
bool LinesDrawn(CDebugDlg& dlg)
{
    // Grabbing renders the dialog into an image; a pixel with grey below 100 in the first 200
    // columns, from kLinesTop down, counts as drawn text.
    const QImage img = dlg.grab().toImage();
    for (int y = CDebugDlg::kLinesTop; y < img.height(); ++y)
        for (int x = 0; x < 200; ++x)
            if (qGray(img.pixel(x, y)) < 100)
                return true;
    return false;
}

TEST(DebugDlg, ChannelEntryChoosesAnEngineChannelOrNone)
{
    DebugFixture f;
    // No channel is chosen until the Set Channel button is clicked.
    EXPECT_EQ(f.dlg.GetChannel(), -1);
    const struct {
        const char* entry;
        int channel;
    } cases[] = {
        {"2", 2}, {"0", 0}, {" 3 ", 3}, {"4", -1}, {"-1", -1}, {"1", 1}, {"x", 0}, {"", 0}, {"99999999999", 0},
    };
    // Entries outside 0..3 ("4", "-1") choose none (-1). Text that does not convert ("x", "", a
    // number too big for int) reads as 0, which is in range, so channel 0 is chosen. Spaces around
    // " 3 " are accepted.
    for (const auto& c : cases) {
        f.Type(CDebugDlg::IDC_CHANNEL, c.entry);
        f.Click(CDebugDlg::IDC_SET_CHANNEL);
        EXPECT_EQ(f.dlg.GetChannel(), c.channel) << c.entry;
    }
    // OK sets the channel; the dialog stays open.
    f.dlg.open();
    f.Click(CDebugDlg::IDC_SET_CHANNEL);
    EXPECT_TRUE(f.dlg.isVisible());
}

TEST(DebugDlg, SendWritesTheCodeAsAByteToTheChosenChannelOnly)
{
    DebugFixture f;
    const QString path = f.sim.PlugOneChannel(2, 0x0232);
    ASSERT_TRUE(f.engine->m_device[2].Open(path, 4));

    f.Type(CDebugDlg::IDC_CODE, "5");
    // With the channel still -1, Send writes nothing to the device.
    f.Click(CDebugDlg::IDC_SEND); // no channel yet
    EXPECT_TRUE(f.sim.Written(path).empty());

    f.Type(CDebugDlg::IDC_CHANNEL, "2");
    f.Click(CDebugDlg::IDC_SET_CHANNEL);
    const struct {
        const char* code;
        uint8_t byte;
    } codes[] = {{"5", 5}, {"255", 255}, {"300", 44}, {"-1", 255}, {"abc", 0}};
    for (const auto& c : codes) {
        // Clearing before each case makes the comparison hold only that case's single report.
        f.sim.ClearWritten(path);
        f.Type(CDebugDlg::IDC_CODE, c.code);
        f.Click(CDebugDlg::IDC_SEND);
        EXPECT_EQ(f.sim.Written(path), std::vector<std::vector<uint8_t>>{CommandReport({0, 0, 0, c.byte})}) << c.code;
    }

    // A channel outside 0..3 leaves none chosen: nothing more is sent.
    f.sim.ClearWritten(path);
    f.Type(CDebugDlg::IDC_CHANNEL, "7");
    f.Click(CDebugDlg::IDC_SET_CHANNEL);
    f.Click(CDebugDlg::IDC_SEND);
    EXPECT_TRUE(f.sim.Written(path).empty());
}

TEST(DebugDlg, LinesShowChannelAndLastButtonPressAndAreDrawnOnEveryTick)
{
    DebugFixture f;
    f.dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.dlg));
    EXPECT_TRUE(f.dlg.DebugLines().isEmpty());
    EXPECT_FALSE(LinesDrawn(f.dlg));

    // The press is set before the channel is chosen. Choosing channel 1 reads it at once, giving
    // "Button #3".
    f.SetButtonPress(1, 3);
    f.Type(CDebugDlg::IDC_CHANNEL, "1");
    f.Click(CDebugDlg::IDC_SET_CHANNEL);
    EXPECT_EQ(f.dlg.DebugLines(), (QStringList{"Cuvette #1", "Button #3"}));
    EXPECT_TRUE(LinesDrawn(f.dlg));

    // The dialog's timer runs every 50 ms while it is shown; each tick asks for a repaint.
    auto* timer = f.dlg.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), CDebugDlg::kTimerMs);
    PaintCounter paints;
    f.dlg.installEventFilter(&paints);
    f.SetButtonPress(1, 6);
    // OnTimer is called directly rather than waiting 50 ms. processEvents then delivers the
    // repaint it asked for, and the second line now reads the new press 6.
    f.dlg.OnTimer();
    QCoreApplication::processEvents();
    EXPECT_GE(paints.n, 1);
    EXPECT_EQ(f.dlg.DebugLines().value(1), "Button #6");
    f.dlg.removeEventFilter(&paints);

    f.dlg.hide();
    // Hiding the dialog stops its timer.
    EXPECT_FALSE(timer->isActive());
}

TEST(DebugDlg, TextsInBothLanguages)
{
    // The language is saved and restored afterwards so later tests keep theirs.
    const bool before = IsTextLanguageRussian();
    for (bool russian : {false, true}) {
        SetTextLanguageRussian(russian);
        // The fixture is made after the language is set, and only the Send text is expected to
        // differ between the two languages.
        DebugFixture f;
        EXPECT_EQ(f.dlg.windowTitle(), "Debug");
        EXPECT_EQ(f.dlg.findChild<QPushButton*>(QString::number(CDebugDlg::IDC_SEND))->text(),
                  russian ? QStringLiteral("Послать") : QStringLiteral("Send"));
        EXPECT_EQ(f.dlg.findChild<QPushButton*>("IDCANCEL")->text(), "Cancel");
    }
    SetTextLanguageRussian(before);
}

} // namespace
} // namespace zorv
