/*
 * Tests of the main frame and its status bar, run in an offscreen Qt session. They cover the menu
 * bar and toolbar in both text languages, the debug switch, the Help command, the view's list
 * model updated from a worker thread, the lock-key panes and the status bar's panes and controls.
 * The CloseTest fixture builds a document with one changed record behind a shown frame and view.
 * Its tests queue answers on the sandbox's recording prompt, close the frame and compare the text
 * ids the prompt recorded. A FaultyDisk is filled to make writes fail and freed to let them
 * succeed again, so each case can decide whether a save works.
 */
#include "app/controlstatusbar.h"
#include "app/lockkeys.h"
#include "app/mainframe.h"
#include "app/messageboxprompt.h"
#include "app/zorvapp.h"
#include "channels/guibridge.h"
#include "dialogs/modaldialog.h"
#include "records/zorvdoc.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/faultydisk.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/reviewimage.h"
#include "view/zorvview.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QTranslator>

#include <algorithm>
#include <deque>
#include <thread>

#include <memory>
#include <vector>

namespace zorv::test {
namespace {

// Flattens a menu into comparable numbers: -1 for a separator, 0 for an entry that opens a
// submenu, and otherwise the command id held in the action's data. For example, the View menu
// yields a 0 at index 4 for its calibration submenu.
std::vector<int> Ids(QMenu* m)
{
    std::vector<int> ids;
    for (QAction* a : m->actions())
        ids.push_back(a->isSeparator() ? -1 : (a->menu() ? 0 : a->data().toInt()));
    return ids;
}

// Runs each test once per text language; TearDown switches back to English so that later tests
// never see Russian texts.
class MenuTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetTextLanguageRussian(GetParam()); }
    void TearDown() override { SetTextLanguageRussian(false); }
};

