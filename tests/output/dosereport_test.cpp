// The four-dose report: report.txt in exact bytes, the doses of a
// selection, the file names, and the report made through its dialog with
// each of its faults.
#include "output/dosereport.h"
#include "output/dosereportdlg.h"
#include "records/listviewitems.h"
#include "records/settingsstore.h"
#include "res/texts.h"
#include "tests/output/outputtestsupport.h"
#include "plot/curveparams.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>

#include <cmath>
#include <functional>
#include <limits>

namespace zorv {
namespace {

using namespace test;

// A measurement of the given dose with its name and date; nSeed goes to MakeAggregation, and the
// report host gives each record its own.
CListDataItem Measurement(float dose, const QString& name, const QString& date, int nSeed = 0)
{
    CListDataItem r = MakeAggregation(RECORD_MEASUREMENT, 1224, nSeed, dose);
    r.m_strName = name;
    r.m_strDate = date;
    return r;
}

// Fills the mean-radius band when bRadius is nonzero, else the light-count band, and marks it
// shown; a negative nValueTime turns the value off, otherwise it is the norm time in seconds, so
// Norm(5, 0, 60, 80, 120) gives a 60-80 band read at 120 s.
NormLimit Norm(double dose, int bRadius, double lo, double hi, int nValueTime)
{
    NormLimit n;
    n.dose = dose;
    (bRadius ? n.lowMeanRds : n.lowLightCnt) = lo;
    (bRadius ? n.hiMeanRds : n.hiLightCnt) = hi;
    (bRadius ? n.bShowMeanRds : n.bShowLightCnt) = 1;
    n.bShowNormValue = nValueTime >= 0;
    n.secNormValueTime = std::max(0, nValueTime);
    return n;
}

// Four doses: 0 with two records, 1 and 5 with a value at their norm time,
// 10 without a norm entry.
struct ReportCase {
    // doses holds pointers into this vector, so these records must not be resized and a ReportCase
    // must not be copied.
    std::vector<CListDataItem> records{
        Measurement(0, "Иванов И.И.", "16.12.2026 08:30:05"), Measurement(0, "Иванов И.И.", "16.12.2026 09:10:00"),
        Measurement(1, "Иванов И.И.", "16.12.2026 10:00:00"), Measurement(5, "Иванов И.И.", "16.12.2026 11:00:00"),
        Measurement(10, "Иванов И.И.", "16.12.2026 12:00:00")};
    std::vector<ReportDose> doses;
    std::vector<int> asked; // points the value was asked for
    // Makes the value callback fail, as when the norm time lies past the curve.
    bool bPastCurve = false;

