// Counter calibration: the coefficient shown at the start, pairs added and
// refused, Calculate with truncation, refusals and results out of range,
// Default.
#include "channels/countercalibrationdlg.h"
#include "channels/resultlist.h"
#include "tests/channels/proceduretestsupport.h"
#include "tests/support/testprompt.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace zorv {
namespace {

// CounterCoefFixture supplies m_store, m_engine, SetDefaultCoef and Stored(); SetDefaultCoef(2000,
// 1) makes the instrument's coefficient 2000 x 1 = 2000, the value a stored 0 falls back to.
class CounterCalibrationTest : public test::CounterCoefFixture {
protected:
    void SetUp() override
    {
        CounterCoefFixture::SetUp();
        SetDefaultCoef(2000, 1);
    }

    // The stored coefficient is written before the dialog is built, because the dialog reads it
    // when constructed; it has no parent and is shown so its buttons can be clicked.
    std::unique_ptr<CCounterCalibrationDlg> Open(int nStored)
    {
        m_store.WriteDeviceProfileInt(profile::CounterCoef, 0, nStored);
        auto dlg = std::make_unique<CCounterCalibrationDlg>(nullptr, &m_store, m_engine.get());
        dlg->show();
        return dlg;
    }
    static QLineEdit* Edit(QWidget& dlg, int nID) { return dlg.findChild<QLineEdit*>(QString::number(nID)); }
    static CResultList* List(QWidget& dlg)
    {
        return dlg.findChild<CResultList*>(QString::number(CCounterCalibrationDlg::IDC_LIST));
    }
    static void Click(QWidget& dlg, int nID)
    {
        QTest::mouseClick(dlg.findChild<QPushButton*>(QString::number(nID)), Qt::LeftButton);
    }
    // Fills both edits and presses Add; the dialog either appends a row and clears the edits or
    // shows message 33011.
    static void Add(QWidget& dlg, const QString& counted, const QString& truth)
    {
        Edit(dlg, CCounterCalibrationDlg::IDC_COUNTED)->setText(counted);
        Edit(dlg, CCounterCalibrationDlg::IDC_TRUE)->setText(truth);
        Click(dlg, CCounterCalibrationDlg::IDC_ADD);
    }
    // Records each message the dialog asks for, with its text id, so the tests can check which
    // ones were shown; each step clears it first.
    test::RecordingPrompt m_prompt;
};

TEST_F(CounterCalibrationTest, StartsFromTheStoredCoefficientOrTheInstrumentsAndDefaultRestoresIt)
{
    // A stored 0 counts as none, so the dialog takes the instrument's 2000 and writes it back to
    // the store.
    auto dlg = Open(0);
    EXPECT_EQ(dlg->m_nCoef, 2000);
    EXPECT_EQ(Stored(), 2000);
    EXPECT_EQ(Edit(*dlg, CCounterCalibrationDlg::IDC_COEF)->text(), "2000");

    // A negative stored value is shown as it is; Default then restores the instrument's 2000
    // without any message.
    auto stored = Open(-15);
    EXPECT_EQ(Edit(*stored, CCounterCalibrationDlg::IDC_COEF)->text(), "-15");
    Click(*stored, CCounterCalibrationDlg::IDC_DEFAULT);
    EXPECT_EQ(stored->m_nCoef, 2000);
    EXPECT_EQ(Stored(), 2000);
    EXPECT_EQ(Edit(*stored, CCounterCalibrationDlg::IDC_COEF)->text(), "2000");
    EXPECT_TRUE(m_prompt.Shown().empty());
}

TEST_F(CounterCalibrationTest, AddTakesTwoNonzeroWholeNumbers)
{
    // Each edit is read as its leading whole number: spaces and a plus sign are skipped and
    // trailing text dropped, so " 12abc" gives 12 and "2.9" gives 2; a zero or no digits refuses
    // the pair.
    struct Case {
        const char* counted;
        const char* truth;
        bool accepted;
        const char* row0 = "";
        const char* row1 = "";
    } cases[] = {
        {"100", "110", true, "100", "110"},
        {" 12abc", "-7", true, "12", "-7"},
        {"+30", "2.9", true, "30", "2"},
        {"100", "0", false},
        {"0", "5", false},
        {"abc", "5", false},
        {"", "", false},
    };
    auto dlg = Open(1000);
    for (const Case& c : cases) {
        m_prompt.Clear();
        // All cases add to one dialog, so the row count is taken afresh before each.
        const int before = List(*dlg)->GetItemCount();
        Add(*dlg, c.counted, c.truth);
        if (c.accepted) {
            ASSERT_EQ(List(*dlg)->GetItemCount(), before + 1) << c.counted;
            EXPECT_EQ(List(*dlg)->GetItemText(before, 0), c.row0);
            EXPECT_EQ(List(*dlg)->GetItemText(before, 1), c.row1);
            EXPECT_TRUE(Edit(*dlg, CCounterCalibrationDlg::IDC_COUNTED)->text().isEmpty());
            EXPECT_TRUE(Edit(*dlg, CCounterCalibrationDlg::IDC_TRUE)->text().isEmpty());
            EXPECT_TRUE(m_prompt.Shown().empty());
        } else {
            EXPECT_EQ(List(*dlg)->GetItemCount(), before) << c.counted;
            // A refused pair leaves the list as it was and shows exactly one message.
            EXPECT_EQ(m_prompt.ShownIds(), std::vector<int>{33011}) << c.counted;
            EXPECT_EQ(m_prompt.Shown()[0].text, "Enter two nonzero numbers");
        }
    }
}

TEST_F(CounterCalibrationTest, CalculateScalesTheCoefficientByTheMeanRatio)
{
    using Pairs = std::vector<std::pair<const char*, const char*>>;
    // Calculate multiplies the coefficient by the mean of the true/counted ratios and truncates:
    // 1000 x 200/300 = 666.67 gives 666, and (110/100 + 180/200) / 2 = 1 keeps 1000. A result of 0
    // or below, or beyond int (2000000000 x 2), is refused with 21700; no rows gives 32843.
    struct Case {
        const char* name;
        int coef;
        Pairs pairs;
        int expected;   // the coefficient afterwards
        int messageId;  // 0: none
    } cases[] = {
        {"mean ratio 1", 1000, {{"100", "110"}, {"200", "180"}}, 1000, 0},
        {"truncated", 1000, {{"300", "200"}}, 666, 0},
        {"composes", 666, {{"1", "3"}, {"1", "1"}}, 1332, 0},
        {"down to 1", 1000, {{"1000", "1"}}, 1, 0},
        {"negative pair", 1000, {{"-100", "-50"}}, 500, 0},
        {"no rows", 1000, {}, 1000, 32843},
        {"truncated to 0", 1000, {{"3000", "1"}}, 1000, 21700},
        {"negative", 1000, {{"1", "-5"}}, 1000, 21700},
        {"beyond int", 2000000000, {{"1", "2"}}, 2000000000, 21700},
    };
    for (const Case& c : cases) {
        // Each case opens a fresh dialog with its own stored coefficient, so rows never carry
        // over.
        auto dlg = Open(c.coef);
        for (const auto& [counted, truth] : c.pairs)
            Add(*dlg, counted, truth);
        m_prompt.Clear();
        Click(*dlg, CCounterCalibrationDlg::IDC_CALCULATE);
        EXPECT_EQ(dlg->m_nCoef, c.expected) << c.name;
        EXPECT_EQ(Stored(), c.expected) << c.name;
        EXPECT_EQ(Edit(*dlg, CCounterCalibrationDlg::IDC_COEF)->text(), QString::number(c.expected)) << c.name;
        if (c.messageId == 0) {
            EXPECT_TRUE(m_prompt.Shown().empty()) << c.name;
            // An accepted result empties the list of pairs.
            EXPECT_EQ(List(*dlg)->GetItemCount(), 0) << c.name;
        } else {
            EXPECT_EQ(m_prompt.ShownIds(), std::vector<int>{c.messageId}) << c.name;
            // A refused result keeps the rows for another try.
            EXPECT_EQ(List(*dlg)->GetItemCount(), int(c.pairs.size())) << c.name;
        }
    }
}

TEST_F(CounterCalibrationTest, ShowsBothColumnsInEitherLanguage)
{
    m_store.WriteDeviceProfileInt(profile::CounterCoef, 0, 1234);
    test::RenderBothLanguages(
        "countercalibration",
        [this]() -> QWidget* {
            // Two rows are added so both columns have content when rendered; the English title is
            // expected with a trailing space.
            auto* dlg = new CCounterCalibrationDlg(nullptr, &m_store, m_engine.get());
            dlg->show();
            Add(*dlg, "300", "200");
            Add(*dlg, "150", "160");
            return dlg;
        },
        [](QWidget* w, bool bRussian) {
            EXPECT_EQ(w->windowTitle(), bRussian ? QStringLiteral("Калибровка счетчика") : QStringLiteral("Counter calibration "));
            test::ExpectColumnsInView(w, CCounterCalibrationDlg::IDC_LIST);
        });
}

} // namespace
} // namespace zorv