TEST_P(MenuTest, MenuBarHoldsEveryItemAtItsPosition)
{
    const bool bRussian = GetParam();
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.OnCreate());

    // Nine top-level titles in both languages; "Debug" is the same in both.
    const QStringList titles = bRussian
        ? QStringList{"&Файл", "&Правка", "&Вид", "Ячейка 1", "Ячейка 2", "Ячейка 3", "Ячейка 4", "&Справка", "Debug"}
        : QStringList{"&File", "&Edit", "&View", "Channel 1", "Channel 2", "Channel 3", "Channel 4", "&Help", "Debug"};
    // Right after OnCreate the bar holds all nine menus, Debug included; DebugMenuTest shows the
    // bar with eight when ApplyDebugSwitch gets false.
    const QList<QAction*> top = frame.menuBar()->actions();
    ASSERT_EQ(top.size(), titles.size());
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(top[i]->text(), titles[i]) << i;

    // The positions other parts address.
    const std::vector<int> file = Ids(frame.GetSubMenu(MENU_FILE));
    // Only the first seven File items are checked by position; the rest of the File menu is looked
    // up by id further down.
    const std::vector<int> fileHead(file.begin(), file.begin() + 7);
    EXPECT_EQ(fileHead, (std::vector<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                                           ID_SAVE_CHECKED_RECORDS, ID_EXPORT_DATA, ID_IMPORT_FILE}));
    EXPECT_EQ(Ids(frame.GetSubMenu(MENU_EDIT))[0], ID_EDIT_RECORD);
    EXPECT_EQ(Ids(frame.GetSubMenu(MENU_EDIT))[1], ID_DELETE_RECORDS);
    EXPECT_EQ(Ids(frame.GetSubMenu(MENU_VIEW)),
              (std::vector<int>{ID_SLOPE, ID_VIEW_STATUS_BAR, ID_VIEW_TOOLBAR, ID_SHOW_100, 0, ID_NORM}));
    // Index 4 is the entry that Ids reported as 0, so its action must carry a menu.
    QMenu* calibration = frame.GetSubMenu(MENU_VIEW)->actions()[4]->menu();
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(Ids(calibration), (std::vector<int>{ID_CALIBRATED, ID_UNCALIBRATED}));
    EXPECT_EQ(Ids(frame.GetSubMenu(MENU_DEBUG)),
              (std::vector<int>{ID_WATCH_TAIL, ID_DEBUG_COUNTER, ID_DEBUG_LED, ID_FILTER_OFF, ID_WF_ON_LIGHT,
                                ID_EXPORT_GRAPH_BMP, ID_FILE_PRINT}));
    // MENU_CHANNEL1 + ch reaches the four channel menus in order, so those constants must be
    // consecutive.
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(Ids(frame.GetSubMenu(MENU_CHANNEL1 + ch))[0], kChannelStartId[ch]) << ch;

    // Every command of the menus is there once found by id; the channel's
    // first item is met before anything in its submenus.
    for (int id : {ID_PRINT_PROPERTIES, ID_FILE_PRINT_RECORDS, ID_FILE_PRINT_PREVIEW, ID_APP_EXIT, ID_FIND,
                   ID_CHECK_ALL, ID_UNCHECK_ALL, ID_INVERT_CHECKS, ID_EXPORT_GRAPHICS, ID_SHAPE_NEW, ID_SHAPE_VIEW,
                   ID_COUNTER_NEW, ID_COUNTER_VIEW, ID_COUNTER_CALIBRATION, ID_SAP_RECORDING, ID_EAP_RECORDING,
                   ID_VWF_CALCULATION, ID_HELP, ID_APP_ABOUT, ID_CH1_CALIBRATE, ID_CH4_CALIBRATE, ID_CH1_SETTINGS,
                   ID_CH2_SETTINGS, ID_CH3_SETTINGS, ID_CH4_SETTINGS})
        EXPECT_NE(frame.FindMenuItem(id), nullptr) << id;
    // Compares QAction pointers, so the lookup must return the channel menu's own first action and
    // not an equal-id item deeper down.
    EXPECT_EQ(frame.FindMenuItem(ID_CH2_START), frame.GetSubMenu(MENU_CHANNEL1 + 1)->actions()[0]);

    // The four-dose report exists in the Russian menus only.
    QAction* report = frame.FindMenuItem(ID_DOSE_REPORT);
    // The report item is expected to exist when the menus are built in Russian and to be absent in
    // English.
    EXPECT_EQ(report != nullptr, bRussian);
    if (report) {
        EXPECT_EQ(report->text(), QString("Генератор отчета"));
    }

    const QString open = frame.FindMenuItem(ID_FILE_OPEN)->text();
    // The expected strings are the exact texts the program shows, spacing included, so any change
    // to those texts shows up here.
    EXPECT_EQ(open, bRussian ? QString("&Открыть...\tCtrl+O") : QString("&Open ... \tCtrl + O"));
    QAction* button = frame.FindToolBarButton(ID_CH4_START);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), bRussian ? QString("Четвертая кювета") : QString(" Forth"));
    // Cut is disabled straight after OnCreate, before any idle update has run.
    EXPECT_FALSE(frame.FindToolBarButton(ID_EDIT_CUT)->isEnabled());

    // A button is enabled while something carries its command out.
    frame.OnIdleUpdateCmdUI();
    // Without a registered command handler, the idle update leaves the Print button disabled.
    EXPECT_FALSE(frame.FindToolBarButton(ID_FILE_PRINT)->isEnabled());
    EXPECT_FALSE(frame.FindToolBarButton(ID_EDIT_CUT)->isEnabled());
    // Even an empty handler counts, so registering it is enough for the next idle update to enable
    // the button.
    frame.SetCommandHandler(ID_FILE_PRINT, [] {});
    frame.OnIdleUpdateCmdUI();
    EXPECT_TRUE(frame.FindToolBarButton(ID_FILE_PRINT)->isEnabled());
}

// Bool() supplies false (English) and then true (Russian) as GetParam().
INSTANTIATE_TEST_SUITE_P(BothLanguages, MenuTest, ::testing::Bool());

// Items sit at different depths, ID_UNCALIBRATED inside the View menu's calibration submenu, so
// each one is checked through its own parent menu.
TEST(MenuStateTest, ItemsOfSubmenusTakeTheirStateWhenTheSubmenuOpens)
{
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.OnCreate());
    for (int id : {ID_CH1_CALIBRATE, ID_COUNTER_NEW, ID_SAP_RECORDING, ID_UNCALIBRATED})
        frame.SetUpdateHandler(id, [](QAction* a) { a->setEnabled(false); });
    for (int id : {ID_CH1_CALIBRATE, ID_COUNTER_NEW, ID_SAP_RECORDING, ID_UNCALIBRATED}) {
        QAction* item = frame.FindMenuItem(id);
        ASSERT_NE(item, nullptr) << id;
        // The action's parent is the menu that holds it; emitting aboutToShow directly stands in
        // for opening that menu, without an event loop.
        QMenu* submenu = qobject_cast<QMenu*>(item->parent());
        ASSERT_NE(submenu, nullptr) << id;
        emit submenu->aboutToShow();
        EXPECT_FALSE(item->isEnabled()) << id;
    }
}

