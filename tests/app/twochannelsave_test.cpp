// Two channel windows of the running frame whose Saves are answered in one
// turn of the event loop while the document file cannot be written: the
// first record's message box is up when the second record is refused too and
// its window closes. The boxes are the program's own, in front of the main
// window; the records wait in the list and go into the file with the next
// record once the disk takes writes again.
#include "res/commandids.h"
#include "app/mainframe.h"
#include "app/messageboxprompt.h"
#include "channels/channelstart.h"
#include "channels/cuvettemainwnd.h"
#include "channels/guibridge.h"
#include "channels/recordsavedlg.h"
#include "channels/waitdlg.h"
#include "dialogs/modaldialog.h"
#include "instrument/measurementengine.h"
#include "instrument/usbdevicelist.h"
#include "records/zorvdoc.h"
#include "res/texts.h"
#include "tests/app/apptestsupport.h"
#include "tests/channels/channelwindowtestsupport.h"
#include "tests/support/faultydisk.h"
#include "tests/support/siminstrument.h"
#include "tests/support/testclock.h"
#include "view/zorvview.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zorv::test {
namespace {

constexpr int kStepMs = 100;
constexpr int kRecordLen = 20;

// Clicks OK of every message box that stands as the active modal widget on
// two polls in a row: by the second one the events posted before it came up
// have been handled in its loop. Notes what each box showed, in front of
// which window, and at which depth of modal loops.
class BoxClicker {
public:
    struct Box {
        QString text;
        QPointer<QWidget> parent;
        int nDepth = 0;
    };
    explicit BoxClicker(std::function<void(const Box&)> onClick = {}) : m_fnOnClick(std::move(onClick))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(5);
    }
    std::vector<Box> m_boxes; // as they were first seen

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (m_seen.indexOf(box) < 0) {
            m_seen.push_back(box);
            m_boxes.push_back({box->text(), box->parentWidget(), ModalLoopDepth()});
            return;
        }
        const Box& b = m_boxes[static_cast<size_t>(m_seen.indexOf(box))];
        if (m_fnOnClick)
            m_fnOnClick(b);
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
    }

    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_seen;
    std::function<void(const Box&)> m_fnOnClick;
};

// The program's prompt in place of the sandbox's for its lifetime.
class RealPrompt {
public:
    explicit RealPrompt(QWidget* pMain, IPrompt* pBefore) : m_pBefore(pBefore)
    {
        m_bridge.SetParentWindow(pMain);
        SetPrompt(&m_prompt);
    }
    ~RealPrompt() { SetPrompt(m_pBefore); }

private:
    IPrompt* m_pBefore;
    CGuiBridge m_bridge;
    CMessageBoxPrompt m_prompt{m_bridge};
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The frame and view on two one-channel devices (channels 1 and 2), the
// reading threads on a clock that the test moves in steps.
struct TwoChannelRig {
    TwoChannelRig()
    {
        g_settings.SetDeviceSerial(1047);
        for (int ch = 0; ch < 2; ++ch)
            g_settings.SaveWaterCalibration(ch, 52000.0);
        for (int ch = 0; ch < 2; ++ch) {
            paths[ch] = sim.PlugOneChannel(ch, 0x0230, QStringLiteral("1047K%1").arg(ch + 1));
            sim.SetModel(paths[ch], 230);
            sim.SetSerialNumber(paths[ch], 1047);
            sim.SetTemperatureModel(paths[ch], 33.0, 37, 20.0);
            SimInstrument::LightProfile light;
            light.points = {{0, 30000, 30}, {8, 30000, 30}, {20, 38000, 800}};
            sim.SetLightProfile(paths[ch], 0, light);
        }
        EXPECT_TRUE(doc.OpenFile(box.Path(QStringLiteral("two.qzv"))));
        frame = std::make_unique<CMainFrame>(&doc, nullptr, e.get());
        EXPECT_TRUE(frame->OnCreate());
        view = new CZorvView(&doc, frame.get(), e.get());
        view->Session().SkipStartupOpen();
        frame->SetView(view);
        frame->SetDeviceList(&devices);
        frame->show();
    }
    ~TwoChannelRig()
    {
        // Gone first, so that the wait for the threads has no reports to make.
        for (const QString& p : paths)
            sim.Unplug(p);
        e->StopAllReadingThreads();
        frame.reset();
    }

