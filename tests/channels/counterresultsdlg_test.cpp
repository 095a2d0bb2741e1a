// The counter's results dialog: what it shows, Save and Cancel.
#include "channels/counterresultsdlg.h"
#include "tests/channels/proceduretestsupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zorv {
namespace {

// The dialog formats the concentration with no decimals and the extinction with two: 312.4 shows
// as "312" and 0.456 as "0.46", both in the members and in the two line edits once it is open.
TEST(CounterResultsDlg, ShowsConcentrationAndExtinctionAndAnswersSaveOrCancel)
{
    CCounterResultsDlg save(nullptr, 312.4, 0.456, 7.5);
    EXPECT_EQ(save.m_strConcentration, "312");
    EXPECT_EQ(save.m_strExtinction, "0.46");
    save.open();
    EXPECT_EQ(save.findChild<QLineEdit*>("1024")->text(), "312");
    EXPECT_EQ(save.findChild<QLineEdit*>("1025")->text(), "0.46");
    QTest::mouseClick(save.findChild<QPushButton*>("IDOK"), Qt::LeftButton);
    EXPECT_EQ(save.result(), QDialog::Accepted);

    // Negative values round the same way: -5.6 gives "-6", and -0.004 gives "-0.00" with its sign
    // kept.
    CCounterResultsDlg cancel(nullptr, -5.6, -0.004, 0);
    EXPECT_EQ(cancel.m_strConcentration, "-6");
    EXPECT_EQ(cancel.m_strExtinction, "-0.00");
    cancel.open();
    QTest::mouseClick(cancel.findChild<QPushButton*>("IDCANCEL"), Qt::LeftButton);
    EXPECT_EQ(cancel.result(), QDialog::Rejected);
}

TEST(CounterResultsDlg, BothLanguages)
{
    // Builds the dialog once for each language through the shared helper, then checks the window
    // title and the Cancel button's text against that language.
    test::RenderBothLanguages(
        "counterresults", [] { return new CCounterResultsDlg(nullptr, 312.4, 0.456, 7.5); },
        [](QWidget* w, bool bRussian) {
            EXPECT_EQ(w->windowTitle(), bRussian ? QStringLiteral("Результаты счета") : QStringLiteral("Counter results "));
            EXPECT_EQ(w->findChild<QPushButton*>("IDCANCEL")->text(),
                      bRussian ? QStringLiteral("Возврат") : QStringLiteral("Cancel"));
        });
}

} // namespace
} // namespace zorv