// Only the argument right after the program name is read as a switch; in "x.qzv -d" the trailing
// -d does not turn debugging on and x.qzv is the file.
TEST(DebugMenuTest, StaysOnlyWhenTheFirstArgumentAsksForIt)
{
    struct Case {
        QStringList args;
        bool bKept;
        const char* file;
    };
    const Case cases[] = {
        {{"zorv"}, false, ""},
        {{"zorv", "file.qzv"}, false, "file.qzv"},
        {{"zorv", "/debug"}, true, ""},
        {{"zorv", "-d"}, true, ""},
        {{"zorv", "/d"}, true, ""},
        {{"zorv", "x.qzv", "-d"}, false, "x.qzv"},
        {{"zorv", "/home/dan/data.qzv"}, false, "/home/dan/data.qzv"},
        {{"zorv", "-d", "/home/dan/data.qzv"}, true, "/home/dan/data.qzv"},
    };
    for (const Case& c : cases) {
        CCommandLineInfo info;
        info.Parse(c.args);
        EXPECT_EQ(info.bDebug, c.bKept) << c.args.join(' ').toStdString();
        EXPECT_EQ(info.strFileName, QString(c.file));
        // A frame that was never OnCreate'd still has a menu bar after ApplyDebugSwitch: nine
        // menus with Debug, eight without.
        CMainFrame frame(nullptr);
        frame.ApplyDebugSwitch(info.bDebug);
        EXPECT_EQ(frame.FindMenuItem(ID_DEBUG_LED) != nullptr, c.bKept);
        EXPECT_EQ(frame.menuBar()->actions().size(), c.bKept ? 9 : 8);
    }
}

// The help path points into the empty sandbox, so ID_HELP must show exactly one message that names
// the path in native separators.
TEST(HelpTest, MissingHelpFileIsReported)
{
    AppSandbox box;
    CMainFrame frame(nullptr);
    frame.SetHelpPath(box.Path("zorv.chm"));
    frame.OnCommand(ID_HELP);
    const std::vector<ShownMessage> shown = box.m_prompt.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QDir::toNativeSeparators(box.Path("zorv.chm"))));
}

// Each test starts with records/main.qzv open and empty on disk, one record in the list and the
// modified flag set. The prompt is cleared so that only the test's own messages are recorded.
class CloseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strPath = m_box.Path("records/main.qzv");
        ASSERT_TRUE(QDir().mkpath(m_box.Path("records")));
        ASSERT_TRUE(m_doc.OpenFile(m_strPath));
        m_frame = std::make_unique<CMainFrame>(&m_doc);
        ASSERT_TRUE(m_frame->OnCreate());
        m_pView = new CZorvView(&m_doc, m_frame.get());
        m_frame->SetView(m_pView);
        m_frame->show();
        CListDataItem item;
        item.m_strName = QStringLiteral("ADP 5");
        ASSERT_TRUE(m_doc.GetRecords()->Add(item));
        m_doc.GetRecords()->m_bModified = 1;
        m_box.m_prompt.Clear();
    }
    // A size of 0 means nothing has been written to the document yet.
    qint64 FileSize() const { return QFileInfo(m_strPath).size(); }
    // A new record that the full disk refuses: it is in the list only.
    void AddRecordTheDiskRefuses(FaultyDisk& disk, const QString& name = QString())
    {
        // Fill makes the next write fail. The record still goes into the list, and
        // AppendLastRecord reports 21010 instead of the 0 it returns once a write succeeds. The
        // record is then counted in m_nUnwritten.
        disk.Fill();
        CListDataItem item;
        item.m_strName = name;
        ASSERT_TRUE(m_doc.GetRecords()->Add(item));
        ASSERT_EQ(m_doc.AppendLastRecord(), 21010);
    }

    AppSandbox m_box;
    CZorvDoc m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    CZorvView* m_pView = nullptr;
    QString m_strPath;
};

TEST_F(CloseTest, ChangedRecordsAreSavedOnYes)
{
    // Yes saves: the file gains its "zorv" header and the list is emptied after the close.
    m_box.m_prompt.Answer(IDYES);
    EXPECT_TRUE(m_frame->close());
    EXPECT_EQ(m_box.m_prompt.ShownIds(), std::vector<int>{32910});
    QFile f(m_strPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("zorv"));
    EXPECT_EQ(m_doc.GetRecords()->GetCount(), 0);
}

