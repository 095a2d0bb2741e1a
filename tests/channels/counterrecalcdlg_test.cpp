// Recalculation of saved counts: hand-worked rows, the PRP-length clamp,
// records left out, every day oldest first, the print list emptied and the
// saved blocks untouched.
#include "channels/counterrecalcdlg.h"
#include "channels/recordblock.h"
#include "channels/resultlist.h"
#include "records/zorvdoc.h"
#include "tests/channels/proceduretestsupport.h"
#include "tests/support/testclock.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

namespace zorv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A counter record of 100 points: light 5120 and radius zaRadius up to point
// 49, light 2560 and radius prpRadius from there, with other radii over the
// ten points before the last five.
CListDataItem MakeCounterRecord(const QString& comment, RecordTime t, double zaRadius, double prpRadius,
                                double middleRadius = -1)
{
    // A counter record of 100 points whose light halves at point 50, marking where the ZA phase
    // ends.
    CListDataItem r = test::MakeResultRecord(RECORD_COUNTER, comment, t, 100);
    for (int j = 0; j < 100; ++j) {
        r.m_pLightLevel[j] = j < 50 ? 5120 : 2560;
        r.m_pMeanRadius[j] = j < 50 ? zaRadius : prpRadius;
        // Points 90 to 94 take middleRadius only when it is 0 or more; the default -1 leaves them
        // at prpRadius.
        if (middleRadius >= 0 && j >= 90 && j < 95)
            r.m_pMeanRadius[j] = middleRadius;
    }
    // As in the counter block test, CounterBlockOf(50, 200, ...) writes words 0 to 3 as 20, 50,
    // 170 and 200, which the dialog test later checks are left untouched.
    WriteCounterBlock(r, CounterBlockOf(50, 200, {100, 0.5, 1, 1}, false, false));
    return r;
}

// Unfloored, P = sqrt(200) x MR x LL / 512 x 512 / (LL x 25 / 512) = sqrt(200) x MR x 20.48,
// so a radius of 1 gives P = 289.630938.
const double kP1 = std::sqrt(200.0) * 20.48;

TEST(CounterRecalc, HandWorkedRecord)
{
    // The time reads hour, minute, second, day, month, year, as the last text "15.01.2026
    // 09:05:07" shows; with default parameters the ZA window is points 30 to 40 and the PRP window
    // the last ten, 90 to 100.
    const CListDataItem r = MakeCounterRecord("hand", {9, 5, 7, 15, 1, 2026}, 1, 2);
    CounterRecalcParams p;
    CounterRecalcRow row;
    ASSERT_TRUE(RecalcCounterRecord(r, p, row));
    EXPECT_DOUBLE_EQ(row.dZaLevel, 250.0); // 5120 x 25 / 512
    EXPECT_DOUBLE_EQ(row.dPrpLevel, 125.0);
    EXPECT_NEAR(row.dZaFluct, kP1, 1e-9);
    EXPECT_NEAR(row.dPrpFluct, 2 * kP1, 1e-9);
    EXPECT_NEAR(row.dPrpFluct2, 4 * kP1 * kP1, 1e-6);
    // D = (2 P1)^2 - 6/7 x P1^2 = 263641.965714.
    EXPECT_NEAR(row.dDenominator, 263641.965714, 1e-5);
    EXPECT_DOUBLE_EQ(row.dExtinction, std::log(2.0));
    // 6000 x ln2^2 x 20000 / D.
    EXPECT_NEAR(row.dConcentration, 218.684311, 1e-5);
    EXPECT_GE(row.dStdDev, 0.0); // flat: the variance may round below zero
    EXPECT_EQ(row.nZaFirst, 30);
    EXPECT_EQ(row.nZaEnd, 40);
    EXPECT_EQ(row.nPrpFirst, 90);
    EXPECT_EQ(row.nPrpEnd, 100);
    // The count is rounded to 219, S shown with one decimal, and the PRP mean square 4 x 289.63^2
    // = 335544.32.
    EXPECT_EQ(CounterRecalcTexts(row),
              QStringList({"hand", "219", "0.0", "0.69", "250.00", "125.00", "289.63", "579.26", "335544.32",
                           "263641.97", "15.01.2026 09:05:07"}));
}