    ReportCase()
    {
        doses = {{0, REPORT_GRAPH_RADIUS, {&records[0], &records[1]}, Norm(0, 1, 1.0, 2.0, 30)},
                 {1, REPORT_GRAPH_RADIUS, {&records[2]}, Norm(1, 1, 1.5, 2.5, 30)},
                 {5, REPORT_GRAPH_LIGHT, {&records[3]}, Norm(5, 0, 60, 80, 120)},
                 {10, REPORT_GRAPH_RADIUS, {&records[4]}, NormLimit{}}};
    }
    std::vector<QByteArray> Lines()
    {
        std::vector<const CListDataItem*> selected;
        for (const CListDataItem& r : records)
            selected.push_back(&r);
        // The callback logs each asked point and returns 71.6 and 2.345, which the report writes
        // as the light value 72 % and the radius value 2.3.
        return WriteReportText(selected, doses, [this](const CListDataItem&, int nPoint, double& l, double& r) {
            asked.push_back(nPoint);
            l = 71.6;
            r = 2.345;
            return !bPastCurve;
        });
    }
};

// Each record dated as the program dates it, an hour apart on 16 December 2026.
void DateAsRecorded(ReportCase& c, bool bRussian)
{
    // RecordDateText formats in the language set here; Russian is put back because the cases run
    // in Russian.
    SetTextLanguageRussian(bRussian);
    for (size_t k = 0; k < c.records.size(); ++k)
        c.records[k].m_strDate = RecordDateText(QDateTime(QDate(2026, 12, 16), QTime(8 + int(k), 5, 0)));
    SetTextLanguageRussian(true);
}

std::vector<QByteArray> Bytes(std::initializer_list<const char*> lines)
{
    std::vector<QByteArray> out;
    for (const char* l : lines)
        out.push_back(QByteArray(l) + "\r\n");
    return out;
}

TEST(DoseReport, ReportTextLinesInTheAnsiCodePage)
{
    // "Иванов И.И.", "Средний радиус", "по Борну", "спонтанная", "мкМ", "о.е." in code page 1251.
#define NAME "\xC8\xE2\xE0\xED\xEE\xE2 \xC8.\xC8."
#define RADIUS "\xD1\xF0\xE5\xE4\xED\xE8\xE9 \xF0\xE0\xE4\xE8\xF3\xF1"
#define LIGHT "\xEF\xEE \xC1\xEE\xF0\xED\xF3"
#define SPONTANEOUS "\xF1\xEF\xEE\xED\xF2\xE0\xED\xED\xE0\xFF"
#define UNIT " \xEC\xEA\xCC ADP"
#define RU "\xEE.\xE5."
    // The name, the date and the graph kind of each of the four doses in ascending order, then the
    // spontaneous text and the three other doses, then three lines per dose: the dose (the
    // spontaneous text for dose 0), its norm band and its value at the norm time, a dash standing
    // where there is none.
    const std::vector<QByteArray> expected =
        Bytes({NAME, "16.12.2026", RADIUS, RADIUS, LIGHT, RADIUS, SPONTANEOUS, "1.00" UNIT, "5.00" UNIT, "10.00" UNIT,
               SPONTANEOUS, "1.0-2.0 " RU, "-", "1.00" UNIT, "1.5-2.5 " RU, "2.3 " RU, "5.00" UNIT, "60-80 %", "72 %",
               "10.00" UNIT, "-", "-"});
    const struct {
        const char* what;
        std::function<void(ReportCase&)> change;
        // change alters the case before writing; expect patches, counting from zero, the lines
        // that change should alter.
        std::function<void(std::vector<QByteArray>&)> expect;
    } cases[] = {
        {"as recorded", [](ReportCase&) {}, [](std::vector<QByteArray>&) {}},
        {"another name", [](ReportCase& c) { c.records[4].m_strName = "Петров"; },
         [](std::vector<QByteArray>& e) { e[0] = "\xD4\xE0\xEC\xE8\xEB\xE8\xFF \xC8.\xCE.\r\n"; }},
        {"another day", [](ReportCase& c) { c.records[1].m_strDate = "17.12.2026 08:30:05"; },
         [](std::vector<QByteArray>& e) { e[1] = "\xC4\xC4.\xCC\xCC.\xC3\xC3\xC3\xC3\r\n"; }},
        // The dates as the program writes them, in either language, begin with the day.
        {"dated by the program", [](ReportCase& c) { DateAsRecorded(c, true); }, [](std::vector<QByteArray>&) {}},
        {"dated by the program in English", [](ReportCase& c) { DateAsRecorded(c, false); },
         [](std::vector<QByteArray>& e) { e[1] = "12/16/2026\r\n"; }},
        {"norm time past the curve", [](ReportCase& c) { c.bPastCurve = true; },
         [](std::vector<QByteArray>& e) { e[15] = e[18] = "-\r\n"; }},
        {"light for dose 1", [](ReportCase& c) { c.doses[1].nGraph = REPORT_GRAPH_LIGHT; },
         [](std::vector<QByteArray>& e) {
             // Its graph-kind line turns to the light text and its value to the light value from
             // the callback.
             e[3] = LIGHT "\r\n";
             e[14] = "-\r\n"; // its norm entry has no light-transmission band
             e[15] = "72 %\r\n";
         }},
    };
    // The expected lines are Russian.
    SetTextLanguageRussian(true);
    for (const auto& c : cases) {
        // A fresh case each time, so no change carries over.
        ReportCase report;
        c.change(report);
        std::vector<QByteArray> want = expected;
        c.expect(want);
        const std::vector<QByteArray> lines = report.Lines();
        ASSERT_EQ(lines.size(), 22u) << c.what;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].toHex(' '), want[i].toHex(' ')) << c.what << ", line " << i + 1;
    }
    // The norm point counts four points a second; a dose of two records asks nothing.
    ReportCase report;
    report.Lines();
    // Dose 1's norm time of 30 s gives point 120 and dose 5's 120 s gives 480; dose 10 has no norm
    // entry and is not asked.
    EXPECT_EQ(report.asked, (std::vector<int>{120, 480}));
    // The graph kinds follow the interface language; the rest stays Russian.
    SetTextLanguageRussian(false);
    const std::vector<QByteArray> english = report.Lines();
    EXPECT_EQ(english[2], "Mean radius\r\n");
    EXPECT_EQ(english[4], "Light transmission\r\n");
    EXPECT_EQ(english[6], SPONTANEOUS "\r\n");
#undef NAME
#undef RADIUS
#undef LIGHT
#undef SPONTANEOUS
#undef UNIT
#undef RU
}