TEST_F(CloseTest, NoClosesWithoutSavingAndUnchangedAsksNothing)
{
    m_box.m_prompt.Answer(IDNO);
    EXPECT_TRUE(m_frame->close());
    EXPECT_EQ(m_box.m_prompt.ShownIds(), std::vector<int>{32910});
    // No leaves the file as it was created, empty, while the list is still emptied.
    EXPECT_EQ(FileSize(), 0);
    EXPECT_EQ(m_doc.GetRecords()->GetCount(), 0);

    // A second frame on the same document, never created with OnCreate; once the modified flag is
    // cleared, closing it asks nothing.
    CMainFrame again(&m_doc);
    m_box.m_prompt.Clear();
    m_doc.GetRecords()->m_bModified = 0;
    again.show();
    EXPECT_TRUE(again.close());
    EXPECT_TRUE(m_box.m_prompt.ShownIds().empty());
}

TEST_F(CloseTest, RecordsOnlyInTheListAreNamedAndKeptOnCancelOrAFailedSave)
{
    // saveFails keeps the disk full, so Yes fails and a second message (23001) follows the
    // question.
    enum Outcome { saved, saveFails, discarded, kept };
    const struct {
        int nAnswer;
        Outcome outcome;
    } cases[] = {{IDYES, saved}, {IDYES, saveFails}, {IDNO, discarded}, {IDCANCEL, kept}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "answer " << c.nAnswer);
        CMainFrame frame(&m_doc);
        frame.show();
        ListViewItems& list = *m_doc.GetRecords();
        // Empties the list, clears the flag and reopens the file, so every case starts with only
        // the record refused below.
        list.RemoveAll();
        list.m_bModified = 0;
        ASSERT_TRUE(m_doc.OpenFile(m_strPath));
        FaultyDisk disk;
        AddRecordTheDiskRefuses(disk, QStringLiteral("waiting"));
        // Freeing the disk before the close lets a Yes write the waiting record.
        if (c.outcome != saveFails)
            disk.Free();
        m_box.m_prompt.Clear();
        m_box.m_prompt.Answer(c.nAnswer);

        const bool bClosed = frame.close();
        // Only a successful save or No lets the frame close; Cancel and a failed save both return
        // false.
        EXPECT_EQ(bClosed, c.outcome == saved || c.outcome == discarded);
        const std::vector<ShownMessage> shown = m_box.m_prompt.Shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0].nTextId, 23000);
        // The low four bits of the type hold the button set, so masking with 0xF compares only
        // that.
        EXPECT_EQ(shown[0].type & 0xF, MB_YESNOCANCEL);
        EXPECT_TRUE(shown[0].text.contains(QDir::toNativeSeparators(m_strPath))) << shown[0].text.toStdString();
        EXPECT_EQ(m_box.m_prompt.ShownIds(),
                  (c.outcome == saveFails ? std::vector<int>{23000, 23001} : std::vector<int>{23000}));
        if (bClosed) {
            EXPECT_EQ(list.GetCount(), 0);
            EXPECT_EQ(FileSize() > 0, c.outcome == saved);
        } else {
            // The program stays open with the records still waiting.
            EXPECT_TRUE(frame.isVisible());
            ASSERT_EQ(list.GetCount(), 1);
            EXPECT_EQ(list.GetAt(0)->m_strName, QStringLiteral("waiting"));
            EXPECT_EQ(list.m_nUnwritten, 1);
            EXPECT_EQ(FileSize(), 0);
        }
        if (c.outcome == saved) {
            CZorvDoc reread;
            ASSERT_TRUE(reread.OpenFile(m_strPath));
            EXPECT_EQ(reread.GetRecords()->GetCount(), 1);
        }
        // Truncates the file so that the next case again starts from a size of 0.
        QFile::resize(m_strPath, 0);
    }
}

TEST_F(CloseTest, RecordsTheDiskRefusedAreAskedAboutUntilTheFileHoldsThem)
{
    // With the list emptied and the flag cleared, the refused record alone must trigger the
    // question.
    m_doc.GetRecords()->RemoveAll();
    m_doc.GetRecords()->m_bModified = 0;
    {
        FaultyDisk disk;
        AddRecordTheDiskRefuses(disk);
    }
    m_box.m_prompt.Answer(IDCANCEL);
    EXPECT_FALSE(m_frame->close());
    EXPECT_EQ(m_box.m_prompt.ShownIds(), std::vector<int>{23000});

    // Once an append has written them all, nothing is asked.
    m_box.m_prompt.Clear();
    ASSERT_TRUE(m_doc.GetRecords()->Add(CListDataItem()));
    // A successful append writes the earlier refused record as well, so the next close finds
    // nothing waiting and asks nothing.
    ASSERT_EQ(m_doc.AppendLastRecord(), 0);
    EXPECT_TRUE(m_frame->close());
    EXPECT_TRUE(m_box.m_prompt.ShownIds().empty());
}

