// The shape list: today's results newest first whenever it is shown or
// hidden, all of them on "All entries", and their formats.
#include "channels/resultlist.h"
#include "channels/shapedatadlg.h"
#include "channels/shapeevaluator.h"
#include "records/zorvdoc.h"
#include "tests/channels/proceduretestsupport.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace zorv {
namespace {

// Adds a shape-type result record whose block holds the phase ends 50, 130 and 50 together with
// the given shape factor and extinction.
void AddShapeRecord(CZorvDoc& doc, const QString& comment, RecordTime t, double sf, double x)
{
    CListDataItem r = test::MakeResultRecord(RECORD_SHAPE, comment, t);
    WriteShapeBlock(r, ShapeBlockOf(50, 130, 50, {sf, x}));
    doc.GetRecords()->Add(r);
}

struct ShapeListFixture {
    ShapeListFixture()
    {
        // The clock sets "today", which decides which records are listed first. Each RecordTime
        // reads hour, minute, second, day, month and year, as the rows' time column shows.
        clock.SetDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0)));
        AddShapeRecord(doc, "morning", {7, 1, 2, 1, 3, 2026}, -32.193, 0.693);
        AddShapeRecord(doc, "last month", {7, 0, 0, 28, 2, 2026}, 24.35, 0.9163);
        // This counter record is not a shape record and must never be listed.
        doc.GetRecords()->Add(test::MakeResultRecord(RECORD_COUNTER, "counter", {7, 30, 0, 1, 3, 2026}));
        AddShapeRecord(doc, "later", {7, 45, 0, 1, 3, 2026}, 5, -0.005);
    }
    CResultList* List() { return dlg.findChild<CResultList*>(QString::number(CShapeDataDlg::IDC_LIST)); }
    QStringList Row(int r) { return List()->GetRowTexts(r); }

    test::TestClock clock;
    CZorvDoc doc;
    CShapeDataDlg dlg{&doc};
};

// On showing, only today's two shape records appear, newest first. The values have two decimals,
// so -0.005 is shown as "-0.01" and 0.693 as "0.69".
TEST(ShapeDataDlg, TodayOnShowingAllOnTheButton)
{
    ShapeListFixture f;
    f.dlg.show();
    ASSERT_EQ(f.List()->GetItemCount(), 2);
    EXPECT_EQ(f.Row(0), QStringList({"later", "5.00", "-0.01", "01.03.2026 07:45:00"}));
    EXPECT_EQ(f.Row(1), QStringList({"morning", "-32.19", "0.69", "01.03.2026 07:01:02"}));

    auto* all = f.dlg.findChild<QPushButton*>(QString::number(CShapeDataDlg::IDC_ALL_ENTRIES));
    // "All entries" adds the record from the earlier day, still sorted newest first.
    QTest::mouseClick(all, Qt::LeftButton);
    ASSERT_EQ(f.List()->GetItemCount(), 3);
    EXPECT_EQ(f.Row(0)[0], "later");
    EXPECT_EQ(f.Row(1), QStringList({"last month", "24.35", "0.92", "28.02.2026 07:00:00"}));
    EXPECT_EQ(f.Row(2)[0], "morning");
    EXPECT_EQ(all->text(), "All entries");

    // Shown again: today's again.
    QTest::mouseClick(f.dlg.findChild<QPushButton*>("IDCANCEL"), Qt::LeftButton);
    // Cancel only hides the dialog. Showing it again returns the list to today's records.
    EXPECT_FALSE(f.dlg.isVisible());
    f.dlg.show();
    EXPECT_EQ(f.List()->GetItemCount(), 2);
}

TEST(ShapeDataDlg, BothLanguages)
{
    ShapeListFixture f;
    // Each language builds a fresh dialog on the same document and checks its title, its second
    // column header and that the columns fit the view.
    test::RenderBothLanguages(
        "shapedata", [&f]() -> QWidget* { return new CShapeDataDlg(&f.doc); },
        [](QWidget* w, bool bRussian) {
            auto* list = w->findChild<CResultList*>(QString::number(CShapeDataDlg::IDC_LIST));
            EXPECT_EQ(w->windowTitle(), bRussian ? QStringLiteral("Результаты расчета формы")
                                                 : QStringLiteral("Shape Evaluation Data"));
            EXPECT_EQ(list->horizontalHeaderItem(1)->text(), bRussian ? QStringLiteral("Фактор формы,%")
                                                                      : QStringLiteral("Shape factor,%"));
            test::ExpectColumnsInView(w, CShapeDataDlg::IDC_LIST);
        });
}

} // namespace
} // namespace zorv