TEST(DoseReport, DosesOfTheSelectedMeasurements)
{
    std::vector<CListDataItem> records{MakeAggregation(RECORD_MEASUREMENT, 10, 0, 10.0f),
                                       MakeAggregation(RECORD_MEASUREMENT, 10, 1, 5.0005f),
                                       MakeRecord(RECORD_WILLEBRAND, 10),
                                       MakeAggregation(RECORD_MEASUREMENT, 10, 2, std::nanf("")),
                                       MakeAggregation(RECORD_MEASUREMENT, 10, 3, 10.0f),
                                       MakeAggregation(RECORD_MEASUREMENT, 10, 4, 5.002f),
                                       MakeAggregation(RECORD_RAW_MEASUREMENT, 10, 5, 1.0f),
                                       MakeAggregation(RECORD_MEASUREMENT, 10, 6, -std::numeric_limits<float>::infinity())};
    // Index 99 finds no record and is skipped; the Willebrand and raw records and the NaN and
    // negative-infinity doses are left out. Close doses stay apart, and each dose keeps its
    // records in selection order, so dose 10 lists 4 before 0.
    const ReportDoses d = CollectReportDoses({4, 0, 1, 2, 3, 5, 6, 7, 99}, [&](int i) -> const CListDataItem* {
        return i < int(records.size()) ? &records[size_t(i)] : nullptr;
    });
    EXPECT_EQ(d.records, (std::map<float, std::vector<int>>{{5.0005f, {1}}, {5.002f, {5}}, {10.0f, {4, 0}}}));
    // The light default goes to 5.0005 but not to 5.002; the other doses default to mean radius.
    EXPECT_EQ(d.graph, (std::map<float, int>{{5.0005f, REPORT_GRAPH_LIGHT}, {5.002f, REPORT_GRAPH_RADIUS},
                                             {10.0f, REPORT_GRAPH_RADIUS}}));
}

TEST(DoseReport, FileNames)
{
    const struct {
        const char *chosen, *document, *folder;
    } names[] = {{"/r/x.doc", "/r/x.doc", "/r/x/"},
                 {"/r/x", "/r/x.doc", "/r/x/"},
                 {"/r/x.DOC", "/r/x.DOC", "/r/x/"},
                 {"/r/x.txt", "/r/x.txt.doc", "/r/x.txt/"}};
    // A name gets .doc unless it already ends in it in any case; the picture folder is the
    // document path without .doc plus a slash, so x.txt gives x.txt.doc and x.txt/.
    for (const auto& n : names) {
        EXPECT_EQ(ReportDocumentPath(n.chosen), n.document) << n.chosen;
        EXPECT_EQ(ReportPictureFolder(ReportDocumentPath(n.chosen)), n.folder) << n.chosen;
    }
    // The template is looked for first in the application's own folder, and no entry holds the
    // executable's name.
    const QStringList folders = ReportTemplateFolders();
    ASSERT_GE(folders.size(), 2);
    EXPECT_EQ(folders[0], QCoreApplication::applicationDirPath());
    EXPECT_FALSE(folders.join(' ').contains("zorv.exe"));
}

// A view over records of four doses (two of dose 0) and the lab's template.
struct ReportHost : OutputHost {
    // The template sits in its own folder under the test box, so the dialog must search for it.
    QString templateFolder = m_box.Path("lab");
    QByteArray templateBytes = "{macros}";

