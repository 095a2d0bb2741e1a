// The forms of the debug switch that the README gives keep the Debug menu
// through the whole start-up, with or without a document after them; a bare
// word is a document's name, as any argument that is no switch.
#include "app/zorvapp.h"
#include "app/mainframe.h"
#include "records/zorvdoc.h"
#include "res/commandids.h"
#include "res/textids.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/recordfixtures.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMenuBar>

#include <memory>

namespace zorv::test {
namespace {

TEST(DebugSwitchTest, DocumentedFormsKeepTheDebugMenuAndABareWordNamesADocument)
{
    TestClock clock; // the view's first-second Open dialog never comes
    AppSandbox box;
    const QString document = box.Path("data.qzv");
    {
        CZorvDoc doc;
        ASSERT_TRUE(doc.OpenFile(document));
        ASSERT_TRUE(doc.GetRecords()->Add(MakeRecord(0, 40)));
        ASSERT_TRUE(doc.Save());
    }
    box.m_prompt.Clear();

    struct Case {
        QStringList args;
        QString file; // the document the command line names
        bool bRuns;
        bool bDebug;
        int nRecords;
        std::vector<int> ids; // messages shown
    };
    const Case cases[] = {
        {{"zorv", "-d"}, "", true, true, 0, {}},
        {{"zorv", "/d"}, "", true, true, 0, {}},
        {{"zorv", "--debug"}, "", true, true, 0, {}},
        {{"zorv", "--debug", document}, document, true, true, 1, {}},
        {{"zorv", "/d", document}, document, true, true, 1, {}},
        {{"zorv", document}, document, true, false, 1, {}},
        // Not a switch: the file "debug" of the working folder, which is not there.
        {{"zorv", "debug"}, "debug", false, false, 0, {IDS_DOCUMENT_MISSING}},
    };
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(box.m_dir.path()));
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        CCommandLineInfo info;
        info.Parse(c.args);
        EXPECT_EQ(info.strFileName, c.file) << what;
        if (c.bRuns) {
            EXPECT_EQ(info.bDebug, c.bDebug) << what;
        }

        box.m_prompt.Clear();
        auto app = std::make_unique<CZorvApp>();
        app->SetInstanceNames(box.Path(QStringLiteral("case%1.lock").arg(n)),
                              box.Path(QStringLiteral("case%1.sock").arg(n)));
        ++n;
        app->SetUseMessageBoxes(false);
        EXPECT_EQ(app->InitInstance(c.args), c.bRuns) << what;
        EXPECT_EQ(box.m_prompt.ShownIds(), c.ids) << what;
        if (c.bRuns) {
            ASSERT_NE(app->GetMainWnd(), nullptr) << what;
            EXPECT_EQ(app->GetMainWnd()->FindMenuItem(ID_DEBUG_LED) != nullptr, c.bDebug) << what;
            EXPECT_EQ(app->GetDocument()->GetRecords()->GetCount(), c.nRecords) << what;
        }
        app->ExitInstance();
    }
    QDir::setCurrent(oldCurrent);
    EXPECT_FALSE(QFileInfo::exists(box.Path("debug")));
}

} // namespace
} // namespace zorv::test