TEST(CounterRecalc, WindowsAndRefusals)
{
    // Parameters run start, ZA length, PRP offset, PRP length, factor; "D zero" works because
    // equal fluctuations of 2 P1 with factor 1.0 give D = 4 P1^2 - 4 P1^2 = 0.
    struct Case {
        const char* name;
        CounterRecalcParams p;
        double zaRadius, prpRadius;
        bool ok;
        int prpLength; // after the clamp
    } cases[] = {
        {"defaults", {}, 1, 2, true, 10},
        {"ZA window at the end", {89, 11, 10, 10}, 1, 2, true, 10},
        {"ZA window past the end", {95, 10, 10, 10}, 1, 2, false, 10},
        {"ZA window before 0", {-1, 10, 10, 10}, 1, 2, false, 10},
        {"empty ZA window", {30, 0, 10, 10}, 1, 2, false, 10},
        {"offset beyond the record", {30, 10, 101, 10}, 1, 2, false, 10},
        {"offset 0 clamps to nothing", {30, 10, 0, 10}, 1, 2, false, 0},
        {"negative length", {30, 10, 10, -3}, 1, 2, false, -3},
        {"a2 zero", {}, 1, 0, false, 10},
        {"a2 not a number", {}, 1, kNaN, false, 10},
        {"D zero", {30, 10, 10, 10, 1.0}, 2, 2, false, 10},
        {"D not a number", {30, 10, 10, 10, kNaN}, 1, 2, false, 10},
    };
    // Each case is copied because RecalcCounterRecord takes the parameters by reference and clamps
    // nPrpLength, which is checked afterwards; offset 0 clamps the length to 0, which is then
    // refused.
    for (Case c : cases) {
        const CListDataItem r = MakeCounterRecord(c.name, {}, c.zaRadius, c.prpRadius);
        CounterRecalcRow row;
        EXPECT_EQ(RecalcCounterRecord(r, c.p, row), c.ok) << c.name;
        EXPECT_EQ(c.p.nPrpLength, c.prpLength) << c.name;
    }
}

TEST(CounterRecalc, PrpLengthBeyondTheOffsetIsCutToIt)
{
    // The last five points have radius 2, the five before them 100: only the
    // last five count, and their sum is divided by five.
    const CListDataItem r = MakeCounterRecord("clamp", {}, 1, 2, 100);
    // Offset 5 with length 10: the length is cut to 5, so the PRP window is points 95 to 100.
    CounterRecalcParams p{30, 10, 5, 10};
    CounterRecalcRow row;
    ASSERT_TRUE(RecalcCounterRecord(r, p, row));
    EXPECT_EQ(p.nPrpLength, 5);
    EXPECT_NEAR(row.dPrpFluct, 2 * kP1, 1e-9);
    EXPECT_EQ(row.nPrpFirst, 95);
    EXPECT_EQ(row.nPrpEnd, 100);
}

// Four records: a counter from 2024, a counter with PRP radius 0 that cannot be counted, a shape
// record, and today's counter; a stale print row checks that showing the dialog empties the
// counter's list.
struct RecalcFixture {
    RecalcFixture()
    {
        clock.SetDateTime(QDateTime(QDate(2026, 1, 15), QTime(18, 0, 0)));
        doc.GetRecords()->Add(MakeCounterRecord("old", {8, 0, 0, 3, 5, 2024}, 1, 2));
        doc.GetRecords()->Add(MakeCounterRecord("no result", {8, 0, 0, 14, 1, 2026}, 1, 0));
        doc.GetRecords()->Add(test::MakeResultRecord(RECORD_SHAPE, "shape", {8, 0, 0, 15, 1, 2026}, 100));
        doc.GetRecords()->Add(MakeCounterRecord("today", {9, 0, 0, 15, 1, 2026}, 1, 3));
        counter.m_arrResults.push_back({"shown before", 1, 2, 3});
    }
    CResultList* List() { return dlg->findChild<CResultList*>(QString::number(CCounterRecalcDlg::IDC_LIST)); }
    QLineEdit* Edit(int nID) { return dlg->findChild<QLineEdit*>(QString::number(nID)); }

    test::TestClock clock;
    CZorvDoc doc;
    CCounter counter{&doc};
    // Declared after doc and counter so both exist when the dialog is built, and destroyed before
    // them.
    std::unique_ptr<CCounterRecalcDlg> dlg = std::make_unique<CCounterRecalcDlg>(&doc, &counter);
};

