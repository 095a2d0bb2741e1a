// The channel window's widgets: the tool bar's controls and texts in both
// languages, the window's layout, the button, the close box and the scroll
// bar, and what the window shows stirring, recording, calibrated and raw.
#include "channels/cuvettemainwnd.h"
#include "channels/cuvettetoolbar.h"
#include "channels/indicatorstatic.h"
#include "channels/recordsavedlg.h"
#include "instrument/measurementengine.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "res/texts.h"
#include "tests/channels/channelwindowtestsupport.h"
#include "tests/support/enginetestaccess.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace zorv::test {
namespace {

constexpr int kChannel = 1;

struct Owner : IChannelWindowOwner {
    void PostChannelWndClosed(IChannelWindow* w) override { closed.push_back(w); }
    std::vector<IChannelWindow*> closed;
};

QRect Edges(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

void SavePicture(QWidget* w, const QString& name, bool bRussian)
{
    const QString folder = qEnvironmentVariable("ZORV_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w->grab().save(QDir(folder).filePath(QStringLiteral("%1_%2.png").arg(name, bRussian ? "ru" : "en")));
}

TEST(CuvetteToolBar, ControlsTextsAndIndicatorsInBothLanguages)
{
    auto e = std::make_unique<CMeasurementEngine>();
    e->m_status[kChannel][7] = 37;
    e->m_status[kChannel][8] = (31 << 1); // 31 °C on the way to 37
    e->m_status[kChannel][11] = 8;
    e->m_status[kChannel][12] = 1;
    for (bool bRussian : {false, true}) {
        SCOPED_TRACE(bRussian);
        SetTextLanguageRussian(bRussian);
        CCuvetteToolBar bar(nullptr, e.get());
        ASSERT_TRUE(bar.Create(kChannel));
        bar.resize(640, CCuvetteToolBar::kHeight);
        EXPECT_EQ(bar.objectName(), "109");
        EXPECT_EQ(bar.windowTitle(), "CuvetteToolBar");
        EXPECT_EQ(bar.GetButton()->objectName(), "108");
        EXPECT_EQ(bar.GetButton()->geometry(), Edges(11, 20, 100, 42));
        EXPECT_EQ(bar.GetButton()->text(), bRussian ? "Калибровка" : "Calibration");
        EXPECT_EQ(bar.GetMeasuringTime()->objectName(), "101");
        EXPECT_EQ(bar.GetMeasuringTime()->geometry(), Edges(110, 20, 180, 42));
        CIndicatorStatic* t = bar.GetTemperatureIndicator();
        CIndicatorStatic* s = bar.GetStirringIndicator();
        EXPECT_EQ(t->objectName(), "102");
        EXPECT_EQ(t->geometry(), Edges(240, 20, 275, 42));
        EXPECT_EQ(t->GetKind(), CIndicatorStatic::KIND_TEMPERATURE);
        EXPECT_EQ(s->objectName(), "32780");
        EXPECT_EQ(s->geometry(), Edges(340, 20, 410, 42));
        EXPECT_EQ(s->GetKind(), CIndicatorStatic::KIND_STIRRING);
        for (CIndicatorStatic* i : {t, s}) {
            EXPECT_EQ(i->GetChannel(), kChannel);
            EXPECT_TRUE(i->IsColouring());
        }
        QStringList labels;
        for (QLabel* l : bar.findChildren<QLabel*>())
            if (!qobject_cast<CIndicatorStatic*>(l))
                labels << l->text();
        EXPECT_EQ(labels, bRussian ? QStringList({"Время измерения", "Температура", "Перемешивание выключено"})
                                   : QStringList({"Measuring Time", "Temperature", "Stirring off"}));
        EXPECT_EQ(bar.GetStirringLabel()->geometry(), Edges(340, 0, 530, 20));

        SignalStatusTexts texts{QStringLiteral("00:05:07"), QStringLiteral("31"), QStringLiteral("800"),
                                LoadText(IDS_STIRRING_ON)};
        bar.ShowStatusTexts(texts);
        EXPECT_EQ(bar.GetMeasuringTime()->text(), "00:05:07");
        EXPECT_EQ(t->text(), "31");
        EXPECT_EQ(s->text(), "800");
        EXPECT_EQ(bar.GetStirringLabel()->text(), bRussian ? "Перемешивание включено" : "Stirring on");
        EXPECT_EQ(t->CurrentColour(), CIndicatorStatic::m_crOrange);
        EXPECT_EQ(s->CurrentColour(), CIndicatorStatic::m_crGreen);

        int nPressed = 0;
        QObject::connect(&bar, &CCuvetteToolBar::ButtonPressed, [&] { ++nPressed; });
        bar.GetButton()->click();
        EXPECT_EQ(nPressed, 1);
        bar.show();
        SavePicture(&bar, QStringLiteral("channel_toolbar"), bRussian);
    }
    SetTextLanguageRussian(false);
}

// A window on an engine whose points the test writes as a reading thread would.
class CuvetteWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Registry::SetBaseFolder(dir.path());
        settings.SaveWaterCalibration(kChannel, 3000.0);
        // A reading thread feeds the channel.
        CEngineTestAccess::Running(*e, kChannel)->Set();
        e->m_status[kChannel][7] = 37;
        e->m_status[kChannel][8] = (37 << 1) | 0x80;
        e->m_status[kChannel][11] = 8;
        e->m_status[kChannel][12] = 1;
    }
    void TearDown() override
    {
        w.reset();
        CEngineTestAccess::Running(*e, kChannel)->Reset();
        Registry::SetBaseFolder(QString());
    }
    void Make()
    {
        CuvetteWndServices s;
        s.pEngine = e.get();
        s.pSettings = &settings;
        s.pHistories = &histories;
        s.pChannelSettings = &times;
        w = std::make_unique<CCuvetteMainWnd>(s);
        w->Init(&owner, kChannel, ChannelCaption(kChannel));
        w->resize(960, 520);
        w->show();
    }
    // n seconds of points: the plasma's level through the check point, then
    // light that climbs as platelets aggregate and a growing mean radius.
    void Record(int nSeconds)
    {
        auto t = [](int i) { return std::max(0, i - 24 - 40) / 4.0; };
        auto light = [&](int i) { return 1000 + 1400 * (1 - std::exp(-t(i) / 80)) + 15 * std::sin(i * 0.7); };
        auto radius = [&](int i) { return 0.5 * (1 + 3 * (1 - std::exp(-t(i) / 50))); };
        for (int k = 0; k < nSeconds; ++k) {
            AppendChannelPoints(*e, kChannel, 4, light, radius);
            clock.Advance(1000);
            w->OnTimer();
        }
        QCoreApplication::processEvents();
        w->GetSignalPane()->repaint();
    }

    QTemporaryDir dir;
    TestClock clock;
    LoopingPrompt prompt;
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
    CSettingsStore settings;
    TestHistories histories;
    CChannelSettings times = ChannelTimesOf(300, 10, 6);
    Owner owner;
    std::unique_ptr<CCuvetteMainWnd> w;
};

TEST_F(CuvetteWindow, LayoutButtonCloseBoxAndScrollBar)
{
    Make();
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_EQ(w->windowTitle(), "2 channel");
    EXPECT_EQ(w->GetToolBar()->geometry(), QRect(0, 0, 960, 50));
    EXPECT_EQ(w->GetSignalPane()->geometry(), QRect(0, 50, 960, 520 - 75));
    EXPECT_EQ(w->GetScrollBar()->geometry(), QRect(0, 520 - 25, 960, 25));
    EXPECT_EQ(w->GetSignalPane()->objectName(), "110");
    EXPECT_EQ(w->GetScrollBar()->objectName(), "112");
    EXPECT_EQ(w->GetToolBar()->GetButton()->text(), "Stop");
    EXPECT_EQ(w->GetRecordSaveDlg()->m_strCaption, "2 channel");

    Record(6 + 200);
    EXPECT_TRUE(w->Controller().NeedToDraw());
    EXPECT_EQ(w->GetToolBar()->GetMeasuringTime()->text(), "00:03:20");
    EXPECT_EQ(w->GetToolBar()->GetStirringLabel()->text(), "Stirring on");

    // Lines and pages move the time window by 10 s, within 0 to the points' seconds.
    QScrollBar* sb = w->GetScrollBar();
    EXPECT_EQ(sb->maximum(), 205);
    sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w->GetScrollPos(), 10);
    sb->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(w->GetScrollPos(), 20);
    sb->triggerAction(QAbstractSlider::SliderSingleStepSub);
    sb->triggerAction(QAbstractSlider::SliderPageStepSub);
    sb->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(w->GetScrollPos(), 0);
    sb->setValue(200);
    sb->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(w->GetScrollPos(), 205);

