// The von Willebrand result dialog: it computes once it is up, from a queued
// call; its questions are modal to it alone and go on from their answers on
// the test clock's day; every end without a result hides it and gives the
// view its records to print again; Print asks for the view's preview; the
// view's command and its print source.
#include "output/viewprinting.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "tests/support/testclock.h"
#include "tests/view/viewtestsupport.h"
#include "tests/view/willebrandtestsupport.h"
#include "view/willebrandresultdlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include <cmath>
#include <vector>

namespace zorv::test {
namespace {

// The test clock's day; the result dialog shows it as 15.1.2026, with no leading zeros.
constexpr RecordDay kToday{2026, 1, 15}; // the test clock's
// Older than the test clock's day, so a set or test of this day counts as older and brings on one
// of the questions.
constexpr RecordDay kEarlier{2026, 1, 9};
// Older still: the no-set cases give it only two records, and the older-test cases put a whole set
// here under a test of kEarlier.
constexpr RecordDay kEarliest{2025, 12, 30};

// Each test gets a dialog wired to its own document, with the selection and slope parameters read
// through the fixture's fields, view commands collected and resets counted.
class ResultDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambdas read nSelected and params each time they are called, so a test may change
        // the selection after Create, even while a question is open.
        dlg.Create({&doc,
                    [this] { return nSelected; },
                    [this] { return params; },
                    [this](int id) { commands.push_back(id); },
                    [this] { ++nResets; }});
    }
    void Add(const CListDataItem& r) { doc.GetRecords()->Add(r); }
    // Three calibration records of 25, 50 and 100 % with slopes 100, 200, 400.
    void AddSet(RecordDay day, int ch = 0)
    {
        Add(WithScaledSlope(RECORD_WILLEBRAND, 25, day, ch, 100));
        Add(WithScaledSlope(RECORD_WILLEBRAND, 50, day, ch, 200));
        Add(WithScaledSlope(RECORD_WILLEBRAND, 100, day, ch, 400));
    }
    // The test recording, selected.
    void AddTest(RecordDay day, double slope = 200)
    {
        Add(WithScaledSlope(RECORD_MEASUREMENT, 0, day, 0, slope));
        // With the three records of AddSet before it, the test record is row 3.
        nSelected = doc.GetRecords()->GetCount() - 1;
    }
    void Pump()
    {
        // Five rounds give the queued computation, and whatever it queues in turn, time to run
        // before the test checks the dialog.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The dialog's controls are named by their numeric control ids.
    QString Text(int id) const { return dlg.findChild<QLineEdit*>(QString::number(id))->text(); }
    // Answers the open box with its button.
    void Answer(QMessageBox::StandardButton button)
    {
        QMessageBox* box = dlg.GetOpenBox();
        ASSERT_NE(box, nullptr);
        // An ASSERT failure only returns from this helper; the test goes on and fails at its own
        // next check.
        box->button(button)->click();
        Pump();
    }

    // The clock, sandbox and document are declared before the dialog, so they are built before it
    // and destroyed after it.
    TestClock clock;
    ViewSandbox sandbox;
    CZorvDoc doc;
    CWillebrandResultDlg dlg;
    int nSelected = -1;
    WillebrandSlopeParams params{10, 3, false, true};
    std::vector<int> commands;
    int nResets = 0;
};

TEST_F(ResultDlgTest, ComputesOnceItIsUpAndShowsTheFactorWithItsPlot)
{
    AddSet(kToday);
    AddTest(kToday);
    dlg.ShowAndCompute();
    // Shown first, computed from the event loop.
    EXPECT_TRUE(dlg.isVisible());
    // No points yet: ShowAndCompute shows the dialog and leaves the computation to the event loop.
    EXPECT_TRUE(dlg.m_arrPoints.empty());
    EXPECT_TRUE(dlg.IsComputing());
    Pump();
    EXPECT_FALSE(dlg.IsComputing());
    const std::vector<CalibrationPoint> expected = {{25, 100}, {50, 200}, {100, 400}};
    ASSERT_EQ(dlg.m_arrPoints.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dlg.m_arrPoints[i].dPercentage, expected[i].dPercentage);
        EXPECT_NEAR(dlg.m_arrPoints[i].dSlope, expected[i].dSlope, 1e-9);
    }
    // On log-log axes, slopes 100, 200 and 400 double along with 25, 50 and 100 %, giving a fit
    // slope of 1; the test slope of 200 then reads back as 50 %.
    EXPECT_NEAR(dlg.m_dFitSlope, 1.0, 1e-9);
    EXPECT_NEAR(dlg.m_dFactor, 50.0, 1e-6);
    // The test slope is shown to three decimals and the factor to one.
    EXPECT_EQ(Text(CWillebrandResultDlg::IDC_SLOPE), "200.000");
    EXPECT_EQ(Text(CWillebrandResultDlg::IDC_FACTOR), "50.0");
    const CListDataItem* test = doc.GetRecords()->GetAt(nSelected);
    EXPECT_EQ(Text(CWillebrandResultDlg::IDC_NAME), test->m_strName);
    EXPECT_EQ(Text(CWillebrandResultDlg::IDC_DATE), test->m_strDate);
    EXPECT_EQ(dlg.m_strDate, "15.1.2026");
    EXPECT_EQ(nResets, 0);

