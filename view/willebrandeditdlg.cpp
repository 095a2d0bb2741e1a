/*
 * Edits one calibration record's use flag, percentage and comment in a modal dialog. The
 * constructor splits a signed percentage into the use flag and an unsigned text. DoModal copies
 * the three members into the widgets, and accept copies them back only when
 * IsCalibrationPercentageText accepts the percentage text. Callers read the result from the public
 * members, and GetPercentage parses the stored text.
 */
#include "view/willebrandeditdlg.h"

#include "channels/willebrandrecord.h"
#include "dialogs/dialogbuttons.h"
#include "dialogs/modaldialog.h"
#include "lib/prompt.h"
#include "res/texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {
CWillebrandEditDlg::CWillebrandEditDlg(QWidget* parent, int nPercentage, const QString& comment)
    : QDialog(parent), m_strComment(comment)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadText(IDS_EDIT_TITLE));
    // Example: -50 gives the flag 0 and the text "50", and 50 gives 1 and "50". A percentage of 0
    // counts as used.
    m_bUseForCalibration = nPercentage < 0 ? 0 : 1;
    // The negation is done in qint64 so that INT_MIN, whose magnitude an int cannot hold, still
    // prints as a positive number.
    m_strPercentage = QString::number(nPercentage < 0 ? -qint64(nPercentage) : qint64(nPercentage));

    m_pUse = new QCheckBox(LoadText(IDS_USE_FOR_CALIBRATION), this);
    m_pUse->setObjectName(QString::number(IDC_USE_FOR_CALIBRATION));
    m_pPercentage = NewPercentageBox(this);
    m_pComment = new QLineEdit(this);
    m_pComment->setObjectName(QString::number(IDC_COMMENT));
    m_pComment->setMinimumWidth(240);

    auto* grid = new QGridLayout;
    grid->addWidget(m_pUse, 0, 0, 1, 2);
    grid->addWidget(m_pPercentage, 1, 0);
    grid->addWidget(new QLabel(LoadText(IDS_PERCENTAGE_LABEL), this), 1, 1);
    grid->addWidget(new QLabel(LoadText(IDS_EDIT_COMMENT), this), 2, 0, 1, 2);
    grid->addWidget(m_pComment, 3, 0, 1, 2);

    const OkCancelButtons buttons = MakeOkCancelButtons(this, LoadText(IDS_EDIT_OK));
    connect(buttons.pOk, &QPushButton::clicked, this, &CWillebrandEditDlg::accept);
    connect(buttons.pCancel, &QPushButton::clicked, this, &CWillebrandEditDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.pRow);
}

int CWillebrandEditDlg::PercentageOf(const QString& text) { return ParsePercentage(text); }

int CWillebrandEditDlg::DoModal()
{
    m_pUse->setChecked(m_bUseForCalibration != 0);
    m_pPercentage->setEditText(m_strPercentage);
    m_pComment->setText(m_strComment);
    return RunModal(*this);
}

void CWillebrandEditDlg::accept()
{
    // currentText holds typed text as well as a chosen item.
    const QString text = m_pPercentage->currentText();
    if (!IsCalibrationPercentageText(text)) {
        // On a refused text the members stay untouched, so a later Cancel leaves the constructor's
        // values for the caller.
        MessageBoxWithCaption(IDS_PERCENTAGE_RANGE, IDS_ERROR, MB_OK);
        m_pPercentage->setFocus();
        return;
    }
    // The members change only after the check, so after OK they always hold an accepted percentage
    // text.
    m_bUseForCalibration = m_pUse->isChecked() ? 1 : 0;
    m_strPercentage = text;
    m_strComment = m_pComment->text();
    QDialog::accept();
}

} // namespace zorv