TEST(CounterRecalcDlg, ShowingRecalculatesEveryDayOldestFirstAndKeepsTheSavedBlocks)
{
    RecalcFixture f;
    EXPECT_EQ(f.Edit(CCounterRecalcDlg::IDC_ZA_START)->text(), "30");
    EXPECT_EQ(f.Edit(CCounterRecalcDlg::IDC_PRP_LENGTH)->text(), "10");
    // The default factor is 6/7; 5/7 and 6/7 are shown cut, not rounded, to four decimals, as
    // 0.7142 shows.
    EXPECT_EQ(f.Edit(CCounterRecalcDlg::IDC_FACTOR)->text(), "0.857143");
    EXPECT_EQ(f.Edit(CCounterRecalcDlg::IDC_FIVE_SEVENTHS)->text(), "0.7142");
    EXPECT_EQ(f.Edit(CCounterRecalcDlg::IDC_SIX_SEVENTHS)->text(), "0.8571");

    f.dlg->show();
    // Only the two counters that compute appear, the 2024 record first, so records of any day are
    // recalculated, not only today's.
    ASSERT_EQ(f.List()->GetItemCount(), 2);
    EXPECT_EQ(f.List()->GetItemText(0, 0), "old");
    EXPECT_EQ(f.List()->GetItemText(0, 10), "03.05.2024 08:00:00");
    EXPECT_EQ(f.List()->GetItemText(1, 0), "today");
    EXPECT_TRUE(f.counter.m_arrResults.empty());
    // The saved words 0 to 3 stay in seconds.
    for (const CListDataItem& r : f.doc.GetRecords()->m_arrListData)
        if (r.m_nType == RECORD_COUNTER) {
            EXPECT_EQ(recordblock::Word(r, 0), 20);
            EXPECT_EQ(recordblock::Word(r, 3), 200);
        }
}

TEST(CounterRecalcDlg, TranslationTakesTheEdits)
{
    RecalcFixture f;
    f.dlg->show();
    const QString before = f.List()->GetItemText(0, 9);
    // " 20x" is read as 20 and "0.5e0" as 0.5; PRP length 8 is cut to the offset 5.
    f.Edit(CCounterRecalcDlg::IDC_ZA_START)->setText(" 20x");
    f.Edit(CCounterRecalcDlg::IDC_ZA_LENGTH)->setText("20");
    f.Edit(CCounterRecalcDlg::IDC_PRP_OFFSET)->setText("5");
    f.Edit(CCounterRecalcDlg::IDC_PRP_LENGTH)->setText("8");
    f.Edit(CCounterRecalcDlg::IDC_FACTOR)->setText("0.5e0");
    QTest::mouseClick(f.dlg->findChild<QPushButton*>(QString::number(CCounterRecalcDlg::IDC_TRANSLATION)),
                      Qt::LeftButton);
    EXPECT_EQ(f.dlg->m_params.nZaStart, 20);
    EXPECT_EQ(f.dlg->m_params.nZaLength, 20);
    EXPECT_EQ(f.dlg->m_params.nPrpOffset, 5);
    EXPECT_EQ(f.dlg->m_params.nPrpLength, 5);
    EXPECT_EQ(f.dlg->m_params.dFactor, 0.5);
    ASSERT_EQ(f.List()->GetItemCount(), 2);
    // D = (2 P1)^2 - 0.5 P1^2 = 3.5 P1^2.
    EXPECT_EQ(f.List()->GetItemText(0, 9), QString::asprintf("%.2f", 3.5 * kP1 * kP1));
    EXPECT_NE(f.List()->GetItemText(0, 9), before);
    EXPECT_EQ(f.dlg->GetRows()[0].nZaFirst, 20);
    EXPECT_EQ(f.dlg->GetRows()[0].nZaEnd, 40);

    // A window outside every record leaves the list empty.
    f.Edit(CCounterRecalcDlg::IDC_ZA_START)->setText("95");
    QTest::mouseClick(f.dlg->findChild<QPushButton*>(QString::number(CCounterRecalcDlg::IDC_TRANSLATION)),
                      Qt::LeftButton);
    EXPECT_EQ(f.List()->GetItemCount(), 0);
}

TEST(CounterRecalcDlg, BothLanguages)
{
    RecalcFixture f;
    test::RenderBothLanguages(
        "counterrecalc", [&f]() -> QWidget* { return new CCounterRecalcDlg(&f.doc, &f.counter); },
        [](QWidget* w, bool bRussian) {
            auto* list = w->findChild<CResultList*>(QString::number(CCounterRecalcDlg::IDC_LIST));
            // The header texts are expected in Russian in both passes, while the button follows
            // the chosen language.
            EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Комментарий"));
            EXPECT_EQ(list->horizontalHeaderItem(10)->text(), QStringLiteral("Дата / Время"));
            EXPECT_EQ(w->findChild<QPushButton*>(QString::number(CCounterRecalcDlg::IDC_TRANSLATION))->text(),
                      bRussian ? QStringLiteral("Пересчет") : QStringLiteral("Translation"));
            test::ExpectColumnsInView(w, CCounterRecalcDlg::IDC_LIST);
        });
}

} // namespace
} // namespace zorv