TEST_F(CloseTest, DroppedFilesAndImportsGiveUpWaitingRecordsOnlyOnNo)
{
    const QString first = m_box.Path("dropped1.qzv"), second = m_box.Path("dropped2.qzv");
    // Opening each path creates the two document files that the drop will open.
    for (const QString& p : {first, second}) {
        CZorvDoc other;
        ASSERT_TRUE(other.OpenFile(p));
    }
    const QString old = m_box.Path("old.dat");
    {
        // An old-format record file with two value pairs, which the import reads through the
        // sandbox's file dialog path.
        OldRecordSpec r;
        r.c1 = {1000, 1100};
        r.c2 = {1.0f, 1.5f};
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(OldRecordBytes(r));
    }
    enum Entry { drop, import };
    const struct {
        Entry entry;
        int nAnswer;
        bool bSaveFails;
    } cases[] = {{drop, IDNO, false},  {drop, IDCANCEL, false},  {drop, IDYES, true},
                 {import, IDNO, false}, {import, IDCANCEL, false}, {import, IDYES, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.entry == drop ? "drop" : "import") << ", answer " << c.nAnswer);
        ASSERT_TRUE(m_doc.OpenFile(m_strPath));
        ListViewItems& list = *m_doc.GetRecords();
        FaultyDisk disk;
        AddRecordTheDiskRefuses(disk, QStringLiteral("waiting"));
        if (!c.bSaveFails)
            disk.Free();
        m_box.m_prompt.Clear();
        m_box.m_prompt.Answer(c.nAnswer);
        // Both routes run the same question with the same queued answer: a drop of two files, or
        // an import through the dialog.
        if (c.entry == drop) {
            m_pView->OnDropFiles({first, second});
        } else {
            m_box.m_dialogs.m_strPath = old;
            m_pView->OnImportFile();
        }

        // Asked once, also for two dropped files.
        EXPECT_EQ(m_box.m_prompt.ShownIds(), (c.bSaveFails ? std::vector<int>{23000, 23001} : std::vector<int>{23000}));
        if (c.nAnswer == IDNO) {
            if (c.entry == drop) {
                // On No the drop goes through both files, so the document ends on the second one,
                // with no records.
                EXPECT_EQ(m_doc.GetPathName().toStdString(), second.toStdString());
                EXPECT_EQ(list.GetCount(), 0);
            } else {
                // On No the import replaces the list with the imported record and sets
                // m_bImported.
                EXPECT_EQ(m_pView->m_bImported, 1);
                ASSERT_EQ(list.GetCount(), 1);
                EXPECT_NE(list.GetAt(0)->m_strName, QStringLiteral("waiting"));
            }
            EXPECT_EQ(list.m_nUnwritten, 0);
        } else {
            // On Cancel or a failed save the document, its waiting record and m_bImported stay as
            // they were.
            EXPECT_EQ(m_doc.GetPathName().toStdString(), m_strPath.toStdString());
            EXPECT_EQ(m_pView->m_bImported, 0);
            ASSERT_EQ(list.GetCount(), 1);
            EXPECT_EQ(list.GetAt(0)->m_strName, QStringLiteral("waiting"));
            EXPECT_EQ(list.m_nUnwritten, 1);
        }
        // In every case the main file stays empty: on No the record is dropped, otherwise it stays
        // unwritten.
        EXPECT_EQ(FileSize(), 0);
    }
}

