/*
 * Tests the application object under Qt, with one thread running events and helper threads acting
 * as later copies or workers. The areas covered are single-instance handover, the text language
 * read from the machine-wide registry value, the window icon, the recent-file list, worker
 * questions through the GUI bridge, the end of the event loop and the About lines. AppTest makes
 * apps whose lock and socket paths lie in an AppSandbox, and reads what the user was told from the
 * sandbox's recording prompt. HandoverTest keeps one running copy on a stopped TestClock with
 * three saved documents. Later copies hand it files through CSingleInstance, and the tests check
 * when a handed file opens and which texts, by id and in order, were shown meanwhile.
 */
#include "app/aboutdlg.h"
#include "app/mainframe.h"
#include "app/programicon.h"
#include "app/runapplication.h"
#include "app/singleinstance.h"
#include "channels/channelstart.h"
#include "channels/guibridge.h"
#include "channels/openbox.h"
#include "channels/recordappend.h"
#include "channels/waitdlg.h"
#include "app/zorvapp.h"
#include "dialogs/modaldialog.h"
#include "instrument/measurementengine.h"
#include "records/settingsstore.h"
#include "records/zorvdoc.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "session/channeloccupancy.h"
#include "session/instrumentsession.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/enginetestaccess.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace zorv::test {
namespace {

// Fixture for tests that start whole apps. Each app it makes shares the sandbox's lock and socket
// paths, so a second app made while the first lives finds the first one running.
class AppTest : public ::testing::Test {
protected:
    // Message boxes are switched off, so what the app tells the user is read back from
    // m_box.m_prompt.
    std::unique_ptr<CZorvApp> MakeApp()
    {
        auto app = std::make_unique<CZorvApp>();
        app->SetInstanceNames(m_box.Path("zorv.lock"), m_box.Path("zorv.sock"));
        app->SetUseMessageBoxes(false);
        return app;
    }
    // Counts top-level CMainFrame windows, to show that a refused later copy built no frame of its
    // own.
    static int MainFrameCount()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CMainFrame*>(w))
                ++n;
        return n;
    }
    // Some tests switch the text language for the whole process; setting it back here keeps later
    // tests in English.
    void TearDown() override { SetTextLanguageRussian(false); }

    // Gives sandbox file paths, the answer its file dialogs return (m_dialogs) and the recording
    // prompt (m_prompt).
    AppSandbox m_box;
};

TEST_F(AppTest, LaterCopyBringsTheRunningWindowForwardAndEndsWithoutOne)
{
    // Set before InitInstance, so any Open dialog the first copy raises at start is answered with
    // this path.
    m_box.m_dialogs.m_strPath = m_box.Path("first.qzv");
    auto first = MakeApp();
    ASSERT_TRUE(first->InitInstance({"zorv"}));
    ASSERT_NE(first->GetMainWnd(), nullptr);
    // Minimised so that the handover can be seen restoring it, as the isMinimized check below
    // shows.
    first->GetMainWnd()->showMinimized();
    ASSERT_EQ(MainFrameCount(), 1);

    // A copy in another process asks the running one; here on a thread.
    bool bHandedOver = false;
    // RunBesideEventLoop runs the lambda on another thread while this thread keeps handling
    // events; the running copy answers on this thread, so running the handover here directly would
    // leave nobody to answer.
    RunBesideEventLoop([&] {
        CSingleInstance other;
        other.SetNames(m_box.Path("zorv.lock"), m_box.Path("zorv.sock"));
        // TryBecomeFirst fails because the first copy holds the lock; only then is the handover
        // tried, with 5000 as its wait limit.
        bHandedOver = !other.TryBecomeFirst() && other.HandOverToRunningCopy(5000);
    });
    EXPECT_TRUE(bHandedOver);
    EXPECT_FALSE(first->GetMainWnd()->isMinimized());

    auto later = MakeApp();
    // A later app under the same names hands over and gives up. InitInstance returns false, no
    // second frame exists, and the empty prompt list shows it told the user nothing.
    EXPECT_FALSE(later->InitInstance({"zorv"}));
    EXPECT_EQ(later->GetMainWnd(), nullptr);
    EXPECT_EQ(MainFrameCount(), 1);
    EXPECT_TRUE(m_box.m_prompt.Shown().empty());
}

TEST_F(AppTest, LanguageFollowsTheMachineWideValue)
{
    // Only the exact lower-case "en" gives English texts; "EN" in upper case and a deleted value
    // both give Russian.
    struct Case {
        const char* value; // null: no value
        bool bRussian;
    };
    const Case cases[] = {{"en", false}, {"ru", true}, {"EN", true}, {nullptr, true}};
    int n = 0;
    for (const Case& c : cases) {
        Registry machine(RegistryScope::Machine);
        if (c.value)
            ASSERT_TRUE(machine.WriteString("Settings", "Language", c.value));
        else
            machine.DeleteValue("Settings", "Language");
        // Each case gets its own lock and socket names (lang0, lang1, …), so every case starts as
        // a first copy under names no earlier case used.
        auto app = std::make_unique<CZorvApp>();
        const QString name = m_box.Path(QStringLiteral("lang%1").arg(n++));
        app->SetInstanceNames(name + ".lock", name + ".sock");
        app->SetUseMessageBoxes(false);
        ASSERT_TRUE(app->InitInstance({"zorv"}));
        EXPECT_EQ(IsTextLanguageRussian(), c.bRussian) << (c.value ? c.value : "none");
        // The first menu's title shows that the menu bar itself was built in the chosen language,
        // not only that the flag was set.
        EXPECT_EQ(app->GetMainWnd()->menuBar()->actions().first()->text(),
                  c.bRussian ? QString("&Файл") : QString("&File"));
    }
}

