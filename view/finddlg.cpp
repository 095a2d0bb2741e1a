/*
 * Builds the find dialog and moves its text, mode and ignore-case choice between the public
 * members and the widgets. DoModal sets the widgets from the members before running, and accept
 * copies them back before closing. The three radio buttons are made in the order of the ids, so
 * button k stands for mode k.
 */
#include "view/finddlg.h"

#include "dialogs/dialogbuttons.h"
#include "dialogs/modaldialog.h"
#include "res/texts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zorv {
CFindDlg::CFindDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadText(IDS_FIND_TITLE));
    m_pText = new QLineEdit(this);
    m_pText->setObjectName(QString::number(IDC_TEXT));
    m_pText->setMinimumWidth(260);

    auto* group = new QGroupBox(LoadText(IDS_MODE), this);
    auto* modes = new QVBoxLayout(group);
    const int ids[3] = {IDC_RECHECK, IDC_AMONG_CHECKED, IDC_ADD_TO_CHECKED};
    const int texts[3] = {IDS_RECHECK, IDS_AMONG_CHECKED, IDS_ADD_TO_CHECKED};
    // The buttons share one group box, so checking one clears the others.
    for (int k = 0; k < 3; ++k) {
        m_pMode[k] = new QRadioButton(LoadText(texts[k]), group);
        m_pMode[k]->setObjectName(QString::number(ids[k]));
        modes->addWidget(m_pMode[k]);
    }
    m_pIgnoreCase = new QCheckBox(LoadText(IDS_IGNORE_CASE), this);
    m_pIgnoreCase->setObjectName(QString::number(IDC_IGNORE_CASE));

    const OkCancelButtons buttons = MakeOkCancelButtons(this, LoadText(IDS_SEARCH));
    connect(buttons.pOk, &QPushButton::clicked, this, &CFindDlg::accept);
    connect(buttons.pCancel, &QPushButton::clicked, this, &CFindDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addWidget(group);
    layout->addWidget(m_pIgnoreCase);
    layout->addLayout(buttons.pRow);
}

int CFindDlg::DoModal()
{
    m_pText->setText(m_strText);
    // A mode outside 0 to 2 checks no button here, and a button checked in an earlier run stays
    // checked.
    if (m_nMode >= 0 && m_nMode < 3)
        m_pMode[m_nMode]->setChecked(true);
    m_pIgnoreCase->setChecked(m_bIgnoreCase != 0);
    return RunModal(*this);
}

void CFindDlg::accept()
{
    m_strText = m_pText->text();
    // When no button is checked, m_nMode keeps the value it had.
    for (int k = 0; k < 3; ++k)
        if (m_pMode[k]->isChecked())
            m_nMode = k;
    // The check box is stored as 1 or 0.
    m_bIgnoreCase = m_pIgnoreCase->isChecked() ? 1 : 0;
    QDialog::accept();
}

} // namespace zorv