// The question and the failed save's message as the program shows them, in
// both languages: Yes on a full disk, then Cancel.
TEST_F(CloseTest, TheQuestionAboutWaitingRecordsAndAFailedSaveAsShownInBothLanguages)
{
    m_doc.GetRecords()->RemoveAll();
    m_doc.GetRecords()->m_bModified = 0;
    FaultyDisk disk;
    AddRecordTheDiskRefuses(disk);
    CGuiBridge bridge;
    bridge.SetParentWindow(m_frame.get());
    CMessageBoxPrompt boxes(bridge);
    SetPrompt(&boxes);
    for (bool bRussian : {false, true}) {
        SCOPED_TRACE(bRussian ? "Russian" : "English");
        SetTextLanguageRussian(bRussian);
        QTranslator qt;
        // Loads Qt's own Russian translation so that the standard buttons get Russian labels; if
        // it fails to load, the test goes on with Qt's default labels.
        if (bRussian && qt.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qt);
        struct Shown {
            QString text;
            std::vector<QMessageBox::StandardButton> buttons;
            QMessageBox::StandardButton escape;
        };
        std::vector<Shown> shown;
        // The first close gets Yes on the question and OK on the failure message; the second close
        // gets Cancel.
        std::deque<QMessageBox::StandardButton> press = {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Cancel};
        // Intercepts every modal dialog. A message box is shown and its text, buttons and escape
        // button are recorded; the planned button is clicked and its result returned. Any other
        // dialog, or one arriving after the queue is empty, returns Rejected.
        SetModalRunner([&](QDialog& d) {
            auto* box = qobject_cast<QMessageBox*>(&d);
            if (!box || press.empty())
                return int(QDialog::Rejected);
            box->show();
            Shown s{box->text(), {}, box->standardButton(box->escapeButton())};
            for (QAbstractButton* b : box->buttons())
                s.buttons.push_back(box->standardButton(b));
            // Sorting makes the comparison independent of layout order; Yes, No and Cancel have
            // ascending enum values, which matches yesNoCancel.
            std::sort(s.buttons.begin(), s.buttons.end());
            shown.push_back(s);
            // Only the first question and the failure message are saved as images for review.
            if (shown.size() <= 2)
                SaveForReview(box->grab().toImage(), QStringLiteral("%1_%2")
                                                         .arg(shown.size() == 1 ? "unwritten_question" : "save_failed")
                                                         .arg(bRussian ? "ru" : "en"));
            if (QAbstractButton* b = box->button(press.front()))
                b->click();
            press.pop_front();
            return box->result();
        });
        // Yes leads to a failed save, so the frame stays open for the second close, which is
        // cancelled.
        const bool bClosedOnYes = m_frame->close();
        const bool bClosedOnCancel = m_frame->close();
        SetModalRunner({});
        QCoreApplication::removeTranslator(&qt);
        SetTextLanguageRussian(false);

        EXPECT_FALSE(bClosedOnYes);
        EXPECT_FALSE(bClosedOnCancel);
        ASSERT_EQ(shown.size(), 3u);
        const std::vector<QMessageBox::StandardButton> yesNoCancel = {QMessageBox::Yes, QMessageBox::No,
                                                                      QMessageBox::Cancel};
        for (size_t i : {0u, 2u}) {
            // Compares only the text before the first '%', because the path is substituted in
            // after it.
            EXPECT_TRUE(shown[i].text.startsWith(LoadText(IDS_UNWRITTEN_RECORDS, bRussian).section('%', 0, 0)))
                << shown[i].text.toStdString();
            EXPECT_TRUE(shown[i].text.contains(QDir::toNativeSeparators(m_strPath)));
            EXPECT_EQ(shown[i].buttons, yesNoCancel);
            EXPECT_EQ(shown[i].escape, QMessageBox::Cancel);
        }
        EXPECT_TRUE(shown[1].text.startsWith(LoadText(IDS_SAVE_FAILED, bRussian).section('%', 0, 0)))
            << shown[1].text.toStdString();
        // The failure message must include the text giving a full disk as its reason.
        EXPECT_TRUE(shown[1].text.contains(LoadText(IDS_REASON_DISK_FULL, bRussian)));
        EXPECT_EQ(shown[1].buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});
        EXPECT_EQ(m_doc.GetRecords()->m_nUnwritten, 1);
        EXPECT_EQ(FileSize(), 0);
    }
    SetPrompt(&m_box.m_prompt);
}

TEST_F(CloseTest, FailedSaveKeepsTheProgramOpenAndTheRecords)
{
    // The folder goes away, so the file cannot be written.
    ASSERT_TRUE(QDir(m_box.Path("records")).removeRecursively());
    // With the folder gone, Yes cannot write: the close fails and the record and the modified flag
    // survive.
    m_box.m_prompt.Answer(IDYES);
    EXPECT_FALSE(m_frame->close());
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_doc.GetRecords()->GetCount(), 1);
    EXPECT_TRUE(m_doc.GetRecords()->m_bModified);
    const std::vector<int> shown = m_box.m_prompt.ShownIds();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 32910);
    // After 32910 at least one more message must follow, reporting the failure.
    EXPECT_GT(shown.size(), 1u); // the failure was reported
}