TEST_F(AppTest, QtsOwnDialogTextsFollowTheLanguage)
{
    struct Case {
        const char* language;
        QStringList fileButtons;     // the Open dialog's
        QStringList questionButtons; // Yes and No
        QString overwrite;           // the Save dialog's question
    };
    // English follows Russian in the list, so the third case checks that Qt's Russian texts are
    // dropped again when a later app starts in English.
    const Case cases[] = {
        {"en", {"&Open", "Cancel"}, {"&Yes", "&No"}, "%1 already exists.\nDo you want to replace it?"},
        {"ru", {"&Открыть", "Отмена"}, {"&Да", "&Нет"}, "%1 уже существует.\nЗаменить его?"},
        {"en", {"&Open", "Cancel"}, {"&Yes", "&No"}, "%1 already exists.\nDo you want to replace it?"},
    };
    int n = 0;
    for (const Case& c : cases) {
        Registry machine(RegistryScope::Machine);
        ASSERT_TRUE(machine.WriteString("Settings", "Language", c.language));
        auto app = std::make_unique<CZorvApp>();
        const QString name = m_box.Path(QStringLiteral("qt%1").arg(n++));
        app->SetInstanceNames(name + ".lock", name + ".sock");
        app->SetUseMessageBoxes(false);
        ASSERT_TRUE(app->InitInstance({"zorv"}));

        QFileDialog dlg(app->GetMainWnd());
        // The non-native dialog is used because only it has a QDialogButtonBox child whose buttons
        // can be read.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        QStringList fileButtons;
        for (QAbstractButton* b : dlg.findChild<QDialogButtonBox*>()->buttons())
            fileButtons << b->text();
        QMessageBox box(QMessageBox::Question, "zorv", "?", QMessageBox::Yes | QMessageBox::No);
        QStringList questionButtons;
        for (QAbstractButton* b : box.buttons())
            questionButtons << b->text();
        EXPECT_EQ(fileButtons, c.fileButtons) << c.language;
        EXPECT_EQ(questionButtons, c.questionButtons) << c.language;
        // No Save dialog is built; looking the overwrite question up in the QFileDialog context
        // shows the text it would use.
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
                  c.overwrite)
            << c.language;
    }
}

TEST_F(AppTest, WindowIconIsBuiltInUnlessTheThemeHasOne)
{
    // Theme search paths and name are global to the process, so they are saved here and set back
    // at the end.
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({m_box.Path("icons")});
    QIcon::setThemeName("plain");
    // With the search path on the sandbox's icons folder, which holds no theme files yet, "plain"
    // has no "zorv" icon, so the program must use its own.
    ASSERT_FALSE(QIcon::hasThemeIcon("zorv"));

    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance({"zorv"}));
    const QIcon icon = QApplication::windowIcon();
    // A theme icon carries its name; an empty name shows the icon did not come from a theme.
    EXPECT_TRUE(icon.name().isEmpty()); // none of the theme's
    // At 16, 32 and 64 pixels the icon must give a full-size pixmap with a centre pixel that is
    // not fully transparent.
    for (int n : {16, 32, 64}) {
        const QImage image = icon.pixmap(n, n).toImage();
        ASSERT_EQ(image.size(), QSize(n, n));
        EXPECT_GT(qAlpha(image.pixel(n / 2, n / 2)), 0) << n; // drawn, not blank
    }

    // A theme that has the program's icon gives it.
    ASSERT_TRUE(QDir().mkpath(m_box.Path("icons/plain/apps/32")));
    // index.theme declares one fixed 32-pixel apps directory, the least the theme needs for
    // zorv.png to be found.
    QFile index(m_box.Path("icons/plain/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=plain\nDirectories=apps/32\n\n[apps/32]\nSize=32\nType=Fixed\n");
    index.close();
    QImage themed(32, 32, QImage::Format_ARGB32);
    themed.fill(Qt::red);
    ASSERT_TRUE(themed.save(m_box.Path("icons/plain/apps/32/zorv.png")));
    // Setting the same name again makes Qt read the theme folder again, so the icon written just
    // now is found.
    QIcon::setThemeName("plain"); // read the theme again
    EXPECT_EQ(ProgramIcon().name(), QString("zorv"));

    QIcon::setThemeSearchPaths(oldPaths);
    QIcon::setThemeName(oldTheme);
}

