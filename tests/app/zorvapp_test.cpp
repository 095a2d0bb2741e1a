#include "app/aboutdlg.h"
#include "app/mainframe.h"
#include "app/programicon.h"
#include "app/runapplication.h"
#include "app/singleinstance.h"
#include "channels/guibridge.h"
#include "app/zorvapp.h"
#include "instrument/measurementengine.h"
#include "records/zorvdoc.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "tests/app/apptestsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QCloseEvent>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace zorv::test {
namespace {

class AppTest : public ::testing::Test {
protected:
    std::unique_ptr<CZorvApp> MakeApp()
    {
        auto app = std::make_unique<CZorvApp>();
        app->SetInstanceNames(m_box.Path("zorv.lock"), m_box.Path("zorv.sock"));
        app->SetUseMessageBoxes(false);
        return app;
    }
    static int MainFrameCount()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CMainFrame*>(w))
                ++n;
        return n;
    }
    void TearDown() override { SetTextLanguageRussian(false); }

    AppSandbox m_box;
};

TEST_F(AppTest, LaterCopyBringsTheRunningWindowForwardAndEndsWithoutOne)
{
    m_box.m_dialogs.m_strPath = m_box.Path("first.qzv");
    auto first = MakeApp();
    ASSERT_TRUE(first->InitInstance({"zorv"}));
    ASSERT_NE(first->GetMainWnd(), nullptr);
    first->GetMainWnd()->showMinimized();
    ASSERT_EQ(MainFrameCount(), 1);

    // A copy in another process asks the running one; here on a thread.
    bool bHandedOver = false;
    RunBesideEventLoop([&] {
        CSingleInstance other;
        other.SetNames(m_box.Path("zorv.lock"), m_box.Path("zorv.sock"));
        bHandedOver = !other.TryBecomeFirst() && other.HandOverToRunningCopy(5000);
    });
    EXPECT_TRUE(bHandedOver);
    EXPECT_FALSE(first->GetMainWnd()->isMinimized());

    auto later = MakeApp();
    EXPECT_FALSE(later->InitInstance({"zorv"}));
    EXPECT_EQ(later->GetMainWnd(), nullptr);
    EXPECT_EQ(MainFrameCount(), 1);
    EXPECT_TRUE(m_box.m_prompt.Shown().empty());
}

TEST_F(AppTest, LanguageFollowsTheMachineWideValue)
{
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
        auto app = std::make_unique<CZorvApp>();
        const QString name = m_box.Path(QStringLiteral("lang%1").arg(n++));
        app->SetInstanceNames(name + ".lock", name + ".sock");
        app->SetUseMessageBoxes(false);
        ASSERT_TRUE(app->InitInstance({"zorv"}));
        EXPECT_EQ(IsTextLanguageRussian(), c.bRussian) << (c.value ? c.value : "none");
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
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
                  c.overwrite)
            << c.language;
    }
}

TEST_F(AppTest, WindowIconIsBuiltInUnlessTheThemeHasOne)
{
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({m_box.Path("icons")});
    QIcon::setThemeName("plain");
    ASSERT_FALSE(QIcon::hasThemeIcon("zorv"));

    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance({"zorv"}));
    const QIcon icon = QApplication::windowIcon();
    EXPECT_TRUE(icon.name().isEmpty()); // none of the theme's
    for (int n : {16, 32, 64}) {
        const QImage image = icon.pixmap(n, n).toImage();
        ASSERT_EQ(image.size(), QSize(n, n));
        EXPECT_GT(qAlpha(image.pixel(n / 2, n / 2)), 0) << n; // drawn, not blank
    }

    // A theme that has the program's icon gives it.
    ASSERT_TRUE(QDir().mkpath(m_box.Path("icons/plain/apps/32")));
    QFile index(m_box.Path("icons/plain/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=plain\nDirectories=apps/32\n\n[apps/32]\nSize=32\nType=Fixed\n");
    index.close();
    QImage themed(32, 32, QImage::Format_ARGB32);
    themed.fill(Qt::red);
    ASSERT_TRUE(themed.save(m_box.Path("icons/plain/apps/32/zorv.png")));
    QIcon::setThemeName("plain"); // read the theme again
    EXPECT_EQ(ProgramIcon().name(), QString("zorv"));

    QIcon::setThemeSearchPaths(oldPaths);
    QIcon::setThemeName(oldTheme);
}

