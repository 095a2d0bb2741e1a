// The view's record commands: find with its three modes and both case
// settings, check all, none and the inverse, delete of the checked records,
// edit of every record type, the import of an old-format file and the drop of
// document files, with the commands that an imported list greys.
#include "lib/codepage.h"
#include "records/listviewitems.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "tests/view/viewtestsupport.h"
#include "view/editrecorddlg.h"
#include "view/finddlg.h"
#include "view/willebrandeditdlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QUrl>

#include <deque>

namespace zorv::test {
namespace {

// File questions answered from a list.
class FileAnswers : public IFileDialogs {
public:
    // The object installs itself as the file dialogs on construction and removes itself on
    // destruction, so its answers hold only while it lives.
    FileAnswers() { SetFileDialogs(this); }
    ~FileAnswers() override { SetFileDialogs(nullptr); }
    // Each request is recorded even when it goes unanswered; with no paths left it returns false,
    // as a cancelled dialog would, and otherwise it hands out the queued paths in order.
    bool GetOpenFileName(const FileDialogRequest& rq, QString& path) override
    {
        m_requests.push_back(rq);
        if (m_paths.empty())
            return false;
        path = m_paths.front();
        m_paths.pop_front();
        return true;
    }
    // A save dialog is always answered as cancelled.
    bool GetSaveFileName(const FileDialogRequest&, QString&) override { return false; }
    std::deque<QString> m_paths;
    std::vector<FileDialogRequest> m_requests;
};

class RecordCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The five names and comments mix Latin and Cyrillic and vary in case, so Find can be
        // tested with and without case folding in both scripts; row 2 is the Willebrand record,
        // whose first parameter 40 matches the "40%" in its name.
        const char* names[5] = {"ADP 5", "Коллаген", "+ Calibration vWF 40%", "adp 1", "Epinephrine"};
        const char* comments[5] = {"first", "тест АДФ", "", "Третий", ""};
        const int types[5] = {RECORD_MEASUREMENT, RECORD_RAW_MEASUREMENT, RECORD_WILLEBRAND, RECORD_MEASUREMENT,
                              RECORD_MEASUREMENT};
        for (int i = 0; i < 5; ++i) {
            CListDataItem r = MakeRecord(types[i], 40);
            r.m_strName = QString::fromUtf8(names[i]);
            r.m_strComment = QString::fromUtf8(comments[i]);
            if (types[i] == RECORD_WILLEBRAND)
                r.m_pParams[0] = 40;
            h.Add(r);
        }
        // Clearing the flag after the setup additions lets each test see whether a command itself
        // marks the list as changed.
        h.List().m_bModified = 0;
        // Setting the frame lets frame.Run send menu commands to this view.
        h.m_view->SetFrame(&frame);
    }
    CListDataItem& At(int i) { return *h.List().GetAt(i); }
    // Every row is set, listed rows to 1 and all others to 0, so checks left by an earlier step
    // never carry over.
    void Check(const std::vector<int>& rows)
    {
        for (int i = 0; i < h.List().GetCount(); ++i)
            At(i).m_bChecked = std::count(rows.begin(), rows.end(), i) ? 1 : 0;
    }
    std::vector<int> Checked()
    {
        std::vector<int> rows;
        for (int i = 0; i < h.List().GetCount(); ++i)
            if (At(i).m_bChecked)
                rows.push_back(i);
        return rows;
    }
    std::vector<QString> Names()
    {
        std::vector<QString> names;
        for (int i = 0; i < h.List().GetCount(); ++i)
            names.push_back(At(i).m_strName);
        return names;
    }
    // The prompts are counted from the start of the test, so the lists that later steps compare
    // against grow with each step.
    std::vector<int> Prompts() { return h.m_box.m_prompt.ShownIds(); }

    ViewHost h;
    FakeFrame frame;
    ModalScript script;
};