// Six files are added, none of them on disk. The list keeps kRecentFileCount entries, newest
// first, and opening a missing one does not remove it.
TEST_F(AppTest, RecentFileThatIsGoneKeepsItsEntry)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance({"zorv"}));
    app->AddToRecentFileList(m_box.Path("gone.qzv"));
    for (int i = 0; i < 5; ++i)
        app->AddToRecentFileList(m_box.Path(QStringLiteral("f%1.qzv").arg(i)));
    // After six additions the list is full and the last added, f4, heads it.
    ASSERT_EQ(app->GetRecentFiles().size(), CZorvApp::kRecentFileCount);
    EXPECT_EQ(app->GetRecentFiles().first(), m_box.Path("f4.qzv"));

    m_box.m_prompt.Clear();
    // ID_FILE_MRU_FILE1 + 1 picks the second entry, f3.qzv. It was never written, so one message
    // is shown and the list keeps its length.
    EXPECT_TRUE(app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(m_box.m_prompt.ShownIds(), std::vector<int>{33039});
    EXPECT_EQ(app->GetRecentFiles().size(), CZorvApp::kRecentFileCount);

    // The list outlives the program.
    app->ExitInstance();
    // The first app is ended and destroyed before the next starts, so the next InitInstance reads
    // the stored list instead of finding a running copy.
    app.reset();
    auto next = MakeApp();
    ASSERT_TRUE(next->InitInstance({"zorv"}));
    EXPECT_EQ(next->GetRecentFiles().first(), m_box.Path("f4.qzv"));
}