// SetRecordCount is called from a std::thread, but the model reset has to reach the list on the
// GUI thread.
TEST(ViewTest, ARecordCountFromAWorkerReachesTheListOnTheUserInterfaceThread)
{
    AppSandbox box;
    CZorvDoc doc;
    CZorvView view(&doc);
    QAbstractItemModel* model = view.GetListCtrl()->model();
    QThread* pResetOn = nullptr;
    // Records which thread emits modelReset.
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { pResetOn = QThread::currentThread(); });
    std::thread worker([&] { view.SetRecordCount(3); });
    worker.join();
    // Delivers whatever the worker queued; the reset and the row count are only expected after
    // this.
    QCoreApplication::processEvents();
    EXPECT_EQ(pResetOn, QThread::currentThread());
    EXPECT_EQ(model->rowCount(), 3);
}

// Reads through a pointer, so the test can change the state between idle updates without replacing
// the source.
class FixedLockKeys : public ILockKeySource {
public:
    explicit FixedLockKeys(LockKeyState* pState) : m_pState(pState) {}
    LockKeyState Read() override { return *m_pState; }
    LockKeyState* m_pState;
};

TEST(LockKeyTest, PanesShowTheKeysThatAreOnAndTakeNoRoomWithoutAState)
{
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.OnCreate());
    frame.resize(800, 600);
    frame.show();
    CControlStatusBar* bar = frame.GetStatusBar();
    const unsigned ids[] = {ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

    // The offscreen platform, like Wayland, gives no state.
    EXPECT_EQ(MakePlatformLockKeySource(), nullptr);
    const int nMessageAlone = bar->GetItemRect(0).width();
    for (unsigned nID : ids) {
        EXPECT_TRUE(bar->IsPaneHidden(bar->CommandToIndex(nID))) << nID;
        EXPECT_EQ(bar->GetItemRect(bar->CommandToIndex(nID)).width(), 0) << nID;
    }

    LockKeyState state;
    // Setting a source shows the lock panes, and the message pane gives up width for them.
    frame.SetLockKeySource(std::make_unique<FixedLockKeys>(&state));
    EXPECT_LT(bar->GetItemRect(0).width(), nMessageAlone);
    struct Case {
        LockKeyState keys;
        bool bShown[3];
    };
    const Case cases[] = {
        {{false, false, false}, {false, false, false}},
        {{true, false, false}, {true, false, false}},
        {{false, true, true}, {false, true, true}},
        {{true, true, true}, {true, true, true}},
        {{false, false, false}, {false, false, false}},
    };
    // Widths are taken once; in every case the width stays the same, and only the SBPS_DISABLED
    // bit tells whether a key is shown.
    const int nWidths[] = {bar->GetItemRect(1).width(), bar->GetItemRect(2).width(), bar->GetItemRect(3).width()};
    for (const Case& c : cases) {
        state = c.keys;
        frame.OnIdleUpdateCmdUI();
        for (int i = 0; i < 3; ++i) {
            const int nIndex = bar->CommandToIndex(ids[i]);
            unsigned nID = 0, nStyle = 0;
            int cx = 0;
            bar->GetPaneInfo(nIndex, nID, nStyle, cx);
            EXPECT_EQ((nStyle & SBPS_DISABLED) == 0, c.bShown[i]) << ids[i];
            EXPECT_EQ(bar->GetItemRect(nIndex).width(), nWidths[i]) << ids[i]; // off keeps the room
        }
    }
    // The pane keeps its text "SCRL" even while the key is off.
    EXPECT_EQ(bar->GetPaneText(bar->CommandToIndex(ID_INDICATOR_SCRL)), QString("SCRL"));
    EXPECT_GT(nWidths[0], 0);

    // Panes the view inserts later keep the lock panes as they are.
    frame.SetLockKeySource(nullptr);
    ASSERT_TRUE(bar->AddIndicator(61204, 1));
    for (unsigned nID : ids)
        EXPECT_TRUE(bar->IsPaneHidden(bar->CommandToIndex(nID))) << nID;
    EXPECT_FALSE(bar->IsPaneHidden(1));
}

