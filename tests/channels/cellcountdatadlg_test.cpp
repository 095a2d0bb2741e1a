// The cell-count list: today's or all counter results, newest first, their
// formats and messages, the print list it rebuilds, the toggle, Print and Close.
#include "channels/cellcountdatadlg.h"
#include "channels/counter.h"
#include "channels/resultlist.h"
#include "records/zorvdoc.h"
#include "tests/channels/proceduretestsupport.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <memory>

namespace zorv {
namespace {

using test::MakeResultRecord;

// Builds a counter record with the given comment and time, then writes its counter block. c, e and
// s come back as the concentration, extinction and standard deviation that the dialog shows and
// puts in the print list. The two flags become the "ZA is contaminated." and "ZA is opaque."
// messages.
void AddCounterRecord(CZorvDoc& doc, const QString& comment, RecordTime t, double c, double e, double s,
                      bool bContaminated, bool bOpaque)
{
    CListDataItem r = MakeResultRecord(RECORD_COUNTER, comment, t);
    WriteCounterBlock(r, CounterBlockOf(50, 200, {c, e, s, 1.0}, bContaminated, bOpaque));
    doc.GetRecords()->Add(r);
}

// The fixture sets the clock to the evening of one day and adds records around it. "yesterday" is
// the last second of the day before, "third" is the same day and month a year earlier, and the
// measurement and shape records fall on today but are not counter records. So only "first" and
// "second" count as today's results.
struct CellCountFixture {
    CellCountFixture()
    {
        clock.SetDateTime(QDateTime(QDate(2026, 1, 15), QTime(18, 0, 0)));
        AddCounterRecord(doc, "yesterday", {23, 59, 59, 14, 1, 2026}, 900, 0.1, 1, false, false);
        AddCounterRecord(doc, "first", {9, 5, 7, 15, 1, 2026}, 1234.4, 0.456, 2.5, true, true);
        doc.GetRecords()->Add(MakeResultRecord(RECORD_MEASUREMENT, "measurement", {10, 0, 0, 15, 1, 2026}));
        doc.GetRecords()->Add(MakeResultRecord(RECORD_SHAPE, "shape", {10, 0, 0, 15, 1, 2026}));
        AddCounterRecord(doc, "second", {11, 0, 0, 15, 1, 2026}, 87.25, -0.004, 3.5, false, true);
        // Added last, so it heads the all-days list even though its time is the oldest: the list
        // runs in reverse order of adding, not by time stamp.
        AddCounterRecord(doc, "third", {12, 0, 0, 15, 1, 2025}, 5, 1, 4.5, true, false);
        // A leftover entry, so the tests can tell that showing the dialog replaces the print list
        // rather than appending to it.
        counter.m_arrResults.push_back({"stale", 1, 2, 3});
    }
    // The dialog's widgets carry their numeric control ID as object name; these helpers find them
    // by it.
    CResultList* List() { return dlg->findChild<CResultList*>(QString::number(CCellCountDataDlg::IDC_LIST)); }
    QPushButton* Button(int nID) { return dlg->findChild<QPushButton*>(QString::number(nID)); }
    QStringList Row(int r) { return List()->GetRowTexts(r); }