TEST(FindMatchTest, ThreeModesOverFoundAndChecked)
{
    struct Case {
        const char* text;
        const char* needle;
        bool bChecked;
        int nMode;
        bool expected;
    };
    // Mode 0 matches on the text alone, mode 1 needs the text and a check, and mode 2 takes
    // either; an empty needle matches any text, and FindMatch itself tells case apart, as "тест"
    // against "ТЕСТ" shows.
    const Case cases[] = {
        {"ADP 5", "ADP", false, 0, true},  {"ADP 5", "ADP", true, 0, true},   {"ADP 5", "adp", true, 0, false},
        {"ADP 5", "X", true, 0, false},    {"ADP 5", "ADP", true, 1, true},   {"ADP 5", "ADP", false, 1, false},
        {"ADP 5", "X", true, 1, false},    {"ADP 5", "ADP", false, 2, true},  {"ADP 5", "X", true, 2, true},
        {"ADP 5", "X", false, 2, false},   {"", "", false, 0, true},          {"any", "", false, 1, false},
        {"any", "", true, 1, true},        {"any", "", false, 2, true},       {"тест", "ТЕСТ", false, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZorvView::FindMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.needle), c.bChecked, c.nMode),
                  c.expected)
            << c.text << " / " << c.needle << " checked " << c.bChecked << " mode " << c.nMode;
}

TEST_F(RecordCommandsTest, FindChecksByNameOrCommentInEachModeAndCase)
{
    struct Case {
        const char* text;
        bool bIgnoreCase;
        int nMode;
        std::vector<int> before, after;
    };
    // In each case the rows in before are checked first, and after is the expected result: for
    // example "adp" in mode 1, ignoring case, with rows 0 and 1 checked keeps only row 0, since
    // row 1 has no "adp" in its name or comment.
    const Case cases[] = {
        {"ADP", false, 0, {4}, {0}},
        {"adp", true, 0, {}, {0, 3}},
        {"adp", false, 0, {}, {3}},
        {"адф", true, 0, {}, {1}},   // Cyrillic folds too, in the comment
        {"адф", false, 0, {}, {}},
        {"третий", true, 0, {}, {3}},
        {"", false, 0, {}, {0, 1, 2, 3, 4}},
        {"", true, 1, {1, 3}, {1, 3}},
        {"", false, 2, {1}, {0, 1, 2, 3, 4}},
        {"adp", true, 1, {0, 1}, {0}},
        {"adp", true, 2, {1}, {0, 1, 3}},
        {"vWF", false, 2, {4}, {2, 4}},
    };
    for (const Case& c : cases) {
        Check(c.before);
        // The lambda holds c by reference, which stays valid because the dialog opens within the
        // same iteration.
        script.Then([&c](QDialog& d) {
            auto& dlg = dynamic_cast<CFindDlg&>(d);
            dlg.TextEdit()->setText(QString::fromUtf8(c.text));
            dlg.ModeButton(c.nMode)->setChecked(true);
            dlg.IgnoreCaseCheck()->setChecked(c.bIgnoreCase);
            return PressOk(d);
        });
        frame.Run(ID_FIND);
        EXPECT_EQ(Checked(), c.after) << c.text << " mode " << c.nMode << " ignore case " << c.bIgnoreCase;
    }
    // Cancelled: nothing changes.
    Check({2});
    script.Then([](QDialog& d) {
        dynamic_cast<CFindDlg&>(d).TextEdit()->setText("ADP");
        return int(QDialog::Rejected);
    });
    frame.Run(ID_FIND);
    EXPECT_EQ(Checked(), std::vector<int>{2});
    // With nothing left pending, each Run opened exactly one scripted dialog.
    EXPECT_EQ(script.Pending(), 0u);
}

TEST_F(RecordCommandsTest, CheckAllNoneAndInvert)
{
    Check({1, 4});
    frame.Run(ID_INVERT_CHECKS);
    // The inverse of rows 1 and 4 among five is rows 0, 2 and 3.
    EXPECT_EQ(Checked(), (std::vector<int>{0, 2, 3}));
    frame.Run(ID_CHECK_ALL);
    EXPECT_EQ(Checked(), (std::vector<int>{0, 1, 2, 3, 4}));
    frame.Run(ID_UNCHECK_ALL);
    EXPECT_TRUE(Checked().empty());
    // The model's check role also shows the change, so the list control is refreshed as well as
    // the records.
    EXPECT_EQ(h.m_view->GetListCtrl()->model()->index(0, 0).data(Qt::CheckStateRole), Qt::Unchecked);
}