class StatusBarTest : public ::testing::Test {
protected:
    // Four panes: id 0 is the message pane at index 0, followed by the three lock indicators.
    void SetUp() override
    {
        m_bar = new CControlStatusBar(&m_host);
        const unsigned ids[] = {0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
        ASSERT_TRUE(m_bar->SetIndicators(ids, 4));
        m_bar->setGeometry(0, 0, 800, 24);
        m_host.resize(800, 24);
        m_host.show();
    }
    QWidget m_host;
    CControlStatusBar* m_bar = nullptr;
};

TEST_F(StatusBarTest, InsertingPanesChecksIndexAndId)
{
    struct Case {
        unsigned nID;
        int nIndex;
        bool bOk;
    };
    // The count starts at 4. Index 4 appends (count 5); index 6 is past 5 and fails; -1 fails; the
    // existing 61204 fails; 61205 at 1 makes 6 panes. That shifts CAPS from 1 to 2 and 61204 from
    // 4 to 5.
    const Case cases[] = {
        {61204, 4, true},  // at the pane count: appended
        {61205, 6, false}, // past it
        {61205, -1, false},
        {61204, 1, false}, // the id is there already
        {61205, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_bar->AddIndicator(c.nID, c.nIndex), c.bOk) << c.nID << " at " << c.nIndex;
    EXPECT_EQ(m_bar->GetCount(), 6);
    EXPECT_EQ(m_bar->CommandToIndex(61205), 1);
    EXPECT_EQ(m_bar->CommandToIndex(ID_INDICATOR_CAPS), 2);
    EXPECT_EQ(m_bar->CommandToIndex(61204), 5);
    // The panes that moved keep their text.
    EXPECT_EQ(m_bar->GetPaneText(2), QString("CAP"));
    // A control can only be placed in a pane whose id exists.
    EXPECT_FALSE(m_bar->AddControl(new QLabel(&m_host), 99999, true));
}

TEST_F(StatusBarTest, ControlsSitInTheirPanesAndFollowThem)
{
    auto* label = new QLabel(QStringLiteral("device"), &m_host);
    ASSERT_TRUE(m_bar->AddIndicator(61204, 1));
    m_bar->SetPaneWidth(1, 150);
    ASSERT_TRUE(m_bar->AddControl(label, 61204, true));
    EXPECT_EQ(label->parentWidget(), m_bar);
    EXPECT_TRUE(label->isVisible());
    // A control fills its pane's rectangle inset by 2 px on every side.
    EXPECT_EQ(label->geometry(), m_bar->GetItemRect(1).adjusted(2, 2, -2, -2));

    // A pane inserted before it moves it along; a resize does too.
    ASSERT_TRUE(m_bar->AddIndicator(61205, 1));
    m_bar->SetPaneWidth(1, 70);
    EXPECT_EQ(m_bar->CommandToIndex(61204), 2);
    EXPECT_EQ(label->geometry(), m_bar->GetItemRect(2).adjusted(2, 2, -2, -2));
    // The width set for 61204 moves with the pane: 150 set, and 156 reported for the pane's
    // rectangle at its new index 2.
    EXPECT_EQ(m_bar->GetItemRect(2).width(), 150 + 6);
    m_bar->resize(500, 24);
    EXPECT_EQ(label->geometry(), m_bar->GetItemRect(2).adjusted(2, 2, -2, -2));

    // Disabling the pane disables its control; clearing the bit enables it.
    unsigned nID = 0, nStyle = 0;
    int cx = 0;
    m_bar->GetPaneInfo(2, nID, nStyle, cx);
    // Setting SBPS_DISABLED on the pane disables its control, and clearing the bit enables it
    // again.
    m_bar->SetPaneInfo(2, nID, nStyle | SBPS_DISABLED, cx);
    EXPECT_FALSE(label->isEnabled());
    m_bar->SetPaneInfo(2, nID, nStyle, cx);
    EXPECT_TRUE(label->isEnabled());
}

TEST_F(StatusBarTest, LastStretchingPaneStopsShortOfTheSizeGrip)
{
    auto* label = new QLabel(&m_host);
    ASSERT_TRUE(m_bar->AddIndicator(61216, m_bar->GetCount()));
    const int nLast = m_bar->GetCount() - 1;
    m_bar->SetPaneInfo(nLast, 61216, SBPS_STRETCH, 35);
    ASSERT_TRUE(m_bar->AddControl(label, 61216, false));
    // The size grip is taken as the small icon size plus 2 px. The stretching last pane ends that
    // far short of the bar's right edge, and its control sits another 2 px in.
    const int nGrip = m_bar->style()->pixelMetric(QStyle::PM_SmallIconSize) + 2;
    EXPECT_EQ(label->geometry().right(), m_bar->width() - nGrip - 1 - 2);
    m_bar->setSizeGripEnabled(false);
    m_bar->RepositionControls();
    EXPECT_EQ(label->geometry().right(), m_bar->width() - 1 - 2);
    // Deleting the bar leaves the label without a parent, still alive, so the test deletes it
    // itself.
    delete m_bar; // the label is its owner's
    EXPECT_EQ(label->parentWidget(), nullptr);
    delete label;
}

} // namespace
} // namespace zorv::test