    // Members are built in this order: the clock is set before any record, the counter takes the
    // document, and the dialog takes both. The dialog is destroyed first.
    test::TestClock clock;
    CZorvDoc doc;
    CCounter counter{&doc};
    std::unique_ptr<CCellCountDataDlg> dlg = std::make_unique<CCellCountDataDlg>(&doc, &counter);
};

TEST(CellCountDataDlg, ShowingListsTodaysResultsNewestFirstAndRebuildsThePrintList)
{
    CellCountFixture f;
    f.dlg->show();
    // Two rows: of today's four records, the measurement and shape records are left out.
    ASSERT_EQ(f.List()->GetItemCount(), 2);
    // The concentration shows with no decimals (87.25 → "87") and the extinction with two, keeping
    // its sign (-0.004 → "-0.00"). A contaminated message comes before an opaque one, joined by a
    // space.
    EXPECT_EQ(f.Row(0), QStringList({"second", "87", "-0.00", "15.01.2026 11:00:00", "ZA is opaque."}));
    EXPECT_EQ(f.Row(1), QStringList({"first", "1234", "0.46", "15.01.2026 09:05:07",
                                     "ZA is contaminated. ZA is opaque."}));
    // The stale entry is gone. The print list holds the same records in the same order as the
    // rows, with unrounded values.
    ASSERT_EQ(f.counter.m_arrResults.size(), 2u);
    EXPECT_EQ(f.counter.m_arrResults[0].strComment, "second");
    EXPECT_EQ(f.counter.m_arrResults[0].dConcentration, 87.25);
    EXPECT_EQ(f.counter.m_arrResults[0].dExtinction, -0.004);
    EXPECT_EQ(f.counter.m_arrResults[0].dStdDev, 3.5);
    EXPECT_EQ(f.counter.m_arrResults[1].strComment, "first");
}

TEST(CellCountDataDlg, ToggleListsAllDaysThenTodayAgain)
{
    CellCountFixture f;
    f.dlg->show();
    QPushButton* all = f.Button(CCellCountDataDlg::IDC_ALL_RECORDS);
    EXPECT_EQ(all->text(), "All results");

    QTest::mouseClick(all, Qt::LeftButton);
    // The flag is an int, so it is compared with 1.
    EXPECT_EQ(f.dlg->m_bAllRecords, 1);
    EXPECT_EQ(all->text(), "Today");
    // Four rows: every counter record, of any day; non-counter records stay out.
    ASSERT_EQ(f.List()->GetItemCount(), 4);
    EXPECT_EQ(f.Row(0), QStringList({"third", "5", "1.00", "15.01.2025 12:00:00", "ZA is contaminated."}));
    // No flag set gives an empty message cell.
    EXPECT_EQ(f.Row(3), QStringList({"yesterday", "900", "0.10", "14.01.2026 23:59:59", ""}));
    EXPECT_EQ(f.counter.m_arrResults.size(), 4u);

    // The choice holds while the dialog is hidden and shown again.
    f.dlg->hide();
    // Showing again rebuilds the list in the mode already chosen.
    f.dlg->show();
    EXPECT_EQ(f.List()->GetItemCount(), 4);

    // The second click goes back to today's records, and the print list shrinks with the rows.
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(all->text(), "All records");
    EXPECT_EQ(f.List()->GetItemCount(), 2);
    EXPECT_EQ(f.counter.m_arrResults.size(), 2u);
}

TEST(CellCountDataDlg, PrintPreviewsAndCloseLeavesThePrintSource)
{
    CellCountFixture f;
    int previews = 0, closes = 0;
    // The hook stands in for the print preview. Its check shows that the print list is already
    // rebuilt when Print runs it.
    f.dlg->SetPrintPreview([&] {
        ++previews;
        // The preview finds the list it shows.
        EXPECT_EQ(f.counter.m_arrResults.size(), 2u);
    });
    f.dlg->SetOnClose([&] { ++closes; });
    f.dlg->show();
    QTest::mouseClick(f.Button(CCellCountDataDlg::IDC_PRINT), Qt::LeftButton);
    EXPECT_EQ(previews, 1);
    // Print leaves the dialog open.
    EXPECT_TRUE(f.dlg->isVisible());

    // The OK button carries the object name "IDOK".
    QTest::mouseClick(f.dlg->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(f.dlg->isVisible());

    f.dlg->show();
    // Closing the window by other means reaches the same close hook as OK.
    f.dlg->close(); // the close box
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(f.dlg->isVisible());
    // Neither way of closing runs the preview.
    EXPECT_EQ(previews, 1);
}

TEST(CellCountDataDlg, BothLanguages)
{
    CellCountFixture f;
    // Renders a fresh dialog on the fixture's document and counter in each language. The lambda
    // checks the title, the message column header and the message text of row 1 ("first") in that
    // language.
    test::RenderBothLanguages(
        "cellcountdata", [&f]() -> QWidget* { return new CCellCountDataDlg(&f.doc, &f.counter); },
        [](QWidget* w, bool bRussian) {
            auto* list = w->findChild<CResultList*>(QString::number(CCellCountDataDlg::IDC_LIST));
            EXPECT_EQ(w->windowTitle(), bRussian ? QStringLiteral("Результаты счета") : QStringLiteral("Cell Count Data"));
            EXPECT_EQ(list->horizontalHeaderItem(4)->text(), bRussian ? QStringLiteral("Сообщения") : QStringLiteral("Messages"));
            EXPECT_EQ(list->GetItemText(1, 4), bRussian ? QStringLiteral("ZA загрязнен. ZA непрозрачен.")
                                                        : QStringLiteral("ZA is contaminated. ZA is opaque."));
            test::ExpectColumnsInView(w, CCellCountDataDlg::IDC_LIST);
        });
}

} // namespace
} // namespace zorv