    // By default five records of four doses, added out of order with dose 0 twice, each with its
    // own seed, all selected, with the template written.
    explicit ReportHost(std::vector<float> doses = {10, 0, 5, 1, 0})
    {
        int k = 0;
        for (float dose : doses)
            Add(Measurement(dose, "Иванов И.И.", "16.12.2026 08:30:05", k++));
        std::vector<int> all;
        for (int i = 0; i < int(doses.size()); ++i)
            all.push_back(i);
        Select(all);
        QDir().mkpath(templateFolder);
        QFile t(QDir(templateFolder).filePath(kReportTemplateName));
        t.open(QIODevice::WriteOnly);
        t.write(templateBytes);
    }
    std::unique_ptr<CDoseReportDlg> Dialog()
    {
        auto dlg = std::make_unique<CDoseReportDlg>(View().MakeReportSource());
        // A folder without the template comes first, so finding it depends on trying the next; the
        // missing-template message names both.
        dlg->m_templateFolders = {m_box.Path("nowhere"), templateFolder};
        dlg->OnInitDialog();
        return dlg;
    }
    QString Report(const QString& name) const { return m_box.Path("reports/" + name); }
};

TEST(DoseReport, MakesOnePicturePerDoseTheTextAndTheTemplateCopy)
{
    ReportHost host;
    host.View().m_arrNormLimits = {Norm(1, 1, 1.5, 2.5, 60), Norm(5, 0, 20, 40, 120)};
    QDir().mkpath(host.Report(""));
    auto dlg = host.Dialog();
    // Columns run in ascending dose: label 1144 shows the first, 0.00, and 1147 the last, 10.00,
    // though the records were added as 10, 0, 5, 1, 0.
    EXPECT_EQ(dlg->findChild<QLabel*>("1144")->text(), "0.00");
    EXPECT_EQ(dlg->findChild<QLabel*>("1147")->text(), "10.00");
    // Light transmission is preselected for dose 5 only.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dlg->findChild<QRadioButton*>(QString::number(1136 + 2 * i))->isChecked(), i == 2) << i;
    SaveForReview(dlg->grab().toImage(), "report_dialog");

    // The file dialog's next answer; the dialog adds .doc to it.
    host.m_files.answers = {host.Report("x")};
    dlg->accept();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // 22343 is the only message when every file is written.
    EXPECT_EQ(host.m_box.m_prompt.ShownIds(), std::vector<int>{22343});
    const FileDialogRequest& request = host.m_files.requests.back();
    EXPECT_EQ(request.defaultExt, "doc");
    EXPECT_EQ(request.filter, "(*.doc)|*.doc|All files (*.*)|*.*||");
    // The dialog checks for an existing name itself, giving 22341 in the fault test.
    EXPECT_FALSE(request.bConfirmOverwrite);

    // The template is copied byte for byte as the document.
    EXPECT_EQ(ReadFile(host.Report("x.doc")), host.templateBytes);
    for (int i = 1; i <= 4; ++i) {
        // One picture per dose, named 1 to 4, in the folder beside the document.
        const PngRead png = ReadPng(ReadFile(host.Report(QString("x/%1.png").arg(i))));
        ASSERT_TRUE(png.ok) << i;
        EXPECT_EQ(png.width, 900);
        EXPECT_EQ(png.height, 900);
        SaveForReview(QImage(host.Report(QString("x/%1.png").arg(i))), QString("report_picture_%1").arg(i));
    }
    const QList<QByteArray> lines = ReadFile(host.Report("x/report.txt")).split('\n');
    ASSERT_EQ(lines.size(), 23); // 22 lines ended by CR LF
    EXPECT_EQ(lines[6], QByteArray("\xF1\xEF\xEE\xED\xF2\xE0\xED\xED\xE0\xFF\r"));
    EXPECT_EQ(lines[12], "-\r"); // dose 0: two records
    // Dose 1: the relative mean radius at 60 s, smoothed, from the evaluation start.
    const CListDataItem& one = *host.List().GetAt(3);
    std::vector<double> l(size_t(one.m_nPoints)), r(size_t(one.m_nPoints));
    CurveParams p;
    // Dose 1's norm time is 60 s, so at four points a second the value is read at point 240.
    p.nGivenIndex = 240;
    ASSERT_TRUE(CalcCurveParameters(one, 4, false, true, true, 10, l.data(), r.data(), &p));
    // The report writes the radius with one decimal.
    EXPECT_EQ(lines[15], QString::asprintf("%.1f ", p.dRadiusValue).toLatin1() + "\xEE.\xE5.\r");
    EXPECT_EQ(lines[17], "20-40 %\r");
    EXPECT_EQ(lines[21], "-\r"); // dose 10: no norm entry
}