TEST_F(RecordCommandsTest, DeleteRemovesTheCheckedRowsAfterTheQuestion)
{
    const std::vector<QString> before = Names();
    Check({1, 3});
    // Selecting every row means the deletion must also clear a selection that now points at moved
    // rows.
    h.Select({0, 1, 2, 3, 4});
    // No: nothing goes.
    frame.Run(ID_DELETE_RECORDS);
    EXPECT_EQ(Prompts(), std::vector<int>{32914});
    EXPECT_EQ(h.m_box.m_prompt.Shown()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(h.List().m_bModified, 0);

    h.m_box.m_prompt.Answer(IDYES);
    frame.Run(ID_DELETE_RECORDS);
    // Rows 1 and 3 are removed, leaving the records that were at rows 0, 2 and 4.
    EXPECT_EQ(Names(), (std::vector<QString>{before[0], before[2], before[4]}));
    EXPECT_EQ(h.List().m_bModified, 1);
    EXPECT_EQ(h.m_view->GetListCtrl()->model()->rowCount(), 3);
    // The rows moved under the selection and the colours: both start afresh.
    EXPECT_TRUE(h.m_view->GetListCtrl()->SelectedRows().empty());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(At(i).m_nColorIndex, 0) << i;
    h.Select({2});
    // Colour indices are given from 1 by the next selection.
    EXPECT_EQ(At(2).m_nColorIndex, 1);

    // Nothing checked: it still asks, and removes nothing.
    Check({});
    h.m_box.m_prompt.Answer(IDYES);
    frame.Run(ID_DELETE_RECORDS);
    EXPECT_EQ(h.List().GetCount(), 3);
    // Three prompts so far: the first No, the Yes, and this one.
    EXPECT_EQ(Prompts().size(), 3u);
}

TEST_F(RecordCommandsTest, EditOfAMeasurementAndOfRawSamples)
{
    // Without a selected row nothing is edited.
    frame.Run(ID_EDIT_RECORD);
    // m_nUnscripted stays 0, so no dialog opened at all.
    EXPECT_EQ(script.m_nUnscripted, 0);

    h.Select({0});
    script.Then([](QDialog& d) {
        auto& dlg = dynamic_cast<CEditRecordDlg&>(d);
        EXPECT_EQ(dlg.Edit(CEditRecordDlg::IDC_NAME)->text(), QString("ADP 5"));
        EXPECT_EQ(dlg.Edit(CEditRecordDlg::IDC_CONCENTRATION)->text(), QString("2.50"));
        EXPECT_EQ(dlg.Edit(CEditRecordDlg::IDC_INDUCER)->text(), QString("ADP"));
        EXPECT_EQ(dlg.Edit(CEditRecordDlg::IDC_UNIT)->text(), QString::fromUtf8("мкМ"));
        dlg.Edit(CEditRecordDlg::IDC_NAME)->setText("Collagen 2");
        dlg.Edit(CEditRecordDlg::IDC_COMMENT)->setText(QString::fromUtf8("второй"));
        // A comma is read as the decimal point, so the dose becomes 3.5.
        dlg.Edit(CEditRecordDlg::IDC_CONCENTRATION)->setText("3,5");
        dlg.Edit(CEditRecordDlg::IDC_INDUCER)->setText("Collagen of horse");
        dlg.Edit(CEditRecordDlg::IDC_UNIT)->setText("mg/ml");
        return PressOk(d);
    });
    frame.Run(ID_EDIT_RECORD);
    EXPECT_EQ(At(0).m_strName, QString("Collagen 2"));
    EXPECT_EQ(At(0).m_strComment, QString::fromUtf8("второй"));
    EXPECT_FLOAT_EQ(At(0).GetDose(), 3.5f);
    // "Collagen of horse" has 17 characters and is stored cut to its first 15.
    EXPECT_EQ(At(0).GetInducer(), QString("Collagen of hor")); // 15 characters
    EXPECT_EQ(At(0).GetUnit(), QString("mg/ml"));
    EXPECT_EQ(h.List().m_bModified, 1);
    // An accepted edit raises no prompt.
    EXPECT_TRUE(Prompts().empty());

    // Raw samples keep no concentration in the dialog, yet OK wants a number;
    // a text that is no number keeps the dialog open with message 33021.
    h.Select({1});
    const float dose = At(1).GetDose();
    script.Then([](QDialog& d) {
        auto& dlg = dynamic_cast<CEditRecordDlg&>(d);
        EXPECT_TRUE(dlg.Edit(CEditRecordDlg::IDC_CONCENTRATION)->text().isEmpty());
        EXPECT_TRUE(dlg.Edit(CEditRecordDlg::IDC_INDUCER)->text().isEmpty());
        dlg.Edit(CEditRecordDlg::IDC_NAME)->setText("raw");
        // Neither the empty text nor the partly numeric "5 mM" is accepted.
        EXPECT_EQ(PressOk(d), int(QDialog::Rejected));
        dlg.Edit(CEditRecordDlg::IDC_CONCENTRATION)->setText("5 mM");
        EXPECT_EQ(PressOk(d), int(QDialog::Rejected));
        dlg.Edit(CEditRecordDlg::IDC_CONCENTRATION)->setText("1");
        return PressOk(d);
    });
    frame.Run(ID_EDIT_RECORD);
    EXPECT_EQ(Prompts(), (std::vector<int>{33021, 33021}));
    EXPECT_EQ(At(1).m_strName, QString("raw"));
    // The dose and the inducer stay as they were even though "1" was accepted; only the name
    // changes.
    EXPECT_EQ(At(1).GetDose(), dose);
    EXPECT_EQ(At(1).GetInducer(), QString("ADP"));

    // Cancelled: nothing changes, and yet the list counts as changed.
    h.List().m_bModified = 0;
    script.Then([](QDialog& d) {
        dynamic_cast<CEditRecordDlg&>(d).Edit(CEditRecordDlg::IDC_NAME)->setText("gone");
        return int(QDialog::Rejected);
    });
    frame.Run(ID_EDIT_RECORD);
    EXPECT_EQ(At(1).m_strName, QString("raw"));
    EXPECT_EQ(h.List().m_bModified, 1);
}

TEST_F(RecordCommandsTest, EditOfAVonWillebrandRecordChecksItsPercentage)
{
    h.Select({2});
    // Each call queues one dialog step that sets the use box and tries the given texts in turn,
    // returning the result of the last OK.
    auto edit = [&](bool bUse, std::vector<const char*> texts) {
        script.Then([bUse, texts](QDialog& d) {
            auto& dlg = dynamic_cast<CWillebrandEditDlg&>(d);
            dlg.UseCheck()->setChecked(bUse);
            int result = QDialog::Rejected;
            for (const char* t : texts) {
                dlg.PercentageBox()->setEditText(t);
                dlg.CommentEdit()->setText("edited");
                result = PressOk(d);
            }
            return result;
        });
        frame.Run(ID_EDIT_RECORD);
    };
    // The first opening only checks what the dialog shows: the box is checked, the percentage is
    // 40, and the combo offers four entries.
    script.Then([](QDialog& d) {
        auto& dlg = dynamic_cast<CWillebrandEditDlg&>(d);
        EXPECT_TRUE(dlg.UseCheck()->isChecked());
        EXPECT_EQ(dlg.PercentageBox()->currentText(), QString("40"));
        EXPECT_EQ(dlg.PercentageBox()->count(), 4);
        return int(QDialog::Rejected);
    });
    frame.Run(ID_EDIT_RECORD);

    // Unchecking the box turns the "+" in the name into "-" and makes the stored percentage
    // negative: 50 becomes -50.
    edit(false, {"50"});
    EXPECT_EQ(At(2).m_strName, QString("- Calibration vWF 50%"));
    EXPECT_EQ(At(2).m_pParams[0], -50);
    EXPECT_EQ(At(2).m_strComment, QString("edited"));

    // Refused until it lies in 1..200, each time with message 32883 under "Error!".
    script.Then([](QDialog& d) {
        auto& dlg = dynamic_cast<CWillebrandEditDlg&>(d);
        EXPECT_FALSE(dlg.UseCheck()->isChecked());
        EXPECT_EQ(dlg.PercentageBox()->currentText(), QString("50"));
        dlg.UseCheck()->setChecked(true);
        // 0 and 500 lie outside 1 to 200; the empty text, "abc" and "-40" are refused too.
        for (const char* t : {"0", "500", "", "abc", "-40"}) {
            dlg.PercentageBox()->setEditText(t);
            EXPECT_EQ(PressOk(d), int(QDialog::Rejected)) << t;
        }
        // Spaces and a percent sign around the number are accepted.
        dlg.PercentageBox()->setEditText(" 80 %");
        return PressOk(d);
    });
    frame.Run(ID_EDIT_RECORD);
    EXPECT_EQ(Prompts(), std::vector<int>(5, 32883));
    EXPECT_EQ(At(2).m_strName, QString("+ Calibration vWF 80%"));
    EXPECT_EQ(At(2).m_pParams[0], 80);

    // In Russian the rebuilt name uses the Russian text, and 200, the upper bound, is accepted.
    SetTextLanguageRussian(true);
    edit(false, {"200"});
    SetTextLanguageRussian(false);
    EXPECT_EQ(At(2).m_strName, QString::fromUtf8("- Калибровка WBF 200%"));
    EXPECT_EQ(At(2).m_pParams[0], -200);
}

TEST_F(RecordCommandsTest, ImportOfAnOldFormatFile)
{
    const QString notOld = h.m_box.Path("document.qzv");
    const QString oldPath = h.m_box.Path("old.dat");
    {
        QFile f(notOld);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This file is not in the old format, so the import refuses it with prompt 32930 and asks
        // for a file again.
        f.write(QByteArray("zorv\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    }
    OldRecordSpec a;
    a.block = "\1\2\3";
    a.name = ToAnsi(QString::fromUtf8("Тест АДФ"));
    a.comment = "old comment";
    a.c1 = {1000, 1500, 1200};
    a.c2 = {0.5f, 2.0f, 1.0f};
    a.nChannel = -1;
    // The comma operator sets all six time fields in one statement.
    a.second = 7, a.minute = 8, a.hour = 9, a.day = 28, a.month = 2, a.year = 2004;
    OldRecordSpec b; // no points, a channel past the fourth
    b.nChannel = 5;
    const QByteArray bytesA = OldRecordBytes(a);
    {
        QFile f(oldPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The third record is cut to its first 20 bytes, so it cannot be read, and the import
        // reports one lost record.
        f.write(bytesA + OldRecordBytes(b) + bytesA.left(20)); // the last one is cut off
    }
    const QString docPath = h.m_doc.GetPathName();
    FileAnswers files;
    files.m_paths = {notOld, oldPath};
    frame.Run(ID_IMPORT_FILE);

    // The first path was refused, so the dialog was shown a second time and the old file taken
    // from it.
    EXPECT_EQ(files.m_requests.size(), 2u); // asked again after the refusal
    EXPECT_EQ(files.m_requests[0].defaultExt, QString("qzv"));
    EXPECT_EQ(Prompts(), (std::vector<int>{32930, 0})); // and one record could not be read
    EXPECT_EQ(h.m_box.m_prompt.Shown()[1].text, QString("1 records of the file could not be read."));
    ASSERT_EQ(h.List().GetCount(), 2);
    EXPECT_EQ(h.m_view->m_bImported, 1);
    EXPECT_EQ(h.m_view->windowTitle(), "zorv: " + QDir::toNativeSeparators(oldPath));
    // The import changes the window title but not the document's path.
    EXPECT_EQ(h.m_doc.GetPathName(), docPath);
    EXPECT_EQ(h.m_view->GetListCtrl()->model()->rowCount(), 2);

    const CListDataItem& r = At(0);
    EXPECT_EQ(r.m_nType, RECORD_MEASUREMENT);
    EXPECT_EQ(r.m_strName, QString::fromUtf8("Тест АДФ"));
    EXPECT_EQ(r.m_strComment, QString("old comment"));
    EXPECT_TRUE(r.m_strCalibration.isEmpty());
    EXPECT_TRUE(r.m_strDate.isEmpty());
    EXPECT_EQ(r.m_timeRecord, (RecordTime{9, 8, 7, 28, 2, 2004}));
    EXPECT_EQ(r.m_nChannel, -1);
    ASSERT_EQ(r.m_nPoints, 3);
    ASSERT_NE(r.m_pParams, nullptr);
    EXPECT_TRUE(std::all_of(r.m_pParams, r.m_pParams + PARAM_WORDS, [](int32_t w) { return w == 0; }));
    // The old format's first column goes to the light level and its second to the mean radius; the
    // mean level stays zero.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.m_pMeanLevel[i], 0.0);
        EXPECT_EQ(r.m_pLightLevel[i], double(a.c1[size_t(i)]));
        EXPECT_EQ(r.m_pMeanRadius[i], double(a.c2[size_t(i)]));
    }
    EXPECT_EQ(r.m_dMaxMeanLevel, 0.0);
    EXPECT_EQ(r.m_dMinMeanLevel, 0.0);
    // The extremes come from the points: {1000, 1500, 1200} gives 1500 and 1000, and {0.5, 2, 1}
    // gives 2.0 and 0.5.
    EXPECT_EQ(r.m_dMaxLightLevel, 1500.0);
    EXPECT_EQ(r.m_dMinLightLevel, 1000.0);
    EXPECT_EQ(r.m_dMaxMeanRadius, 2.0);
    EXPECT_EQ(r.m_dMinMeanRadius, 0.5);
    EXPECT_EQ(r.m_dCheckLightLevel, 1.0);
    EXPECT_EQ(r.m_dWaterLevel, 60000.0);
    EXPECT_EQ(r.m_dCheckMeanRadius, 1.0);
    EXPECT_EQ(r.m_bCalibrated, 0);
    EXPECT_EQ(r.m_nCheckPoint, 0);
    EXPECT_EQ(r.m_nFrequency, 0);
    EXPECT_EQ(r.m_nSerialNumber, 0);

    const CListDataItem& empty = At(1);
    // A record with no points keeps every extreme at zero.
    EXPECT_EQ(empty.m_nPoints, 0);
    EXPECT_EQ(empty.m_nChannel, 5);
    EXPECT_EQ(empty.m_dMaxLightLevel, 0.0);
    EXPECT_EQ(empty.m_dMinMeanRadius, 0.0);
    // A channel past the fourth shows as it is and draws without a fault.
    EXPECT_EQ(h.m_view->GetListCtrl()->model()->index(1, CRecordListModel::COL_CHANNEL).data().toString(),
              QString("6"));
    h.Select({0, 1});
    // A non-null picture shows that both records, the one with an unusual channel among them, were
    // drawn.
    EXPECT_FALSE(h.Curves().isNull());

    // Edit, Delete and Import do not apply to the imported list.
    frame.OpenMenus();
    for (int id : {ID_EDIT_RECORD, ID_DELETE_RECORDS, ID_IMPORT_FILE})
        EXPECT_FALSE(frame.Enabled(id)) << id;
    for (int id : {ID_FIND, ID_CHECK_ALL, ID_NORM})
        EXPECT_TRUE(frame.Enabled(id)) << id;
    h.m_view->EnableRecordCommands(false);
    EXPECT_TRUE(frame.Enabled(ID_DELETE_RECORDS));
    h.m_view->EnableRecordCommands(true);
    EXPECT_FALSE(frame.Enabled(ID_DELETE_RECORDS));

    // An empty file: an empty list, still imported. A cancelled dialog changes nothing.
    const QString emptyPath = h.m_box.Path("empty.dat");
    // Opening for writing creates a zero-length file, and the temporary QFile closes it at once.
    QFile(emptyPath).open(QIODevice::WriteOnly);
    files.m_paths = {emptyPath};
    h.m_view->OnImportFile();
    EXPECT_EQ(h.List().GetCount(), 0);
    EXPECT_EQ(h.m_view->m_bImported, 1);
    // No paths are left, so the dialog counts as cancelled and the imported flag stays 1.
    h.m_view->OnImportFile();
    EXPECT_EQ(h.m_view->m_bImported, 1);
}

TEST_F(RecordCommandsTest, ADropOfTwoDocumentsLeavesTheLastOpenAndTheImportBehind)
{
    // Two documents of one and two records.
    std::vector<QString> paths;
    for (int n : {1, 2}) {
        paths.push_back(h.m_box.Path(QString("dropped%1.qzv").arg(n)));
        // Each document is created at a new path, and every record added to it is appended to the
        // file; 0 from AppendLastRecord is what the test requires.
        CZorvDoc doc;
        ASSERT_TRUE(doc.OpenFile(paths.back()));
        for (int k = 0; k < n; ++k) {
            CListDataItem r = MakeRecord(RECORD_MEASUREMENT, 20);
            r.m_strName = QString("doc %1 record %2").arg(n).arg(k);
            doc.GetRecords()->Add(r);
            ASSERT_EQ(doc.AppendLastRecord(), 0);
        }
    }
    h.m_view->m_bImported = 1;
    // The view starts in imported mode so that the drop can be seen to end it.
    h.m_view->SetImportedMode(true);

    // Data without files is refused and changes nothing.
    // As a drag ends over the view: it enters, then drops.
    auto drop = [&](const QMimeData& data) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(h.m_view.get(), &enter);
        QDropEvent e(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // A QEvent starts out accepted, so ignoring it first makes isAccepted show only what the
        // view decided.
        e.ignore();
        QCoreApplication::sendEvent(h.m_view.get(), &e);
        return e.isAccepted();
    };
    QMimeData text;
    text.setText("not a file");
    EXPECT_FALSE(drop(text));
    // The refused drop leaves the five records from SetUp.
    EXPECT_EQ(h.List().GetCount(), 5);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])});
    EXPECT_TRUE(drop(files));
    // The last dropped file is the one left open, so its two records fill the list.
    EXPECT_EQ(h.m_doc.GetPathName(), paths[1]);
    EXPECT_EQ(Names(), (std::vector<QString>{"doc 2 record 0", "doc 2 record 1"}));
    EXPECT_EQ(h.m_view->m_bImported, 0);
    frame.OpenMenus();
    // With the import gone, Edit and Import are enabled again.
    EXPECT_TRUE(frame.Enabled(ID_EDIT_RECORD));
    EXPECT_TRUE(frame.Enabled(ID_IMPORT_FILE));
}

// The record dialogs for a person to look at, in both languages.
TEST_F(RecordCommandsTest, DialogPicturesForReview)
{
    for (bool bRussian : {false, true}) {
        SetTextLanguageRussian(bRussian);
        const QString lang = bRussian ? "ru" : "en";
        // Each step sizes its dialog, saves a picture named after the dialog and the language, and
        // cancels.
        auto grab = [&](const char* name) {
            return [name, lang](QDialog& d) {
                d.adjustSize();
                SaveForReview(d.grab().toImage(), QString("%1_%2").arg(name, lang));
                return int(QDialog::Rejected);
            };
        };
        // The steps are queued in the order the commands below open their dialogs: the record edit
        // for row 0, the Willebrand edit for row 2, then Find.
        script.Then(grab("edit_record")).Then(grab("willebrand_edit")).Then(grab("find"));
        h.Select({0});
        frame.Run(ID_EDIT_RECORD);
        h.Select({2});
        frame.Run(ID_EDIT_RECORD);
        frame.Run(ID_FIND);
    }
    SetTextLanguageRussian(false);
    // Nothing is left pending, so all three dialogs opened in both languages.
    EXPECT_EQ(script.Pending(), 0u);
}

} // namespace
} // namespace zorv::test