    void Step() { clock.Step(kStepMs, [this] { return e->GetReadingThreadCount(); }); }
    // The supervision's two passes with the instrument's status read between.
    bool TakeUp()
    {
        view->OnTimer(1);
        const auto known = [&] {
            for (int ch = 0; ch < 2; ++ch)
                if (!e->IsReadingThreadRunning(ch))
                    return false;
            return e->GetSerialNumber(0) == 1047 && e->GetModel(0) != 0;
        };
        for (int i = 0; i < 200 && !known(); ++i)
            Step();
        view->OnTimer(1);
        return view->Session().IsDeviceReady();
    }
    CChannelStartSequence& Seq() { return frame->GetChannels(); }
    CCuvetteMainWnd* Wnd(int ch) { return dynamic_cast<CCuvetteMainWnd*>(Seq().GetChannelWnd(ch)); }
    CRecordSaveDlg* SaveDlg(int ch)
    {
        CCuvetteMainWnd* w = Wnd(ch);
        return w && w->GetRecordSaveDlg()->HasWindow() ? w->GetRecordSaveDlg() : nullptr;
    }
    // One pass of the event loop and of the timers of the waits and windows.
    void Tick()
    {
        QCoreApplication::processEvents();
        for (int ch = 0; ch < 2; ++ch)
            TickChannelTimers(Seq(), ch);
    }
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 600000 / kStepMs; ++i) {
            Tick();
            if (done())
                return true;
            Step();
        }
        return false;
    }
    // Start, the cuvette prompt confirmed, the initialisation and the
    // recording up to its length: the record-save dialog is open.
    void RecordToSaveDialog(const std::vector<int>& channels)
    {
        for (int ch : channels) {
            view->Session().GetChannelSettings().m_nRecordLen[ch] = kRecordLen;
            view->Session().GetChannelSettings().m_nRandomization[ch] = 6;
            frame->OnCommand(kChannelStartId[ch]);
            ASSERT_TRUE(Seq().GetInsertDlg(ch)->isVisible()) << ch;
            Seq().OnInstrumentButton(ch, ButtonAction::ConfirmPrompt);
        }
        ASSERT_TRUE(RunUntil([&] {
            for (int ch : channels)
                if (!SaveDlg(ch))
                    return false;
            return true;
        }));
        for (int ch : channels) {
            EXPECT_TRUE(Wnd(ch)->Controller().NeedToDraw()) << ch; // past its check point
            EXPECT_TRUE(SaveDlg(ch)->findChild<QPushButton*>("1002")->isEnabled()) << ch;
        }
    }
    // The dialog's name and concentration, then Save, the dialog active as
    // under the user's click; nothing handled yet.
    void FillAndPressSave(int ch, const QString& name, const QString& concentration)
    {
        CRecordSaveDlg* dlg = SaveDlg(ch);
        ASSERT_NE(dlg, nullptr);
        dlg->activateWindow();
        QApplication::setActiveWindow(dlg);
        dlg->findChild<QComboBox*>("1097")->setEditText(name);
        dlg->findChild<QComboBox*>("1100")->setEditText(concentration);
        dlg->findChild<QPushButton*>("1002")->click();
    }

    AppSandbox box;
    LockstepClock clock;
    SimInstrument sim;
    std::unique_ptr<CMeasurementEngine> e = std::make_unique<CMeasurementEngine>();
    CUsbDeviceList devices;
    CZorvDoc doc;
    std::unique_ptr<CMainFrame> frame;
    CZorvView* view = nullptr;
    QString paths[2];
};