    // The factor's label: bold, 20 pixels high and about 20 wide.
    const QFont f = dlg.findChild<QLabel*>(QString::number(CWillebrandResultDlg::IDC_FACTOR_LABEL))->font();
    EXPECT_TRUE(f.bold());
    EXPECT_EQ(f.pixelSize(), 20);
    // The tolerance allows for fonts whose average width is not exactly the pixel size.
    EXPECT_NEAR(QFontMetrics(f).averageCharWidth(), 20, 3);
}

TEST_F(ResultDlgTest, NoFactorWithoutATestSlope)
{
    AddSet(kToday);
    // A flat mean radius gives a test slope of 0, so no factor is computed; the dialog stays up
    // and shows a dash instead.
    AddTest(kToday, 0); // flat
    dlg.ShowAndCompute();
    Pump();
    EXPECT_EQ(Text(CWillebrandResultDlg::IDC_SLOPE), "0.000");
    EXPECT_EQ(Text(CWillebrandResultDlg::IDC_FACTOR), QStringLiteral("\u2014"));
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(ResultDlgTest, QuestionsOnTheTestClocksDayAndWhatTheirAnswersDo)
{
    // Hidden and Recording both hide the dialog and count one reset; Recording also sends
    // ID_SAP_RECORDING. Computed keeps the dialog up with its three points.
    enum Outcome { Hidden, Computed, Recording };
    struct Case {
        const char* name;
        RecordDay setDay; // kEarliest: no set
        RecordDay testDay;
        bool bSelected;
        int nTextId;
        QMessageBox::StandardButton answer;
        Outcome outcome;
    };
    const Case cases[] = {
        {"no selection", kToday, kToday, false, 32903, QMessageBox::Ok, Hidden},
        {"no set, test of today", kEarliest, kToday, true, 32905, QMessageBox::Ok, Hidden},
        {"no set, older test", kEarliest, kEarlier, true, 32904, QMessageBox::Ok, Hidden},
        {"older set, test of today: record", kEarlier, kToday, true, 32907, QMessageBox::Ok, Recording},
        {"older set, test of today: use it", kEarlier, kToday, true, 32907, QMessageBox::Cancel, Computed},
        {"older set, older test: use it", kEarliest, kEarlier, true, 32906, QMessageBox::Ok, Computed},
        {"older set, older test: do not", kEarliest, kEarlier, true, 32906, QMessageBox::Cancel, Hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.GetRecords()->RemoveAll();
        commands.clear();
        nResets = 0;
        dlg.m_arrPoints.clear();
        // A set of two days before the no-set cases' test never counts: it
        // holds two records only.
        if (c.setDay == kEarliest && c.nTextId != 32906) {
            Add(WithScaledSlope(RECORD_WILLEBRAND, 25, kEarliest, 0, 100));
            Add(WithScaledSlope(RECORD_WILLEBRAND, 50, kEarliest, 0, 200));
        } else {
            AddSet(c.setDay);
        }
        AddTest(c.testDay);
        if (!c.bSelected)
            nSelected = -1;
        dlg.ShowAndCompute();
        Pump();
        QMessageBox* box = dlg.GetOpenBox();
        ASSERT_NE(box, nullptr);
        // Modal to the dialog only: the view stays usable.
        EXPECT_EQ(box->parentWidget(), &dlg);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        QString text = LoadText(c.nTextId);
        // Texts 32906 and 32907 are printf formats that take the set's day, month and year in that
        // order.
        if (c.nTextId == 32906 || c.nTextId == 32907) {
            const RecordDay d = c.setDay;
            text = QString::asprintf(text.toUtf8().constData(), d.nDay, d.nMonth, d.nYear);
        }
        EXPECT_EQ(box->text(), text);
        Answer(c.answer);
        EXPECT_EQ(dlg.GetOpenBox(), nullptr);
        EXPECT_EQ(dlg.isVisible(), c.outcome == Computed);
        EXPECT_EQ(nResets, c.outcome == Computed ? 0 : 1);
        EXPECT_EQ(dlg.m_arrPoints.size(), c.outcome == Computed ? 3u : 0u);
        EXPECT_EQ(commands, c.outcome == Recording ? std::vector<int>{ID_SAP_RECORDING} : std::vector<int>{});
        // Hidden so the next case's ShowAndCompute starts from a hidden dialog.
        dlg.hide();
    }
}

TEST_F(ResultDlgTest, RecordsOrSelectionGoneWhileAQuestionIsOpen)
{
    // The records or the selection change while question 32907 is open. Choosing the older set
    // must check them again and ask a new question instead of computing.
    for (bool bDeleteRecords : {true, false}) {
        SCOPED_TRACE(bDeleteRecords ? "records deleted" : "selection gone");
        doc.GetRecords()->RemoveAll();
        nResets = 0;
        AddSet(kEarlier);
        AddTest(kToday);
        dlg.ShowAndCompute();
        Pump();
        ASSERT_NE(dlg.GetOpenBox(), nullptr); // 32907
        if (bDeleteRecords) {
            doc.GetRecords()->RemoveAt(0);
            doc.GetRecords()->RemoveAt(0);
            // Two removals at row 0 leave the 100 % record and the test record, so the test moves
            // to row 1. One calibration record is too few, which gives text 32904.
            nSelected = doc.GetRecords()->GetCount() - 1;
        } else {
            nSelected = -1;
        }
        Answer(QMessageBox::Cancel); // use the older set
        ASSERT_NE(dlg.GetOpenBox(), nullptr);
        // With the records intact but no selection, the text is 32908.
        EXPECT_EQ(dlg.GetOpenBox()->text(), LoadText(bDeleteRecords ? 32904 : 32908));
        Answer(QMessageBox::Ok);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(nResets, 1);
    }
}

TEST_F(ResultDlgTest, PrintAsksForThePreviewAndCancelHidesItAsTheCloseBoxDoes)
{
    AddSet(kToday);
    AddTest(kToday);
    dlg.ShowAndCompute();
    Pump();
    dlg.findChild<QPushButton*>(QString::number(CWillebrandResultDlg::IDC_PRINT))->click();
    // Print only asks the view for its preview through the command callback; the dialog stays up.
    EXPECT_EQ(commands, std::vector<int>{ID_FILE_PRINT_PREVIEW});
    EXPECT_TRUE(dlg.isVisible());
    dlg.findChild<QPushButton*>("IDOK")->click();
    EXPECT_FALSE(dlg.isVisible());
    // OK ends the dialog without a result, just as a question's negative answer does, so the view
    // gets one reset.
    EXPECT_EQ(nResets, 1);
    // Shown again, it computes again; the close box ends it the same way.
    doc.GetRecords()->Add(WithScaledSlope(RECORD_WILLEBRAND, 80, kToday, 0, 300));
    dlg.ShowAndCompute();
    Pump();
    EXPECT_EQ(dlg.m_arrPoints.size(), 4u);
    // The close box counts as a second end and gives a second reset.
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(nResets, 2);
}

TEST(ResultViewTest, TheCommandShowsTheResultWhichPrintSourceOnePrints)
{
    TestClock clock;
    ViewHost host;
    FakeFrame frame;
    host.m_view->SetFrame(&frame);
    // Smoothing off, so the records' slopes are the unsmoothed values WithScaledSlope builds them
    // for.
    host.m_view->m_bSmoothing = 0;
    for (auto [p, s] : {std::pair{25, 100.0}, {50, 200.0}, {100, 400.0}})
        host.Add(WithScaledSlope(RECORD_WILLEBRAND, p, kToday, 0, s));
    host.Add(WithScaledSlope(RECORD_MEASUREMENT, 0, kToday, 0, 200));
    // Row 3 is the test record, after the three calibrations.
    host.Select({3});
    frame.Run(ID_VWF_CALCULATION);
    // The command sets the print source at once, before the queued computation runs.
    EXPECT_EQ(host.m_view->m_nPrintSource, 1);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    CWillebrandResultDlg* dlg = host.m_view->GetWillebrandDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_NEAR(dlg->m_dFactor, 50.0, 1e-6);

    // WillebrandPrintSource returns a callable; calling it collects the shown result for printing.
    const WillebrandPrintData d = host.m_view->WillebrandPrintSource()();
    EXPECT_EQ(d.strName, dlg->m_strName);
    EXPECT_EQ(d.strDate, "15.1.2026");
    EXPECT_NEAR(d.dTestSlope, 200.0, 1e-9);
    EXPECT_NEAR(d.dFactor, 50.0, 1e-6);
    ASSERT_TRUE(d.plot);
    // The printed plot must match the dialog's own drawing pixel for pixel on the same rectangle.
    QImage printed(400, 300, QImage::Format_RGB32), shown(400, 300, QImage::Format_RGB32);
    for (QImage* img : {&printed, &shown}) {
        img->fill(Qt::black);
        QPainter dc(img);
        if (img == &printed)
            d.plot(dc, img->rect());
        else
            dlg->DrawCalibrationPlot(dc, img->rect());
    }
    EXPECT_EQ(printed, shown);

    dlg->findChild<QPushButton*>("IDOK")->click();
    // Closing the dialog returns the print source to 0.
    EXPECT_EQ(host.m_view->m_nPrintSource, 0);
}

TEST_F(ResultDlgTest, PicturesOfTheDialogAndThePlot)
{
    AddSet(kToday);
    // A 10 % point with slope 45 lies off the line through the others (which would give 40), so
    // the fit no longer passes exactly through every point.
    Add(WithScaledSlope(RECORD_WILLEBRAND, 10, kToday, 0, 45));
    AddTest(kToday, 260);
    // The language is remembered here and restored at the end, so the following tests keep it.
    const bool before = IsTextLanguageRussian();
    for (bool russian : {false, true}) {
        SetTextLanguageRussian(russian);
        CWillebrandResultDlg shown;
        // This dialog gets no command or reset callbacks; it is only shown and drawn.
        shown.Create({&doc, [this] { return nSelected; }, [this] { return params; }, {}, {}});
        shown.ShowAndCompute();
        Pump();
        ASSERT_EQ(shown.m_arrPoints.size(), 4u);
        const QString lang = russian ? "ru" : "en";
        SaveForReview(shown.grab().toImage(), "willebrand_result_" + lang);
        QImage plot(600, 420, QImage::Format_RGB32);
        plot.fill(Qt::black);
        QPainter dc(&plot);
        shown.DrawCalibrationPlot(dc, plot.rect());
        dc.end();
        // Filled white; the line green and the test lines blue somewhere.
        EXPECT_EQ(plot.pixelColor(1, plot.height() / 2), QColor(Qt::white));
        bool bGreen = false, bBlue = false;
        for (int y = 0; y < plot.height(); ++y)
            for (int x = 0; x < plot.width(); ++x) {
                const QColor px = plot.pixelColor(x, y);
                // Exact colours: green (0, 128, 0) for the fitted line and pure blue for the test
                // lines.
                bGreen = bGreen || px == QColor(0, 128, 0);
                bBlue = bBlue || px == QColor(0, 0, 255);
            }
        EXPECT_TRUE(bGreen);
        EXPECT_TRUE(bBlue);
        SaveForReview(plot, "willebrand_plot_" + lang);
    }
    SetTextLanguageRussian(before);
}

} // namespace
} // namespace zorv::test
