#include "app/mainframe.h"
#include "app/singleinstance.h"
#include "app/zorvapp.h"
#include "records/zorvdoc.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/testclock.h"
#include "view/zorvview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QTableView>

#include <memory>

namespace zorv::test {
namespace {

bool AnyWindowVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

// Notes, with every message, whether a window was on screen with it.
class WindowWatchingPrompt : public RecordingPrompt {
public:
    int Message(const QString& text, unsigned type, int nTextId) override
    {
        if (AnyWindowVisible())
            m_nWithWindow++;
        return RecordingPrompt::Message(text, type, nTextId);
    }
    int m_nWithWindow = 0;
};

// The first-second Open dialog of the session the view shows will not come.
bool StartupOpenHeldBack(CZorvView* pView) { return pView->Session().IsStartupOpenDone(); }

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A document of three records whose current row is the second.
        m_strDoc = m_box.Path("data.qzv");
        CZorvDoc doc;
        ASSERT_TRUE(doc.OpenFile(m_strDoc));
        for (const char* name : {"ADP 5", "Collagen 2", "ARA 1"}) {
            CListDataItem item = MakeRecord(0, 40);
            item.m_strName = QString::fromLatin1(name);
            ASSERT_TRUE(doc.GetRecords()->Add(item));
        }
        doc.GetRecords()->m_nCurrent = 1;
        ASSERT_TRUE(doc.Save());
        m_prompt.Clear();
    }

    std::unique_ptr<CZorvApp> MakeApp(const QString& name)
    {
        auto app = std::make_unique<CZorvApp>();
        app->SetInstanceNames(m_box.Path(name + ".lock"), m_box.Path(name + ".sock"));
        app->SetUseMessageBoxes(false);
        return app;
    }

    // Stands still, so that the view's first second, after which it would
    // show its own Open dialog, never passes however slowly the test runs.
    TestClock m_clock;
    AppSandbox m_box;
    WindowWatchingPrompt m_prompt; // in place of the sandbox's
    QString m_strDoc;
};

TEST_F(CommandLineTest, DocumentArgumentOpensWithItsRecordsOrEndsTheProgramAfterItsMessage)
{
    QFile foreign(m_box.Path("foreign.qzv"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a document of ours, whatever its name says");
    foreign.close();

    struct Case {
        QStringList args;
        bool bRuns;            // the program goes on with its window
        int nRecords;          // shown in the list
        std::vector<int> ids;  // messages shown (0: a text of the document's own)
        bool bDebug;
    };
    const Case cases[] = {
        {{"zorv"}, true, 0, {}, false},
        {{"zorv", m_strDoc}, true, 3, {}, false},
        {{"zorv", "-d", m_strDoc}, true, 3, {}, true},
        {{"zorv", "/debug", "data.qzv"}, true, 3, {}, true}, // by a name in the working folder
        {{"zorv", m_box.Path("gone.qzv")}, false, 0, {21200}, false},
        {{"zorv", m_box.Path("foreign.qzv")}, false, 0, {33022}, false},
    };
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_box.m_dir.path()));
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        m_prompt.Clear();
        auto app = MakeApp(QStringLiteral("case%1").arg(n++));
        EXPECT_EQ(app->InitInstance(c.args), c.bRuns) << what;
        EXPECT_EQ(m_prompt.ShownIds(), c.ids) << what;
        EXPECT_EQ(m_prompt.m_nWithWindow, 0) << what;
        ASSERT_NE(app->GetView(), nullptr) << what;
        CZorvView* pView = app->GetView();
        const bool bDocument = c.args.size() > 1;
        if (c.bRuns) {
            EXPECT_TRUE(app->GetMainWnd()->isVisible()) << what;
            EXPECT_EQ(app->GetDocument()->GetRecords()->GetCount(), c.nRecords) << what;
            EXPECT_EQ(pView->GetListCtrl()->model()->rowCount(), c.nRecords) << what;
            EXPECT_EQ(StartupOpenHeldBack(pView), bDocument) << what;
            EXPECT_EQ(app->GetMainWnd()->menuBar()->actions().size(), c.bDebug ? 9 : 8) << what;
        } else {
            EXPECT_FALSE(AnyWindowVisible()) << what;
            EXPECT_TRUE(StartupOpenHeldBack(pView)) << what;
        }
        if (c.nRecords > 0) { // as File/Open leaves it
            EXPECT_EQ(app->GetDocument()->GetPathName(), m_strDoc) << what;
            EXPECT_EQ(app->GetMainWnd()->windowTitle(), "zorv: " + QDir::toNativeSeparators(m_strDoc)) << what;
            EXPECT_EQ(pView->GetFirstSelectedRecord(), 1) << what;
            ASSERT_FALSE(app->GetRecentFiles().isEmpty()) << what;
            EXPECT_EQ(app->GetRecentFiles().first(), m_strDoc) << what;
        }
        app->ExitInstance();
    }
    QDir::setCurrent(oldCurrent);
    // Neither the missing file was made nor the foreign one touched.
    EXPECT_FALSE(QFileInfo::exists(m_box.Path("gone.qzv")));
    QFile check(m_box.Path("foreign.qzv"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(check.readAll()), QString("not a document of ours, whatever its name says"));
}