// Two recent entries are tried with A's records edited: one open stops at a failed save, the other
// opens a file that is not a document. Only the second loses its entry.
TEST_F(AppTest, RecentEntryLeavesOnlyWhenItsFileCannotBeLoaded)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance({"zorv"}));
    CZorvDoc* pDoc = app->GetDocument();
    ASSERT_TRUE(QDir().mkpath(m_box.Path("records")));
    ASSERT_TRUE(pDoc->OpenFile(m_box.Path("records/main.qzv")));
    CListDataItem item;
    item.m_strName = QStringLiteral("ADP 5");
    ASSERT_TRUE(pDoc->GetRecords()->Add(item));
    // Marking the records modified makes opening another file ask first whether to save them.
    pDoc->GetRecords()->m_bModified = 1;

    // other.qzv is an empty file and foreign.qzv holds bytes that are no document. Added in this
    // order, the list reads other, then foreign.
    QFile other(m_box.Path("other.qzv"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    QFile foreign(m_box.Path("foreign.qzv"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a document of ours");
    foreign.close();
    app->AddToRecentFileList(m_box.Path("foreign.qzv"));
    app->AddToRecentFileList(m_box.Path("other.qzv"));

    // Saving the changed records fails: the chosen file was not even tried.
    ASSERT_TRUE(QDir(m_box.Path("records")).removeRecursively());
    // IDYES chooses to save. With the records folder removed the save cannot write, so the open
    // stops and both entries and the one record stay.
    m_box.m_prompt.Answer(IDYES);
    EXPECT_TRUE(app->OnOpenRecentFile(ID_FILE_MRU_FILE1));
    EXPECT_EQ(app->GetRecentFiles(), QStringList({m_box.Path("other.qzv"), m_box.Path("foreign.qzv")}));
    EXPECT_EQ(pDoc->GetRecords()->GetCount(), 1);

    // A file that is there but no document leaves the list.
    m_box.m_prompt.Answer(IDNO);
    EXPECT_TRUE(app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(app->GetRecentFiles(), QStringList({m_box.Path("other.qzv")}));
}

TEST_F(AppTest, AWorkersQuestionGoesThroughTheBridgeAndIsAnsweredAtTheEnd)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance({"zorv"}));
    ASSERT_NE(GuiBridge(), nullptr);
    EXPECT_EQ(GuiBridge(), app->GetGuiBridge());
    EXPECT_EQ(GuiBridge()->GetParentWindow(), app->GetMainWnd());
    std::atomic<int> nAnswer{0};
    // The worker blocks in the bridge until it gets an answer; MB_OKCANCEL lets the program's end
    // answer it with IDCANCEL.
    std::thread worker([&] { nAnswer = GuiBridge()->MessageBox("Data Error", "zorv", MB_OKCANCEL); });
    // Waits until the bridge has shown the question as a modal QMessageBox on this thread, so
    // ExitInstance meets an open box.
    ASSERT_TRUE(WaitForEvents([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
    // The program ends with the question open: the worker is answered before
    // the reading threads are awaited, and the box goes.
    app->ExitInstance();
    worker.join();
    EXPECT_EQ(nAnswer, IDCANCEL);
    // The box is deleted later; sending the deferred deletes now lets the check below see no modal
    // widget left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    app.reset();
    // Destroying the app clears the global bridge pointer.
    EXPECT_EQ(GuiBridge(), nullptr);
}

// Handles this thread's events for a while: a document that waits is tried
// again every quarter of a second.
void RunEventsFor(int ms)
{
    // Handles events in slices of up to 10 ms until the deadline, so timers fire meanwhile; 600 ms
    // gives the quarter-second retry at least two turns.
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A channel window that holds its channel until the test saves its
// recording as the record-save dialog's Save does: the record goes into the
// document open then, and the window asks to be closed.
class RecordingChannelWnd : public QWidget, public IChannelWindow {
public:
    explicit RecordingChannelWnd(CZorvDoc& doc) : QWidget(nullptr, Qt::Window), m_doc(doc) {}
    QWidget* GetWidget() override { return this; }
    int GetChannel() const override { return m_nChannel; }
    // Always recording, so the window counts as busy for as long as it exists.
    bool IsRecording() const override { return true; }
    void OnInstrumentButton(int, ButtonAction) override {}
    void Init(IChannelWindowOwner* pOwner, int nChannel, const QString& caption) override
    {
        m_pOwner = pOwner;
        m_nChannel = nChannel;
        setWindowTitle(caption);
        show();
    }
    // Builds a record with MakeRecord(0, 40), names it and tags it with the channel. It appends
    // the record to whatever file the document has open now and expects 0 back, then asks the
    // owner to close the window through a posted request.
    void SaveAndClose(const QString& name)
    {
        CListDataItem item = MakeRecord(0, 40);
        item.m_strName = name;
        item.m_nChannel = m_nChannel;
        EXPECT_EQ(AddAndAppendRecord(m_doc, item), 0);
        m_pOwner->PostChannelWndClosed(this);
    }

private:
    // The app's document; whichever file it has open at Save time receives the record.
    CZorvDoc& m_doc;
    IChannelWindowOwner* m_pOwner = nullptr;
    int m_nChannel = -1;
};

// The first-second Open dialog as the program runs it, a modal loop of
// RunModal, with the test's work inside; it then answers with the file given.
class ModalOpenDialog : public IFileDialogs {
public:
    ModalOpenDialog(IFileDialogs* pBefore, std::function<void()> whileOpen, const QString& answer)
        : m_pBefore(pBefore), m_fnWhileOpen(std::move(whileOpen)), m_strAnswer(answer)
    {
        SetFileDialogs(this);
    }
    ~ModalOpenDialog() override { SetFileDialogs(m_pBefore); }
    // A real QDialog runs through RunModal, so the program sits in a modal loop. A zero timer runs
    // the test's work inside that loop and then accepts. m_nAsked counts the calls, so a test can
    // check the dialog came only once.
    bool GetOpenFileName(const FileDialogRequest&, QString& path) override
    {
        ++m_nAsked;
        QDialog dlg;
        QTimer::singleShot(0, &dlg, [&] {
            m_fnWhileOpen();
            dlg.accept();
        });
        if (RunModal(dlg) != QDialog::Accepted)
            return false;
        path = m_strAnswer;
        return true;
    }
    // Save requests are always refused.
    bool GetSaveFileName(const FileDialogRequest&, QString&) override { return false; }
    int m_nAsked = 0;

private:
    IFileDialogs* m_pBefore;
    std::function<void()> m_fnWhileOpen;
    QString m_strAnswer;
};

// The running copy on a clock that stands still, so that its first-second
// Open comes only when a test moves the clock; later copies hand it
// documents as a double-click in the file manager starts one.
class HandoverTest : public ::testing::Test {
protected:
    // Writes A with one record, B with two and C with three, then starts the running copy. The
    // prompt is cleared last, so only messages caused by a test are counted.
    void SetUp() override
    {
        // Documents of one, two and three records.
        int n = 0;
        for (const QString& path : {A(), B(), C()}) {
            CZorvDoc doc;
            ASSERT_TRUE(doc.OpenFile(path));
            // i runs 0..n, so the nth file gets n + 1 records.
            for (int i = 0; i <= n; ++i)
                ASSERT_TRUE(doc.GetRecords()->Add(MakeRecord(0, 40)));
            ASSERT_TRUE(doc.Save());
            ++n;
        }
        m_app = std::make_unique<CZorvApp>();
        m_app->SetInstanceNames(m_box.Path("zorv.lock"), m_box.Path("zorv.sock"));
        m_app->SetUseMessageBoxes(false);
        ASSERT_TRUE(m_app->InitInstance({"zorv"}));
        m_pDoc = m_app->GetDocument();
        m_box.m_prompt.Clear();
    }
    void TearDown() override
    {
        // ExitInstance runs before the app is destroyed, while the sandbox and clock still exist.
        m_app->ExitInstance();
        m_app.reset();
        SetTextLanguageRussian(false);
    }

    QString A() const { return m_box.Path("a.qzv"); }
    QString B() const { return m_box.Path("b.qzv"); }
    QString C() const { return m_box.Path("c.qzv"); }
    int Count() const { return m_pDoc->GetRecords()->GetCount(); }
    // Uses a separate document to count what is on disk; gives -1 when the file cannot be opened.
    static int RecordsInFile(const QString& path)
    {
        CZorvDoc doc;
        return doc.OpenFile(path) ? doc.GetRecords()->GetCount() : -1;
    }

    // A open with an edited list: another file opens only after the question.
    void OpenEditedA()
    {
        ASSERT_TRUE(m_pDoc->OpenFile(A()));
        m_pDoc->GetRecords()->m_bModified = 1;
        // Cleared so the counts in each test start from this point.
        m_box.m_prompt.Clear();
    }

    // A later copy with the document on its command line; returns once the
    // running copy has taken it up: opened it or told the user something
    // (through the prompt given, else the sandbox's).
    void HandOver(const QString& path, const RecordingPrompt* pPrompt = nullptr)
    {
        // The wait ends on either a new message or a new path, so HandOver returns both when the
        // file opens at once and when it has to wait.
        const RecordingPrompt& prompt = pPrompt ? *pPrompt : m_box.m_prompt;
        const size_t nShown = prompt.Shown().size();
        const QString before = m_pDoc->GetPathName();
        bool bHanded = false;
        RunBesideEventLoop([&] {
            CSingleInstance later;
            later.SetNames(m_box.Path("zorv.lock"), m_box.Path("zorv.sock"));
            bHanded = !later.TryBecomeFirst() && later.HandOverToRunningCopy(5000, path);
        });
        EXPECT_TRUE(bHanded);
        EXPECT_TRUE(WaitForEvents(
            [&] { return prompt.Shown().size() > nShown || m_pDoc->GetPathName() != before; }));
    }

    // What the user was told last, and that it named the files.
    void ExpectToldLast(int nTextId, const QStringList& paths)
    {
        // Paths are searched for in native separators, the form in which the text shows them.
        const std::vector<ShownMessage> shown = m_box.m_prompt.Shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().nTextId, nTextId);
        for (const QString& path : paths)
            EXPECT_TRUE(shown.back().text.contains(QDir::toNativeSeparators(path))) << shown.back().text.toStdString();
    }

    // Declared before the app, so the app is destroyed before the clock and sandbox it was made
    // with.
    TestClock m_clock;
    AppSandbox m_box;
    std::unique_ptr<CZorvApp> m_app;
    CZorvDoc* m_pDoc = nullptr;
};

TEST_F(HandoverTest, ChannelStartAndWindowKeepTheDocumentTheirRecordGoesIntoThenItOpensWithTheQuestion)
{
    OpenEditedA();
    g_settings.SaveWaterCalibration(0, 52000.0);
    CChannelStartSequence& seq = m_app->GetMainWnd()->GetChannels();
    QPointer<RecordingChannelWnd> pWnd;
    // The factory builds the recording window on the current document; the QPointer turns null if
    // the window is deleted.
    seq.SetWindowFactory([&](int) -> IChannelWindow* {
        pWnd = new RecordingChannelWnd(*m_pDoc);
        return pWnd.data();
    });
    CChannelOccupancy& occupancy = m_app->GetSession()->GetOccupancy();
    // Channel 1's reading thread counts as running, so that its device is
    // not taken for lost while the start waits.
    Event* pRunning = CEngineTestAccess::Running(g_engine, 0);
    pRunning->Set();
    // Resets the running event when the test leaves, even after a failed ASSERT.
    struct ResetRunning {
        Event* p;
        ~ResetRunning() { p->Reset(); }
    } resetRunning{pRunning};

    // The cuvette prompt is up.
    seq.StartChannel(0);
    ASSERT_EQ(occupancy.GetUse(0), ChannelUse::CuvettePrompt);
    // While the cuvette prompt holds channel 0, B waits: A stays open, B is kept as the handed
    // document and the user is told.
    HandOver(B());
    EXPECT_EQ(m_pDoc->GetPathName(), A());
    EXPECT_EQ(m_app->GetHandedDocument(), B());
    ExpectToldLast(IDS_HANDED_DOCUMENT_WAITS, {B()});

    // Nor during the initialisation wait, nor while the window records.
    seq.OnPromptResult(0, 1);
    ASSERT_EQ(occupancy.GetUse(0), ChannelUse::InitialisationWait);
    RunEventsFor(600);
    EXPECT_EQ(m_pDoc->GetPathName(), A());
    // WAIT_ELAPSED ends the wait and the factory's window takes the channel.
    seq.OnChannelReady(0, CWaitDlg::WAIT_ELAPSED);
    ASSERT_EQ(occupancy.GetUse(0), ChannelUse::ChannelWindow);
    ASSERT_TRUE(pWnd);
    RunEventsFor(600);
    EXPECT_EQ(m_pDoc->GetPathName(), A());
    EXPECT_EQ(m_box.m_prompt.ShownIds(), std::vector<int>{IDS_HANDED_DOCUMENT_WAITS});

    // Its Save writes into A; once the window has gone, B opens after the
    // question about A's edited list.
    pWnd->SaveAndClose(QStringLiteral("Donor 1"));
    // A had one record, so the saved recording makes two, written before B opens.
    EXPECT_EQ(RecordsInFile(A()), 2);
    // Once the window has closed, the channel is free; a retry asks about A's edited list and
    // opens B, which still holds the two records SetUp gave it.
    ASSERT_TRUE(WaitForEvents([&] { return m_pDoc->GetPathName() == B(); }));
    EXPECT_TRUE(occupancy.IsFree(0));
    EXPECT_EQ(m_box.m_prompt.ShownIds(), std::vector<int>({IDS_HANDED_DOCUMENT_WAITS, IDS_SAVE_CHANGES}));
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(RecordsInFile(B()), 2);
    EXPECT_EQ(m_app->GetRecentFiles().first(), B());
    EXPECT_TRUE(m_app->GetHandedDocument().isEmpty());
}

TEST_F(HandoverTest, EveryUserOfAChannelKeepsTheDocument)
{
    const struct {
        int nChannel;
        ChannelUse use;
    } cases[] = {
        {0, ChannelUse::WillebrandWindow},
        {0, ChannelUse::Counter},
        {0, ChannelUse::ShapeFactor},
        {2, ChannelUse::WaterCalibration},
        {3, ChannelUse::ChannelWindow},
    };
    // Each case holds one channel with one kind of use through a CChannelClaim; releasing it lets
    // the waiting B open.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.use));
        OpenEditedA();
        CChannelClaim claim(m_app->GetSession()->GetOccupancy(), c.nChannel, c.use);
        ASSERT_TRUE(claim.Held());
        HandOver(B());
        RunEventsFor(600);
        EXPECT_EQ(m_pDoc->GetPathName(), A());
        ExpectToldLast(IDS_HANDED_DOCUMENT_WAITS, {B()});

        claim.Release();
        ASSERT_TRUE(WaitForEvents([&] { return m_pDoc->GetPathName() == B(); }));
        // OpenEditedA clears the prompt each time, so every case shows exactly these two messages.
        EXPECT_EQ(m_box.m_prompt.ShownIds(), std::vector<int>({IDS_HANDED_DOCUMENT_WAITS, IDS_SAVE_CHANGES}));
    }
}

TEST_F(HandoverTest, DialogWaitingForAnAnswerKeepsTheDocumentUntilItEnds)
{
    enum Kind { ModalLoop, BoxModalToItsWindow };
    for (const Kind kind : {ModalLoop, BoxModalToItsWindow}) {
        SCOPED_TRACE(static_cast<int>(kind));
        OpenEditedA();
        bool bKept = false;
        const auto handOverAndCheck = [&] {
            HandOver(B());
            RunEventsFor(600);
            bKept = m_pDoc->GetPathName() == A() && m_app->GetHandedDocument() == B();
        };
        if (kind == BoxModalToItsWindow) {
            // As the record-save dialog's "Error!" box: no loop of its own.
            QWidget owner;
            owner.show();
            bool bAnswered = false;
            // Returns at once; the callback gets the answer later, when the button is clicked.
            QPointer<QMessageBox> box =
                OpenMessageBox(&owner, QStringLiteral("Error!"), QStringLiteral("zorv"), MB_OK, [&](int) { bAnswered = true; });
            ASSERT_EQ(QApplication::activeModalWidget(), box.data());
            handOverAndCheck();
            box->button(QMessageBox::Ok)->click();
            ASSERT_TRUE(WaitForEvents([&] { return bAnswered; }));
        } else {
            QDialog dlg;
            // The zero timer runs inside RunModal's loop, so the handover arrives while the modal
            // loop is running.
            QTimer::singleShot(0, &dlg, [&] {
                handOverAndCheck();
                dlg.accept();
            });
            RunModal(dlg);
        }
        EXPECT_TRUE(bKept);
        // After the dialog ends, a retry opens B.
        ASSERT_TRUE(WaitForEvents([&] { return m_pDoc->GetPathName() == B(); }));
        EXPECT_EQ(m_box.m_prompt.ShownIds(), std::vector<int>({IDS_HANDED_DOCUMENT_WAITS, IDS_SAVE_CHANGES}));
        EXPECT_EQ(Count(), 2);
    }
}

TEST_F(HandoverTest, DocumentHandedOverDuringTheFirstSecondsOpenDialogOpensAfterIt)
{
    // The clock stands still, so the startup Open has not run yet.
    ASSERT_FALSE(m_app->GetSession()->IsStartupOpenDone());
    const QString before = m_pDoc->GetPathName();
    bool bKept = false;
    ModalOpenDialog dialog(
        &m_box.m_dialogs,
        [&] {
            HandOver(B());
            RunEventsFor(600);
            bKept = m_pDoc->GetPathName() == before && m_app->GetHandedDocument() == B();
        },
        m_box.Path("chosen.qzv"));
    // Advancing 1500 past the first second lets the startup Open run; its dialog hands B over from
    // inside its own loop.
    m_clock.Advance(1500); // the view's first second has passed
    ASSERT_TRUE(WaitForEvents([&] { return m_pDoc->GetPathName() == B(); }));
    EXPECT_TRUE(bKept);
    // Only the waiting message appears: nothing was edited, so there is no save question.
    EXPECT_EQ(m_box.m_prompt.ShownIds(), std::vector<int>{IDS_HANDED_DOCUMENT_WAITS});
    EXPECT_EQ(Count(), 2);
    // The dialog's own choice was opened first; the dialog does not come again.
    EXPECT_EQ(m_app->GetRecentFiles(), QStringList({B(), m_box.Path("chosen.qzv")}));
    RunEventsFor(600);
    // Even after more time, the startup Open dialog has come only once.
    EXPECT_EQ(dialog.m_nAsked, 1);
    EXPECT_EQ(m_pDoc->GetPathName(), B());
}

TEST_F(HandoverTest, OnlyTheLastOfDocumentsHandedOverMeanwhileOpensAndTheUserIsToldWhich)
{
    OpenEditedA();
    CChannelClaim claim(m_app->GetSession()->GetOccupancy(), 1, ChannelUse::ChannelWindow);
    ASSERT_TRUE(claim.Held());
    HandOver(B());
    ExpectToldLast(IDS_HANDED_DOCUMENT_WAITS, {B()});
    // Handing B again shows the waiting message again instead of the replaced one, so three
    // messages have been shown by the time C has come.
    HandOver(B()); // the same again gives nothing up
    ExpectToldLast(IDS_HANDED_DOCUMENT_WAITS, {B()});
    HandOver(C());
    ExpectToldLast(IDS_HANDED_DOCUMENT_REPLACED, {B(), C()});
    const std::vector<ShownMessage> shown = m_box.m_prompt.Shown();
    ASSERT_EQ(shown.size(), 3u);
    // Named in that order: the one given up, then the one that will open.
    EXPECT_LT(shown.back().text.indexOf(QDir::toNativeSeparators(B())),
              shown.back().text.indexOf(QDir::toNativeSeparators(C())));
    EXPECT_EQ(m_pDoc->GetPathName(), A());

    claim.Release();
    ASSERT_TRUE(WaitForEvents([&] { return m_pDoc->GetPathName() == C(); }));
    RunEventsFor(600);
    EXPECT_EQ(m_pDoc->GetPathName(), C());
    EXPECT_EQ(Count(), 3);
    // The three handover messages plus the question about A's edited list.
    EXPECT_EQ(m_box.m_prompt.ShownIds().size(), 4u);
    EXPECT_EQ(m_box.m_prompt.ShownIds().back(), IDS_SAVE_CHANGES);
    // B was given up without opening, so it never reaches the recent list.
    EXPECT_FALSE(m_app->GetRecentFiles().contains(B()));
}

TEST_F(HandoverTest, DocumentHandedOverWhileTheBoxAboutTheLastIsUpIsToldOfAfterIt)
{
    // Runs work while its first message is up, as the user reads it.
    struct ReadingPrompt : RecordingPrompt {
        // Records the message, then runs fnWhileUp once. std::exchange empties it before the call,
        // so any message shown from inside does not run it again.
        int Message(const QString& text, unsigned type, int nTextId) override
        {
            const int nAnswer = RecordingPrompt::Message(text, type, nTextId);
            if (fnWhileUp)
                std::exchange(fnWhileUp, {})();
            return nAnswer;
        }
        std::function<void()> fnWhileUp;
    };
    OpenEditedA();
    CChannelClaim claim(m_app->GetSession()->GetOccupancy(), 0, ChannelUse::ChannelWindow);
    {
        ReadingPrompt prompt;
        prompt.fnWhileUp = [&] {
            RunBesideEventLoop([&] {
                CSingleInstance later;
                later.SetNames(m_box.Path("zorv.lock"), m_box.Path("zorv.sock"));
                EXPECT_TRUE(!later.TryBecomeFirst() && later.HandOverToRunningCopy(5000, C()));
            });
            // While the first box is up, C replaces B as the handed document, but no second box is
            // shown over the first.
            EXPECT_TRUE(WaitForEvents([&] { return m_app->GetHandedDocument() == C(); }));
            EXPECT_EQ(prompt.Shown().size(), 1u); // no box over the box
        };
        HandOver(B(), &prompt);
        // The box that said B would open is followed by one that says it will not.
        ASSERT_TRUE(WaitForEvents([&] { return prompt.Shown().size() == 2; }));
        const std::vector<ShownMessage> shown = prompt.Shown();
        EXPECT_EQ(shown[0].nTextId, IDS_HANDED_DOCUMENT_WAITS);
        EXPECT_EQ(shown[1].nTextId, IDS_HANDED_DOCUMENT_REPLACED);
        EXPECT_TRUE(shown[1].text.contains(B()) && shown[1].text.contains(C())) << shown[1].text.toStdString();
    }
    // Sets the sandbox's prompt again after the reading prompt has gone out of scope, before
    // releasing the claim leads to more messages.
    SetPrompt(&m_box.m_prompt);
    claim.Release();
    ASSERT_TRUE(WaitForEvents([&] { return m_pDoc->GetPathName() == C(); }));
}

TEST_F(HandoverTest, WaitingFileThatCannotBeLoadedLeavesTheOpenDocument)
{
    OpenEditedA();
    QFile foreign(m_box.Path("foreign.qzv"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a document of ours");
    foreign.close();
    CChannelClaim claim(m_app->GetSession()->GetOccupancy(), 0, ChannelUse::Counter);
    HandOver(m_box.Path("foreign.qzv"));
    claim.Release();
    // The document says why; nothing is tried again.
    ASSERT_TRUE(WaitForEvents([&] { return m_box.m_prompt.Shown().size() == 3; }));
    RunEventsFor(600);
    EXPECT_EQ(m_box.m_prompt.ShownIds(), std::vector<int>({IDS_HANDED_DOCUMENT_WAITS, IDS_SAVE_CHANGES, IDS_INVALID_FILE_FORMAT}));
    EXPECT_EQ(m_pDoc->GetPathName(), A());
    // A failed load drops the handed document, so A stays open and nothing waits.
    EXPECT_TRUE(m_app->GetHandedDocument().isEmpty());
}

TEST_F(HandoverTest, TextsOfTheWaitingDocumentNameTheFilesInBothLanguages)
{
    for (const bool bRussian : {false, true}) {
        SetTextLanguageRussian(bRussian);
        for (const int nId : {IDS_HANDED_DOCUMENT_WAITS, IDS_HANDED_DOCUMENT_REPLACED}) {
            const QString text = LoadText(nId);
            EXPECT_TRUE(text.contains("%1")) << nId;
            // The waiting text names one file (%1). The replaced text also names the one given up
            // and the one that will open (%1 and %2).
            EXPECT_EQ(text.contains("%2"), nId == IDS_HANDED_DOCUMENT_REPLACED) << nId;
        }
    }
}

TEST(ProgramEndTest, TheEventLoopEndsWithTheMainFrameThoughAWindowRefusesToClose)
{
    // As a channel window does: it asks its owner to close it instead.
    struct Refusing : QWidget {
        // Ignores every close and counts the attempts, so the test can show the loop never asked
        // it.
        void closeEvent(QCloseEvent* e) override
        {
            e->ignore();
            ++nAsked;
        }
        int nAsked = 0;
    } window;
    window.show();
    CZorvApp app;
    // Ties the end of the event loop to mainFrameClosed. exec must return 0 even though another
    // window refuses to close, and that window must not even be asked.
    EndWithMainFrame(app);
    QTimer::singleShot(0, &app, [&app] { emit app.mainFrameClosed(); });
    // Exits with 1 after 5000, so a loop that does not end fails the test instead of blocking it.
    QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(1); }); // would the loop not end
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(window.nAsked, 0);
}

TEST(AboutTest, InstrumentLinesShowAsSoonAsKnownAndTheStatusStays)
{
    SetTextLanguageRussian(false);
    uint8_t* row = g_engine.m_status[0];
    row[0] = 232;
    // Bytes 3 and 4 give 0x3039, which is 12345.
    row[3] = 0x39; // serial 12345, low byte first
    row[4] = 0x30;
    // Bytes 22 and 23 are expected to show as firmware "1.05".
    row[22] = 1;
    row[23] = 5;
    {
        // The dialog lives in its own block; the engine checks after it show that the values it
        // read stay known.
        CAboutDlg dlg;
        const std::vector<CAboutLine> lines = dlg.CurrentLines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0].text, QString("Version 4.0.1256"));
        EXPECT_EQ(lines[1].text, QString("Model: TX 310-2"));
        EXPECT_EQ(lines[2].text, QString("Serial Number: ZVQ 12345"));
        EXPECT_EQ(lines[3].text, QString("Firmware version: 1.05"));
    }
    EXPECT_EQ(g_engine.GetSerialNumber(0), 12345);
    EXPECT_EQ(g_engine.GetModel(0), 232);
    // Clears channel 0's status, so later tests see no instrument.
    std::fill(row, row + STATUS_SIZE, 0);

    const QSize box(364, 470);
    // The values in the first two fields match no known model, and the last two are zero. The
    // expected result is an empty model name and no firmware line.
    CAboutInstrument unknown{777, 999, 0, 0};
    auto lines = AboutLines(unknown, false, box, 16);
    ASSERT_EQ(lines.size(), 3u); // no firmware line
    EXPECT_EQ(lines[1].text, QString("Model: "));
    // The version line sits one line height above the box's bottom, 470 - 16 = 454; the third line
    // is at 80 + 3 * 16 = 128.
    EXPECT_EQ(lines[0].y, 470 - 16);
    EXPECT_EQ(lines[2].y, 80 + 3 * 16);

    // An empty instrument gives the version line alone; with true as the second argument a "Device
    // not found" line is added.
    EXPECT_EQ(AboutLines(CAboutInstrument{}, false, box, 16).size(), 1u);
    lines = AboutLines(CAboutInstrument{}, true, box, 16);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, QString("Device not found"));
}

} // namespace
} // namespace zorv::test