TEST_F(AppTest, RecentFileThatIsGoneKeepsItsEntry)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance({"zorv"}));
    app->AddToRecentFileList(m_box.Path("gone.qzv"));
    for (int i = 0; i < 5; ++i)
        app->AddToRecentFileList(m_box.Path(QStringLiteral("f%1.qzv").arg(i)));
    ASSERT_EQ(app->GetRecentFiles().size(), CZorvApp::kRecentFileCount);
    EXPECT_EQ(app->GetRecentFiles().first(), m_box.Path("f4.qzv"));

    m_box.m_prompt.Clear();
    EXPECT_TRUE(app->OnOpenRecentFile(ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(m_box.m_prompt.ShownIds(), std::vector<int>{33039});
    EXPECT_EQ(app->GetRecentFiles().size(), CZorvApp::kRecentFileCount);

    // The list outlives the program.
    app->ExitInstance();
    app.reset();
    auto next = MakeApp();
    ASSERT_TRUE(next->InitInstance({"zorv"}));
    EXPECT_EQ(next->GetRecentFiles().first(), m_box.Path("f4.qzv"));
}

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
    pDoc->GetRecords()->m_bModified = 1;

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
    std::thread worker([&] { nAnswer = GuiBridge()->MessageBox("Data Error", "zorv", MB_OKCANCEL); });
    ASSERT_TRUE(WaitForEvents([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }));
    // The program ends with the question open: the worker is answered before
    // the reading threads are awaited, and the box goes.
    app->ExitInstance();
    worker.join();
    EXPECT_EQ(nAnswer, IDCANCEL);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    app.reset();
    EXPECT_EQ(GuiBridge(), nullptr);
}

TEST(ProgramEndTest, TheEventLoopEndsWithTheMainFrameThoughAWindowRefusesToClose)
{
    // As a channel window does: it asks its owner to close it instead.
    struct Refusing : QWidget {
        void closeEvent(QCloseEvent* e) override
        {
            e->ignore();
            ++nAsked;
        }
        int nAsked = 0;
    } window;
    window.show();
    CZorvApp app;
    EndWithMainFrame(app);
    QTimer::singleShot(0, &app, [&app] { emit app.mainFrameClosed(); });
    QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(1); }); // would the loop not end
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(window.nAsked, 0);
}

TEST(AboutTest, InstrumentLinesShowAsSoonAsKnownAndTheStatusStays)
{
    SetTextLanguageRussian(false);
    uint8_t* row = g_engine.m_status[0];
    row[0] = 232;
    row[3] = 0x39; // serial 12345, low byte first
    row[4] = 0x30;
    row[22] = 1;
    row[23] = 5;
    {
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
    std::fill(row, row + STATUS_SIZE, 0);

    const QSize box(364, 470);
    CAboutInstrument unknown{777, 999, 0, 0};
    auto lines = AboutLines(unknown, false, box, 16);
    ASSERT_EQ(lines.size(), 3u); // no firmware line
    EXPECT_EQ(lines[1].text, QString("Model: "));
    EXPECT_EQ(lines[0].y, 470 - 16);
    EXPECT_EQ(lines[2].y, 80 + 3 * 16);

    EXPECT_EQ(AboutLines(CAboutInstrument{}, false, box, 16).size(), 1u);
    lines = AboutLines(CAboutInstrument{}, true, box, 16);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, QString("Device not found"));
}

} // namespace
} // namespace zorv::test
