// The record-save dialog: its lists from the histories and defaults, its
// refusals, its one answer per opening, and what the answer puts into the
// record and the histories.
#include "channels/recordsavedlg.h"
#include "channels/willebrandsavedlg.h"
#include "records/listdataitem.h"
#include "res/texts.h"
#include "tests/channels/channelwindowtestsupport.h"
#include "tests/support/testprompt.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

namespace zorv {
namespace {

using Histories = test::TestHistories;

// Switches the text language for one scope and always leaves it English on exit, so a Russian case
// cannot leak into later tests.
struct LanguageGuard {
    explicit LanguageGuard(bool russian) { SetTextLanguageRussian(russian); }
    ~LanguageGuard() { SetTextLanguageRussian(false); }
};

// Gives the box's item texts in the order the box shows them.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Members are built in declaration order and destroyed in reverse. The prompt, the histories and
// the owner therefore exist before the dialog is constructed for channel index 2, and they outlive
// it.
struct SaveFixture {
    test::RecordingPrompt prompt;
    Histories histories;
    QWidget owner;
    CRecordSaveDlg dlg{&owner, 2, &histories};

    // Controls are found by an object name that is their id in decimal. Before Create there are no
    // controls, so the lookup gives null.
    QComboBox* Box(int id) { return dlg.findChild<QComboBox*>(QString::number(id)); }
    void Type(int id, const QString& text) { Box(id)->setEditText(text); }
    void Click(int id) { QTest::mouseClick(dlg.findChild<QPushButton*>(QString::number(id)), Qt::LeftButton); }
};

TEST(RecordSaveDlg, ListsFromTheHistoriesAndTheDefaultsInBothLanguages)
{
    struct Case {
        bool russian;
        QStringList inducers;
        QStringList units;
    };
    // Each language has its own default inducer list, and the saved "apixaban" falls among the
    // defaults. The unit defaults are the same in both languages.
    const Case cases[] = {
        {false,
         {"ADP", "ARA", "Collagen", "Epinephrine", "Ristocetin", "Serotonin", "TRAP", "apixaban"},
         {"mM", "uM", "nM", "gamma", "мкМ"}},
        {true,
         {"apixaban", "АДФ", "Адреналин", "Арахид.к-та", "Коллаген", "Ристоцитин", "Серотонин", "ТРАП"},
         {"mM", "uM", "nM", "gamma", "мкМ"}},
    };
    for (const Case& c : cases) {
        LanguageGuard language(c.russian);
        SaveFixture f;
        f.dlg.m_strCaption = "3 channel";
        // Names are given unsorted and in mixed case, so the sorted box must come out as alpha,
        // Beta, Zeta.
        f.histories.names[2] = {{"Zeta", 1}, {"alpha", 1}, {"Beta", 1}};
        // An empty comment is a real history entry and is listed.
        f.histories.comments[2] = {{"", 1}, {"repeat", 1}};
        // The inducer box orders by UTF-16 code units. In English the lowercase "apixaban" comes
        // after the capitalised defaults; in Russian, Latin letters come before Cyrillic, so it
        // comes first.
        f.histories.inducers[2] = {{"apixaban", 1}};
        // A saved unit that is also a default one is listed once, among the defaults.
        f.histories.units[2] = {{"мкМ", 1}, {"uM", 1}};
        // Saved concentrations join the defaults, are sorted by value and are shown with two
        // decimals: 2.5 becomes "2.50".
        f.histories.concentrations[2] = {{2.5f, 1}, {0.5f, 1}};
        // This history belongs to another channel and must not appear in this dialog.
        f.histories.names[1] = {{"other channel", 1}};
        // Create fills the boxes and also writes the defaults into this channel's histories.
        ASSERT_TRUE(f.dlg.Create());

        EXPECT_EQ(f.dlg.windowTitle(), "3 channel");
        EXPECT_TRUE(f.dlg.isVisible());
        // Sorted boxes: without regard to case, unlike the history's own order.
        EXPECT_EQ(Items(f.Box(CRecordSaveDlg::IDC_NAME)), QStringList({"alpha", "Beta", "Zeta"}));
        EXPECT_EQ(Items(f.Box(CRecordSaveDlg::IDC_COMMENT)), QStringList({"", "repeat"}));
        // The name and concentration start empty, while the inducer selects its first item and the
        // unit shows "uM".
        EXPECT_EQ(f.Box(CRecordSaveDlg::IDC_NAME)->currentText(), "");
        // The inducer box keeps the history's UTF-16 order; its first is selected.
        EXPECT_EQ(Items(f.Box(CRecordSaveDlg::IDC_INDUCER)), c.inducers);
        EXPECT_EQ(f.Box(CRecordSaveDlg::IDC_INDUCER)->currentIndex(), 0);
        // The unit list keeps the default order, not a sorted one. "uM" and "мкМ" come from both
        // the history and the defaults, yet each is listed once.
        EXPECT_EQ(Items(f.Box(CRecordSaveDlg::IDC_UNIT)), c.units);
        EXPECT_EQ(f.Box(CRecordSaveDlg::IDC_UNIT)->currentText(), "uM");
        EXPECT_EQ(Items(f.Box(CRecordSaveDlg::IDC_CONCENTRATION)),
                  QStringList({"0.00", "0.10", "0.50", "1.00", "2.50", "5.00", "10.00"}));
        EXPECT_EQ(f.Box(CRecordSaveDlg::IDC_CONCENTRATION)->currentText(), "");
        // The defaults are in the histories now: inducers 1, units 0.
        EXPECT_EQ(f.histories.inducers[2].size(), 8u);
        EXPECT_EQ(f.histories.units[2].at("uM"), 0);
        EXPECT_EQ(f.histories.units[2].at("мкМ"), 1);
        EXPECT_EQ(f.histories.concentrations[2].size(), 7u);
    }
}

// The two-argument constructor gives the dialog no histories, so not even the default inducers and
// units are listed.
TEST(RecordSaveDlg, WithoutHistoriesTheBoxesStayEmpty)
{
    QWidget owner;
    CRecordSaveDlg dlg(&owner, 0);
    dlg.Create();
    for (int id : {CRecordSaveDlg::IDC_NAME, CRecordSaveDlg::IDC_INDUCER, CRecordSaveDlg::IDC_UNIT})
        EXPECT_EQ(dlg.findChild<QComboBox*>(QString::number(id))->count(), 0) << id;
}

// An empty field, a negative value or a number followed by text is not a number. The number is
// checked before the name, so an empty name with an empty number reports the number.
TEST(RecordSaveDlg, SaveRefusesAMissingNameOrANumberThatIsNone)
{
    struct Case {
        const char* name;
        const char* concentration;
        int message;
    };
    const Case cases[] = {
        {"", "", IDS_ENTER_NUMBER},
        {"P1", "", IDS_ENTER_NUMBER},
        {"P1", "-1", IDS_ENTER_NUMBER},
        {"P1", "5 uM", IDS_ENTER_NUMBER},
        {"", "5", IDS_ENTER_NAME},
    };
    for (const Case& c : cases) {
        SaveFixture f;
        f.dlg.Create();
        QSignalSpy posted(&f.dlg, &CRecordSaveDlg::AnswerPosted);
        f.Type(CRecordSaveDlg::IDC_NAME, c.name);
        f.Type(CRecordSaveDlg::IDC_CONCENTRATION, c.concentration);
        f.Click(CRecordSaveDlg::IDC_SAVE);
        // Runs the event loop so that a posted answer would arrive; none does, because the refusal
        // leaves the opening unanswered.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.prompt.ShownIds(), std::vector<int>{c.message}) << c.name << "/" << c.concentration;
        EXPECT_EQ(posted.count(), 0);
        // TakeAnswer gives SAVE_RESULT_NONE when nothing was answered.
        EXPECT_EQ(f.dlg.TakeAnswer().nResult, SAVE_RESULT_NONE);
        // The entries stay for another try.
        EXPECT_TRUE(f.dlg.isVisible());
        EXPECT_EQ(f.Box(CRecordSaveDlg::IDC_CONCENTRATION)->currentText(), c.concentration);
    }
}

// Only the first Save answers; the second Save and the Cancel are ignored. The typed "2,5" is read
// with a decimal comma as 2.5, while strConcentration keeps the text as typed.
TEST(RecordSaveDlg, OneOpeningGivesOneAnswerHoweverOftenTheButtonsArePressed)
{
    SaveFixture f;
    f.dlg.Create();
    QSignalSpy posted(&f.dlg, &CRecordSaveDlg::AnswerPosted);
    f.Type(CRecordSaveDlg::IDC_NAME, "Ivanov P.");
    f.Type(CRecordSaveDlg::IDC_COMMENT, "repeat");
    f.Type(CRecordSaveDlg::IDC_CONCENTRATION, "2,5");
    f.Type(CRecordSaveDlg::IDC_UNIT, "мкМ");
    // Two clicks queued before the window handles the first answer, then Cancel.
    f.Click(CRecordSaveDlg::IDC_SAVE);
    f.Click(CRecordSaveDlg::IDC_SAVE);
    f.Click(CRecordSaveDlg::IDC_CANCEL);
    // Posted: nothing reaches the window before the event loop runs.
    EXPECT_EQ(posted.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(posted.count(), 1);

    // The answer can be taken before the event loop runs, as later tests do; only the AnswerPosted
    // notification is queued.
    const RecordSaveAnswer a = f.dlg.TakeAnswer();
    EXPECT_EQ(a.nResult, SAVE_RESULT_SAVE);
    EXPECT_EQ(a.strName, "Ivanov P.");
    EXPECT_EQ(a.strComment, "repeat");
    EXPECT_EQ(a.strConcentration, "2,5");
    EXPECT_FLOAT_EQ(a.fConcentration, 2.5f);
    // The inducer box was left untouched, so the answer carries its first item.
    EXPECT_EQ(a.strInducer, "ADP");
    EXPECT_EQ(a.strUnit, "мкМ");
    EXPECT_EQ(f.dlg.GetName(), "Ivanov P.");
    EXPECT_FLOAT_EQ(f.dlg.GetConcentration(), 2.5f);
    // Taken once: a second look finds nothing to act on.
    EXPECT_EQ(f.dlg.TakeAnswer().nResult, SAVE_RESULT_NONE);
    EXPECT_TRUE(f.prompt.Shown().empty());

    // The next opening answers again, afresh.
    f.dlg.DestroyWindow();
    EXPECT_FALSE(f.dlg.isVisible());
    EXPECT_FALSE(f.dlg.HasWindow());
    // A fresh Create rebuilds the boxes, so the name typed in the last showing is gone.
    f.dlg.Create();
    EXPECT_EQ(f.Box(CRecordSaveDlg::IDC_NAME)->currentText(), "");
    f.Click(CRecordSaveDlg::IDC_CONTINUE);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.dlg.TakeAnswer().nResult, SAVE_RESULT_CONTINUE);

    // An answer not taken before the window is destroyed is gone with it.
    f.dlg.DestroyWindow();
    // Cancel stores the answer, but destroying the window before it is taken discards it, so the
    // event loop later delivers nothing.
    f.dlg.Create();
    f.Click(CRecordSaveDlg::IDC_CANCEL);
    f.dlg.DestroyWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.dlg.TakeAnswer().nResult, SAVE_RESULT_NONE);
}

// EnableSave must be set before Create. Disabling greys the button, and OnSave called directly is
// refused as well, so the check is in the handler too.
TEST(RecordSaveDlg, WithheldSaveIsGreyedAndRefused)
{
    SaveFixture f;
    f.dlg.EnableSave(false);
    f.dlg.Create();
    f.Type(CRecordSaveDlg::IDC_NAME, "P1");
    f.Type(CRecordSaveDlg::IDC_CONCENTRATION, "1");
    auto* save = f.dlg.findChild<QPushButton*>(QString::number(CRecordSaveDlg::IDC_SAVE));
    EXPECT_FALSE(save->isEnabled());
    f.dlg.OnSave();
    EXPECT_EQ(f.dlg.TakeAnswer().nResult, SAVE_RESULT_NONE);
    // Continue and Cancel stay.
    f.Click(CRecordSaveDlg::IDC_CONTINUE);
    EXPECT_EQ(f.dlg.TakeAnswer().nResult, SAVE_RESULT_CONTINUE);

    f.dlg.DestroyWindow();
    // The new setting takes effect with the next Create, after which Save answers normally.
    f.dlg.EnableSave(true);
    f.dlg.Create();
    f.Type(CRecordSaveDlg::IDC_NAME, "P1");
    f.Type(CRecordSaveDlg::IDC_CONCENTRATION, "1");
    f.Click(CRecordSaveDlg::IDC_SAVE);
    EXPECT_EQ(f.dlg.TakeAnswer().nResult, SAVE_RESULT_SAVE);
}

// Escape and the close box answer Cancel, and Enter in the name box answers Continue. In every
// case the dialog stays visible, because answering does not close it.
TEST(RecordSaveDlg, KeysAndTheCloseBoxAnswerAndTheDialogStays)
{
    enum How { Escape, CloseBox, EnterInTheNameBox };
    const std::pair<How, int> cases[] = {
        {Escape, SAVE_RESULT_CANCEL}, {CloseBox, SAVE_RESULT_CANCEL}, {EnterInTheNameBox, SAVE_RESULT_CONTINUE}};
    for (auto [how, result] : cases) {
        SaveFixture f;
        f.dlg.Create();
        f.Type(CRecordSaveDlg::IDC_NAME, "typed");
        if (how == Escape)
            QTest::keyClick(&f.dlg, Qt::Key_Escape);
        else if (how == CloseBox)
            f.dlg.close();
        else
            QTest::keyClick(f.Box(CRecordSaveDlg::IDC_NAME)->lineEdit(), Qt::Key_Return);
        // After Enter, the name box still has no items, so the typed text was not added to its
        // list.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.dlg.TakeAnswer().nResult, result) << how;
        EXPECT_TRUE(f.dlg.isVisible()) << how;
        // Enter leaves the box's list as the dialog filled it.
        EXPECT_EQ(f.Box(CRecordSaveDlg::IDC_NAME)->count(), 0) << how;
    }
}

// Both save dialogs: Cancel, Escape and the close box of a recording that
// holds points ask first, with No as the default; No leaves the dialog as it
// was, Yes answers Cancel.
TEST(RecordSaveDlg, CancelOfARecordingWithPointsIsAskedFirst)
{
    // In nAnswer, 0 means no question is expected, so no reply is queued. In bCancelled, false
    // means the dialog must answer nothing.
    enum How { Button, Escape, CloseBox };
    struct Case {
        bool bWillebrand;
        How how;
        bool bPoints;
        int nAnswer; // to the question
        bool bCancelled;
    };
    const Case cases[] = {
        {false, Button, false, 0, true},       {false, Escape, false, 0, true},
        {false, Button, true, IDNO, false},    {false, Escape, true, IDNO, false},
        {false, CloseBox, true, IDNO, false},  {false, Button, true, IDYES, true},
        {false, Escape, true, IDYES, true},    {false, CloseBox, true, IDYES, true},
        {true, Escape, false, 0, true},        {true, Button, true, IDNO, false},
        {true, Escape, true, IDNO, false},     {true, CloseBox, true, IDYES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bWillebrand << " " << c.how << " " << c.bPoints << " " << c.nAnswer);
        test::RecordingPrompt prompt;
        Histories histories;
        QWidget owner;
        CRecordSaveDlg record(&owner, 1, &histories);
        CWillebrandSaveDlg willebrand(&owner, 0);
        // Both dialogs are driven through the shared CSaveAnswerDlg base. The Willebrand dialog's
        // TakeAnswer returns an int directly, while the record dialog's returns a
        // RecordSaveAnswer.
        CSaveAnswerDlg& dlg = c.bWillebrand ? static_cast<CSaveAnswerDlg&>(willebrand) : record;
        record.m_strCaption = willebrand.m_strCaption = "2 channel";
        dlg.SetDiscardCheck([&] { return c.bPoints; });
        c.bWillebrand ? willebrand.Create() : record.Create();
        // The Willebrand name field is a line edit with the object name "1004", while the record
        // dialog uses its name combo box. Escape is sent to this entry, as a user would type it
        // there.
        auto* entry = c.bWillebrand ? static_cast<QWidget*>(dlg.findChild<QLineEdit*>("1004"))
                                    : dlg.findChild<QComboBox*>(QString::number(CRecordSaveDlg::IDC_NAME));
        ASSERT_NE(entry, nullptr);
        if (c.bWillebrand)
            static_cast<QLineEdit*>(entry)->setText("kept");
        else
            static_cast<QComboBox*>(entry)->setEditText("kept");
        // Queues the reply the prompt gives to the discard question.
        if (c.nAnswer)
            prompt.Answer(c.nAnswer);

        if (c.how == Button)
            dlg.findChild<QPushButton*>(QString::number(CRecordSaveDlg::IDC_CANCEL))->click();
        else if (c.how == Escape)
            QTest::keyClick(entry, Qt::Key_Escape);
        else
            dlg.close();
        QCoreApplication::processEvents();
        const int nResult = c.bWillebrand ? willebrand.TakeAnswer() : record.TakeAnswer().nResult;
        EXPECT_EQ(nResult, c.bCancelled ? SAVE_RESULT_CANCEL : SAVE_RESULT_NONE);
        // Neither answer hides the dialog; it stays up whether or not it was cancelled.
        EXPECT_TRUE(dlg.isVisible());
        const std::vector<test::ShownMessage> shown = prompt.Shown();
        if (!c.bPoints) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].nTextId, IDS_DISCARD_RECORDING);
        // The question offers Yes and No, and its second button, No, is the default.
        EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        EXPECT_EQ(shown[0].text, LoadText(IDS_DISCARD_RECORDING));
        if (c.bCancelled)
            continue;
        // No: the entries stay, and the dialog still gives its one answer.
        const QString text = c.bWillebrand ? static_cast<QLineEdit*>(entry)->text()
                                           : static_cast<QComboBox*>(entry)->currentText();
        EXPECT_EQ(text, "kept");
        // Answering No did not use up the opening's single answer, so Continue still answers.
        dlg.OnContinue();
        QCoreApplication::processEvents();
        EXPECT_EQ(c.bWillebrand ? willebrand.TakeAnswer() : record.TakeAnswer().nResult, SAVE_RESULT_CONTINUE);
    }
}