TEST_F(CommandLineTest, LaterCopyHandsItsDocumentToTheRunningCopy)
{
    auto first = MakeApp(QStringLiteral("zorv"));
    ASSERT_TRUE(first->InitInstance({"zorv"}));
    CZorvDoc* pDoc = first->GetDocument();
    ASSERT_TRUE(pDoc->OpenFile(m_box.Path("old.qzv")));
    ASSERT_TRUE(pDoc->GetRecords()->Add(MakeRecord(0, 10)));
    pDoc->GetRecords()->m_bModified = 1;
    first->GetMainWnd()->showMinimized();

    // A later copy, in its own process as far as the running copy can tell.
    auto startLater = [&](const QString& document) {
        // The later copy waits 200 ms for the answer: the running copy's
        // window has drawn itself before it asks.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5000);
        bool bEnded = false;
        RunBesideEventLoop([&] {
            CZorvApp later;
            later.SetInstanceNames(m_box.Path("zorv.lock"), m_box.Path("zorv.sock"));
            later.SetUseMessageBoxes(false);
            bEnded = !later.InitInstance({"zorv", document});
        });
        return bEnded;
    };

    // A missing file is reported by the running copy, which keeps its own.
    EXPECT_TRUE(startLater(m_box.Path("gone.qzv")));
    EXPECT_TRUE(WaitForEvents([&] { return !m_prompt.ShownIds().empty(); }));
    EXPECT_EQ(m_prompt.ShownIds(), std::vector<int>{21200});
    EXPECT_EQ(pDoc->GetPathName(), m_box.Path("old.qzv"));
    EXPECT_FALSE(first->GetMainWnd()->isMinimized());

    // The document opens after the question about the changed records.
    m_prompt.Clear();
    first->GetMainWnd()->showMinimized();
    m_prompt.Answer(IDNO);
    EXPECT_TRUE(startLater(m_strDoc));
    EXPECT_TRUE(WaitForEvents([&] { return pDoc->GetPathName() == m_strDoc; }));
    EXPECT_EQ(m_prompt.ShownIds(), std::vector<int>{32910});
    EXPECT_EQ(pDoc->GetRecords()->GetCount(), 3);
    EXPECT_EQ(first->GetRecentFiles().first(), m_strDoc);
    EXPECT_TRUE(StartupOpenHeldBack(first->GetView()));
    EXPECT_FALSE(first->GetMainWnd()->isMinimized());
    first->ExitInstance();
}

} // namespace
} // namespace zorv::test