TEST(TwoChannelSave, BothSavesRefusedInOneTurnKeepTheRecordsAndTheBoxesBeforeTheMainWindow)
{
    enum Disk { ReadOnly, Full };
    const struct {
        Disk disk;
        int nReason;
    } cases[] = {{ReadOnly, 21013}, {Full, 21011}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disk == ReadOnly ? "read-only file" : "full disk");
        TwoChannelRig r;
        ASSERT_TRUE(r.TakeUp());
        r.RecordToSaveDialog({0, 1});
        const int nAtStop[2] = {r.Wnd(0)->Controller().GetPointsAtStop(), r.Wnd(1)->Controller().GetPointsAtStop()};
        const QString path = r.doc.GetPathName();
        const QByteArray before = ReadAll(path);

        // The superuser writes read-only files: the disk refuses in its stead.
        std::optional<FaultyDisk> disk(std::in_place);
        if (c.disk == ReadOnly)
            disk->openError = EACCES;
        else
            disk->Fill();

        const QPointer<QWidget> w1 = r.Wnd(0), w2 = r.Wnd(1);
        // When the first box is answered, the second window has been closed
        // in its loop: hidden, not yet deleted.
        int nFirstAnswered = 0;
        bool bSecondClosedAndKept = false;
        {
            RealPrompt prompt(r.frame.get(), &r.box.m_prompt);
            BoxClicker clicker([&](const BoxClicker::Box& b) {
                if (b.nDepth != 1 || nFirstAnswered++)
                    return;
                bSecondClosedAndKept =
                    r.Seq().GetChannelWnd(1) == nullptr && !w2.isNull() && w2->isHidden() && !w1.isNull();
            });
            r.FillAndPressSave(0, QStringLiteral("Donor 1"), QStringLiteral("2,5"));
            r.FillAndPressSave(1, QStringLiteral("Donor 2"), QStringLiteral("5"));
            // The first box comes up while the closing window's dialog is active.
            ASSERT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(r.SaveDlg(1)));

            const QDeadlineTimer deadline(10000);
            while ((w1 || w2) && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            EXPECT_TRUE(w1.isNull());
            EXPECT_TRUE(w2.isNull());
            EXPECT_EQ(ModalLoopDepth(), 0);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

            // Two boxes, the second inside the first's loop, each in front
            // of the main window and telling how many records wait.
            ASSERT_EQ(clicker.m_boxes.size(), 2u);
            std::vector<BoxClicker::Box> boxes = clicker.m_boxes;
            std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.nDepth < b.nDepth; });
            for (int i = 0; i < 2; ++i) {
                const BoxClicker::Box& b = boxes[static_cast<size_t>(i)];
                EXPECT_EQ(b.nDepth, i + 1);
                EXPECT_EQ(b.parent.data(), static_cast<QWidget*>(r.frame.get())) << i;
                EXPECT_TRUE(b.text.startsWith(LoadText(IDS_RECORD_NOT_WRITTEN).section('\n', 0, 0)))
                    << b.text.toStdString();
                EXPECT_TRUE(b.text.contains(QDir::toNativeSeparators(path))) << b.text.toStdString();
                EXPECT_TRUE(b.text.contains(LoadText(c.nReason))) << b.text.toStdString();
                EXPECT_TRUE(b.text.contains(QStringLiteral(": %1.").arg(i + 1))) << b.text.toStdString();
            }
            EXPECT_EQ(nFirstAnswered, 1);
            EXPECT_TRUE(bSecondClosedAndKept);
        }
        EXPECT_GT(disk->refused, 0);

        // Both records in the list only, in the order of the Saves.
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(r.e->GetState(ch), STATE_IDLE) << ch;
            EXPECT_TRUE(g_occupancy.IsFree(ch)) << ch;
        }
        ListViewItems& list = *r.doc.GetRecords();
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.m_nUnwritten, 2);
        EXPECT_TRUE(list.IsModified());
        for (int ch = 0; ch < 2; ++ch) {
            const CListDataItem& k = list.m_arrListData[static_cast<size_t>(ch)];
            EXPECT_EQ(k.m_strName, QStringLiteral("Donor %1").arg(ch + 1));
            EXPECT_EQ(k.m_nChannel, ch);
            EXPECT_EQ(k.m_nPoints, nAtStop[ch]);
        }
        EXPECT_FLOAT_EQ(list.m_arrListData[0].GetDose(), 2.5f);
        EXPECT_FLOAT_EQ(list.m_arrListData[1].GetDose(), 5.0f);
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(r.box.m_prompt.Shown().size(), 0u);

        // The disk takes writes again: the next record takes both with it.
        disk.reset();
        r.RecordToSaveDialog({0});
        r.FillAndPressSave(0, QStringLiteral("Donor 3"), QStringLiteral("1"));
        ASSERT_TRUE(r.RunUntil([&] { return r.Wnd(0) == nullptr; }));
        EXPECT_EQ(r.box.m_prompt.Shown().size(), 0u);
        EXPECT_EQ(list.m_nUnwritten, 0);
        EXPECT_FALSE(list.IsModified());
        const std::vector<CListDataItem> back = ReadBackRecords(path);
        ASSERT_EQ(back.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(back[static_cast<size_t>(i)].m_strName, QStringLiteral("Donor %1").arg(i + 1));
            EXPECT_EQ(back[static_cast<size_t>(i)].m_nPoints, list.m_arrListData[static_cast<size_t>(i)].m_nPoints);
        }
        EXPECT_EQ(back[1].m_nChannel, 1);
    }
}

} // namespace
} // namespace zorv::test