TEST(DoseReport, EachFaultIsReportedAndLosesNothing)
{
    // The dialog stays open: its result is the one it had before.
    constexpr int kStillOpen = -1;
    // Three or five doses are refused with 22340 and the dialog rejected; no answer leaves it open
    // silently; a taken name gives 22341 and the next answer is used; an existing folder gives
    // 22342 and nothing is written; a missing template gives 22344 yet the pictures and text are
    // still written.
    const struct {
        const char* what;
        std::vector<float> doses;
        std::function<void(ReportHost&)> prepare;
        QStringList answers;
        std::vector<int> messages;
        int result;
        QStringList written;
    } cases[] = {
        {"three doses", {0, 1, 5}, {}, {"x"}, {22340}, QDialog::Rejected, {}},
        {"five doses", {0, 1, 5, 10, 20}, {}, {"x"}, {22340}, QDialog::Rejected, {}},
        {"cancelled", {0, 1, 5, 10}, {}, {}, {}, kStillOpen, {}},
        {"name taken, then another",
         {0, 1, 5, 10},
         [](ReportHost& h) { QFile(h.Report("x.doc")).open(QIODevice::WriteOnly); },
         {"x", "y.doc"},
         {22341, 22343},
         QDialog::Accepted,
         {"x.doc", "y.doc", "y/1.png", "y/2.png", "y/3.png", "y/4.png", "y/report.txt"}},
        {"folder there already",
         {0, 1, 5, 10},
         [](ReportHost& h) { QDir().mkpath(h.Report("x")); },
         {"x"},
         {22342},
         kStillOpen,
         {}},
        {"template missing",
         {0, 1, 5, 10},
         [](ReportHost& h) { QFile::remove(QDir(h.templateFolder).filePath(kReportTemplateName)); },
         {"x"},
         {22344},
         QDialog::Accepted,
         {"x/1.png", "x/2.png", "x/3.png", "x/4.png", "x/report.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReportHost host(c.doses);
        QDir().mkpath(host.Report(""));
        if (c.prepare)
            c.prepare(host);
        auto dlg = host.Dialog();
        dlg->setResult(kStillOpen);
        for (const QString& a : c.answers)
            host.m_files.answers.push_back(host.Report(a));
        dlg->accept();
        EXPECT_EQ(host.m_box.m_prompt.ShownIds(), c.messages);
        EXPECT_EQ(dlg->result(), c.result);
        QStringList files;
        // Every file under the reports folder, relative and sorted, so any extra file left behind
        // fails the comparison.
        QDirIterator it(host.Report(""), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(host.Report("")).relativeFilePath(it.next());
        files.sort();
        EXPECT_EQ(files, c.written);
        // The missing-template message names the template file and each folder searched, in native
        // separators.
        if (c.messages == std::vector<int>{22344}) {
            const QString text = host.m_box.m_prompt.Shown()[0].text;
            EXPECT_TRUE(text.contains(kReportTemplateName));
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(host.templateFolder)));
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(host.m_box.Path("nowhere"))));
        }
    }
}

TEST(DoseReport, EachColumnKeepsItsDose)
{
    ReportHost host({0.125f, 1, 5, 10});
    auto dlg = host.Dialog();
    // 0.125 is shown to two decimals as 0.13.
    EXPECT_EQ(dlg->findChild<QLabel*>("1144")->text(), "0.13");
    // The light button of column 0 gives dose 0.125 light; IDC_LIGHT_FIRST + 5 is column 2's other
    // button, turning dose 5 from its light default back to mean radius.
    dlg->OnGraphKind(CDoseReportDlg::IDC_LIGHT_FIRST);
    dlg->OnGraphKind(CDoseReportDlg::IDC_LIGHT_FIRST + 2 * 2 + 1);
    // The choice is kept by dose value, not by column.
    EXPECT_EQ(dlg->m_doseGraph, (std::map<float, int>{{0.125f, REPORT_GRAPH_LIGHT},
                                                      {1.0f, REPORT_GRAPH_RADIUS},
                                                      {5.0f, REPORT_GRAPH_RADIUS},
                                                      {10.0f, REPORT_GRAPH_RADIUS}}));
    // The two buttons of a column exclude each other.
    EXPECT_TRUE(dlg->findChild<QRadioButton*>("1136")->isChecked());
    EXPECT_FALSE(dlg->findChild<QRadioButton*>("1137")->isChecked());
}

} // namespace
} // namespace zorv