// The question's loop runs the window's own work: a Yes counts only while
// the showing that asked is still up.
TEST(RecordSaveDlg, AYesAfterTheShowingEndedIsNoAnswer)
{
    // LoopingPrompt runs m_fnWhileUp while the question is up. If the window is destroyed there,
    // with or without a new Create, the Yes belongs to a showing that has ended and gives no
    // answer.
    for (bool bShownAgain : {false, true}) {
        test::LoopingPrompt prompt;
        QWidget owner;
        CRecordSaveDlg dlg(&owner, 0);
        dlg.SetDiscardCheck([] { return true; });
        dlg.Create();
        prompt.Answer(IDYES);
        prompt.m_fnWhileUp = [&] {
            dlg.DestroyWindow();
            if (bShownAgain)
                dlg.Create();
        };
        dlg.OnCancel();
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg.TakeAnswer().nResult, SAVE_RESULT_NONE) << bShownAgain;
        EXPECT_EQ(dlg.isVisible(), bShownAgain);
        EXPECT_EQ(prompt.Shown().size(), 1u);
        // The new showing asks afresh.
        if (bShownAgain) {
            // Without the hook, the new showing asks again, and its Yes answers Cancel at once.
            prompt.m_fnWhileUp = nullptr;
            prompt.Answer(IDYES);
            dlg.OnCancel();
            EXPECT_EQ(dlg.TakeAnswer().nResult, SAVE_RESULT_CANCEL);
        }
    }
}