    // The button of a recording window opens the record-save dialog.
    w->GetToolBar()->GetButton()->click();
    ASSERT_TRUE(w->GetRecordSaveDlg()->isVisible());
    w->GetRecordSaveDlg()->OnContinue();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->GetRecordSaveDlg()->isVisible());
    EXPECT_TRUE(w->Controller().IsRecording());

    // The close box stops too; the window stays until an answer closes it.
    w->close();
    EXPECT_TRUE(w->GetRecordSaveDlg()->isVisible());
    EXPECT_TRUE(owner.closed.empty());
    prompt.Answer(IDYES); // the recording is thrown away
    w->GetRecordSaveDlg()->OnCancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.closed, std::vector<IChannelWindow*>{w.get()});
    // Asked to be closed, it starts nothing until its owner closes it.
    w->GetToolBar()->GetButton()->click();
    EXPECT_FALSE(w->Controller().IsRecording());
    w->close();
    EXPECT_EQ(owner.closed.size(), 2u);
}

// Cancel, Escape and the close box of the record-save dialog ask before a
// recording with points is thrown away; the window's own ends of a recording
// never ask, and the question blocks neither the window's ticks nor the
// instrument's button.
TEST_F(CuvetteWindow, DiscardingARecordingWithPointsIsAskedFirst)
{
    const QString question = QStringLiteral("The recording has not been saved.\nDo you really want to discard it?");
    auto discardQuestions = [&] {
        int n = 0;
        for (const ShownMessage& m : prompt.Shown()) {
            if (m.nTextId != IDS_DISCARD_RECORDING)
                continue;
            ++n;
            EXPECT_EQ(m.text, question);
            EXPECT_EQ(m.type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        }
        return n;
    };
    auto stop = [&] {
        w->GetToolBar()->GetButton()->click();
        ASSERT_TRUE(w->GetRecordSaveDlg()->isVisible());
    };
    auto closedOnce = [&] { return owner.closed == std::vector<IChannelWindow*>{w.get()}; };

    // Stopped before the first point: nothing to lose, nothing asked.
    Make();
    stop();
    w->GetRecordSaveDlg()->OnCancel();
    QCoreApplication::processEvents();
    EXPECT_TRUE(closedOnce());
    EXPECT_EQ(discardQuestions(), 0);
    owner.closed.clear();
    prompt.Clear();

    // With points: No (the default, and Escape's) keeps the recording and the
    // entries; the ticks and the instrument's button meanwhile change nothing.
    Make();
    Record(6 + 30);
    stop();
    auto* name = w->GetRecordSaveDlg()->findChild<QComboBox*>(QString::number(CRecordSaveDlg::IDC_NAME));
    name->setEditText(QStringLiteral("Donor 3"));
    const int nAtStop = w->Controller().GetPointsAtStop();
    prompt.m_fnWhileUp = [&] {
        AppendChannelPoints(*e, kChannel, 4, [](int) { return 1500.0; }, [](int) { return 1.0; });
        clock.Advance(1000);
        w->OnTimer();
        w->OnInstrumentButton(kChannel, ButtonAction::StartStop);
        QCoreApplication::processEvents();
    };
    for (int how = 0; how < 3; ++how) {
        if (how == 0)
            w->GetRecordSaveDlg()->findChild<QPushButton*>(QString::number(CRecordSaveDlg::IDC_CANCEL))->click();
        else if (how == 1)
            QTest::keyClick(name, Qt::Key_Escape);
        else
            w->GetRecordSaveDlg()->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(discardQuestions(), how + 1) << how;
        EXPECT_TRUE(owner.closed.empty()) << how;
        EXPECT_TRUE(w->Controller().IsRecording()) << how;
        EXPECT_TRUE(w->GetRecordSaveDlg()->isVisible()) << how;
        EXPECT_EQ(name->currentText(), "Donor 3") << how;
        EXPECT_EQ(w->Controller().GetPointsAtStop(), nAtStop) << how;
    }
    prompt.m_fnWhileUp = nullptr;
    // Answered No, the dialog still answers: Continue, and a later Yes.
    w->GetRecordSaveDlg()->OnContinue();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->GetRecordSaveDlg()->isVisible());
    stop();
    const int nPointsBefore = e->GetPointCount(kChannel);
    prompt.Answer(IDYES);
    QTest::keyClick(name, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(discardQuestions(), 4);
    EXPECT_TRUE(closedOnce());
    EXPECT_FALSE(w->Controller().IsRecording());
    EXPECT_EQ(e->GetPointCount(kChannel), nPointsBefore); // thrown away, not reset
    owner.closed.clear();
    prompt.Clear();

    // The window ends the recording itself while the question is up (its
    // stirring wait cancelled by the instrument's button): a Yes given then
    // is no second end.
    Make();
    Record(3);
    stop();
    prompt.Answer(IDYES);
    prompt.m_fnWhileUp = [&] {
        w->OnInstrumentButton(kChannel, ButtonAction::CancelStirring);
        QCoreApplication::processEvents();
    };
    w->GetRecordSaveDlg()->reject();
    prompt.m_fnWhileUp = nullptr;
    QCoreApplication::processEvents();
    EXPECT_EQ(discardQuestions(), 1);
    EXPECT_TRUE(closedOnce());
    EXPECT_FALSE(w->GetRecordSaveDlg()->isVisible());
    EXPECT_FALSE(w->Controller().IsRecording());
    owner.closed.clear();
    prompt.Clear();

    // The window and its dialog go while the question is up.
    Make();
    Record(6 + 5);
    stop();
    prompt.Answer(IDYES);
    prompt.m_fnWhileUp = [&] { w.reset(); };
    QPointer<CRecordSaveDlg> dlg = w->GetRecordSaveDlg();
    dlg->OnCancel();
    prompt.m_fnWhileUp = nullptr;
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.isNull());
    EXPECT_TRUE(owner.closed.empty());
    prompt.Clear();

    // The program's close and a lost device end or stop without the question.
    Make();
    Record(6 + 5);
    stop();
    CEngineTestAccess::Running(*e, kChannel)->Reset();
    w->OnTimer();
    CEngineTestAccess::Running(*e, kChannel)->Set();
    EXPECT_EQ(prompt.ShownIds(), std::vector<int>{IDS_DEVICE_NOT_FOUND});
    w->EndForClosing();
    QCoreApplication::processEvents();
    EXPECT_TRUE(closedOnce());
    EXPECT_EQ(discardQuestions(), 0);
}

TEST_F(CuvetteWindow, PicturesStirringRecordingCalibratedAndRawInBothLanguages)
{
    for (bool bRussian : {false, true}) {
        SCOPED_TRACE(bRussian);
        SetTextLanguageRussian(bRussian);
        Make();
        Record(3);
        EXPECT_FALSE(w->Controller().NeedToDraw());
        SavePicture(w.get(), QStringLiteral("window_stirring"), bRussian);
        Record(3 + 180);
        ASSERT_TRUE(w->Controller().NeedToDraw());
        EXPECT_EQ(w->GetToolBar()->GetButton()->text(), bRussian ? "Стоп" : "Stop");
        SavePicture(w.get(), QStringLiteral("window_calibrated"), bRussian);
        w->Controller().SetCalibratedMode(false);
        w->GetSignalPane()->ResetRanges();
        w->GetSignalPane()->repaint();
        SavePicture(w.get(), QStringLiteral("window_raw"), bRussian);
        w->Controller().Discard();
        w.reset();
    }
    SetTextLanguageRussian(false);
}

} // namespace
} // namespace zorv::test
