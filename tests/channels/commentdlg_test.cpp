/*
 * Checks the comment dialog and the combo-box helpers through widgets found by object name, where
 * each control's name is its numeric id. The dialog is driven with real keystrokes; the helpers
 * are called on a plain widget that holds one named combo box.
 */
#include "channels/comboutil.h"
#include "channels/commentdlg.h"
#include "res/texts.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace zorv {
namespace {

TEST(CommentDlg, OkTakesTheTextAndEscapeLeavesTheCommentEmpty)
{
    CCommentDlg ok;
    EXPECT_TRUE(ok.m_strComment.isEmpty());
    ok.open();
    auto* edit = ok.findChild<QLineEdit*>("1004");
    ASSERT_NE(edit, nullptr);
    edit->insert("ADP 5 мкМ");
    // Return accepts the dialog, and only then is the edit's text copied into m_strComment.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(ok.result(), QDialog::Accepted);
    EXPECT_EQ(ok.m_strComment, "ADP 5 мкМ");

    CCommentDlg cancel;
    cancel.open();
    QTest::keyClicks(cancel.findChild<QLineEdit*>("1004"), "typed");
    // Escape rejects the dialog, so the typed text never reaches m_strComment.
    QTest::keyClick(&cancel, Qt::Key_Escape);
    EXPECT_EQ(cancel.result(), QDialog::Rejected);
    EXPECT_TRUE(cancel.m_strComment.isEmpty());
}

TEST(CommentDlg, TextInBothLanguages)
{
    // The text language is global, so it is saved here and restored at the end for the tests that
    // follow.
    const bool before = IsTextLanguageRussian();
    for (bool russian : {false, true}) {
        SetTextLanguageRussian(russian);
        CCommentDlg dlg;
        auto* label = dlg.findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), russian ? QStringLiteral("Добавьте комментарий к данным") : QStringLiteral("Add comment"));
    }
    SetTextLanguageRussian(before);
}

TEST(ComboUtil, AddsAndReadsTheSelectionByControlId)
{
    QWidget dialog;
    auto* combo = new QComboBox(&dialog);
    combo->setObjectName("1030");
    EXPECT_EQ(ComboAddString(&dialog, "0.5", 1030), 0);
    EXPECT_EQ(ComboAddString(&dialog, "мкМ", 1030), 1);
    // No child is named 1031, so the helper returns CB_ERR instead of an index.
    EXPECT_EQ(ComboAddString(&dialog, "x", 1031), CB_ERR);

    QString text = "old";
    combo->setCurrentIndex(1);
    ComboGetSelText(&dialog, text, 1030);
    EXPECT_EQ(text, "мкМ");
    // With no current item the helper empties the output rather than leaving "old" in it.
    combo->setCurrentIndex(-1);
    ComboGetSelText(&dialog, text, 1030);
    EXPECT_TRUE(text.isEmpty());
    text = "old";
    // A control id with no matching child also empties the output.
    ComboGetSelText(&dialog, text, 1031);
    EXPECT_TRUE(text.isEmpty());
}

} // namespace
} // namespace zorv