TEST(RecordSaveDlg, TextsAreCutAt254Characters)
{
    SaveFixture f;
    f.dlg.Create();
    // The text is 300 Cyrillic letters, so the cut counts QString characters, not encoded bytes:
    // 254 letters remain.
    f.Type(CRecordSaveDlg::IDC_NAME, QString(300, QChar(u'я')));
    f.Type(CRecordSaveDlg::IDC_CONCENTRATION, "1");
    f.Click(CRecordSaveDlg::IDC_SAVE);
    EXPECT_EQ(f.dlg.TakeAnswer().strName, QString(254, QChar(u'я')));
}

// The record's parameter block as bytes.
QByteArray Block(const CListDataItem& item)
{
    // Reads PARAM_WORDS 4-byte words from m_pParams, so the record must already have a block.
    return QByteArray(reinterpret_cast<const char*>(item.m_pParams), PARAM_WORDS * 4);
}

// Gives the raw UTF-16 code units in host byte order, two bytes each, with no terminator.
QByteArray Utf16(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }

// The expected block has the concentration as a float at byte 0 and the inducer and unit as UTF-16
// at their offsets, with every other byte zero.
TEST(RecordSaveAnswer, FillsTheBlockAndTheHistories)
{
    for (bool russian : {false, true}) {
        LanguageGuard language(russian);
        RecordSaveAnswer a;
        a.nResult = SAVE_RESULT_SAVE;
        a.strName = russian ? "Петров" : "Smith";
        a.strComment = "";
        a.fConcentration = 2.5f;
        a.strInducer = LoadText(IDS_INDUCER_FIRST + 2); // "ARA" / "Арахид.к-та"
        a.strUnit = russian ? "мкМ" : "uM";

        CListDataItem item;
        a.FillRecord(item);
        EXPECT_EQ(item.m_strName, a.strName);
        QByteArray expect(PARAM_WORDS * 4, '\0');
        const float f = 2.5f;
        std::memcpy(expect.data(), &f, 4);
        expect.replace(PARAM_INDUCER_OFFSET, a.strInducer.size() * 2, Utf16(a.strInducer));
        expect.replace(PARAM_UNIT_OFFSET, a.strUnit.size() * 2, Utf16(a.strUnit));
        EXPECT_EQ(Block(item), expect) << russian;

        // Without inducer and unit only the concentration is in the block.
        RecordSaveAnswer bare = a;
        // With an empty inducer and unit, FillRecord writes nothing at their offsets.
        bare.strInducer.clear();
        bare.strUnit.clear();
        CListDataItem plain;
        bare.FillRecord(plain);
        QByteArray onlyDose(PARAM_WORDS * 4, '\0');
        std::memcpy(onlyDose.data(), &f, 4);
        EXPECT_EQ(Block(plain), onlyDose);

        Histories h;
        // "uM" is already in the history with count 0. After both answers it stands at 1, and the
        // name and comment also end at 1, so entering sets the count to 1.
        h.units[1]["uM"] = 0; // entered as a default by the dialog
        a.EnterIntoHistories(h, 1);
        bare.EnterIntoHistories(h, 1);
        EXPECT_EQ(h.names[1], (TextHistory{{a.strName, 1}}));
        EXPECT_EQ(h.comments[1], (TextHistory{{"", 1}}));
        EXPECT_EQ(h.concentrations[1], (NumberHistory{{2.5f, 1}}));
        EXPECT_EQ(h.inducers[1], (TextHistory{{a.strInducer, 1}}));
        EXPECT_EQ(h.units[1].at(a.strUnit), 1);
        // An empty unit is never entered, although an empty comment is.
        EXPECT_EQ(h.units[1].count(""), 0u);
        EXPECT_TRUE(h.names[0].empty());
    }
}

} // namespace
} // namespace zorv
