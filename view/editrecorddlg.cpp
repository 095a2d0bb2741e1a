/*
 * Builds the record-editing dialog with five line edits, each named by its id so that Edit can
 * find it. DoModal refills the edits from the string members before running. accept first copies
 * every edit back into the members, then refuses OK while the concentration is not a number. So
 * the strings hold the typed text even when the dialog stays open, and m_fDose changes only on a
 * successful OK.
 */
#include "view/editrecorddlg.h"

#include "channels/recordsavedlg.h"
#include "dialogs/dialogbuttons.h"
#include "dialogs/modaldialog.h"
#include "lib/numbertext.h"
#include "lib/prompt.h"
#include "res/texts.h"
#include "view/zorvview.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {
CEditRecordDlg::CEditRecordDlg(CZorvView* pView, const QString& name, const QString& comment, const float* pDose,
                               QWidget* parent)
    : QDialog(parent), m_strName(name), m_strComment(comment), m_pView(pView)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadText(IDS_EDIT_RECORD_TITLE));
    if (pDose)
        m_strConcentration = FormatFixed(*pDose, 2);

    auto edit = [this](int nID, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::number(nID));
        return e;
    };
    // Made in this order, which is the order of the focus.
    QLineEdit* pName = edit(IDC_NAME, m_strName);
    QLineEdit* pComment = edit(IDC_COMMENT, m_strComment);
    QLineEdit* pConcentration = edit(IDC_CONCENTRATION, m_strConcentration);
    QLineEdit* pInducer = edit(IDC_INDUCER, m_strInducer);
    QLineEdit* pUnit = edit(IDC_UNIT, m_strUnit);
    // The shared helper arranges the five edits and returns the grid of fields and the inducer
    // group. The two are added to the dialog's layout below.
    const RecordFieldLayout fields = LayOutRecordFields(this, pName, pComment, pConcentration, pInducer, pUnit);
    QGridLayout* top = fields.pTop;
    QGroupBox* group = fields.pInducer;
    // Column 1 of the grid is kept at least 260 pixels wide.
    top->setColumnMinimumWidth(1, 260);

    const OkCancelButtons buttons = MakeOkCancelButtons(this, LoadText(IDS_SAVE));
    connect(buttons.pOk, &QPushButton::clicked, this, &CEditRecordDlg::accept);
    connect(buttons.pCancel, &QPushButton::clicked, this, &CEditRecordDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addLayout(buttons.pRow);
}

// Found by object name, so the result is null for an id whose edit was never made in the
// constructor.
QLineEdit* CEditRecordDlg::Edit(int nID) const { return findChild<QLineEdit*>(QString::number(nID)); }

int CEditRecordDlg::DoModal()
{
    // The edits are refilled here because a public member may have been set after construction.
    Edit(IDC_NAME)->setText(m_strName);
    Edit(IDC_COMMENT)->setText(m_strComment);
    Edit(IDC_CONCENTRATION)->setText(m_strConcentration);
    Edit(IDC_INDUCER)->setText(m_strInducer);
    Edit(IDC_UNIT)->setText(m_strUnit);
    return RunModal(*this);
}

void CEditRecordDlg::accept()
{
    m_strName = Edit(IDC_NAME)->text();
    m_strComment = Edit(IDC_COMMENT)->text();
    m_strConcentration = Edit(IDC_CONCENTRATION)->text();
    m_strInducer = Edit(IDC_INDUCER)->text();
    m_strUnit = Edit(IDC_UNIT)->text();
    float value = 0;
    // A concentration is required even when the record is not a measurement, so an empty field
    // also blocks OK.
    if (!CZorvView::ParseNumber(m_strConcentration, &value)) {
        AfxMessageBox(IDS_ENTER_NUMBER, MB_OK);
        Edit(IDC_CONCENTRATION)->setFocus();
        return;
    }
    // Only reached once the text parsed, so m_fDose never holds a half-read value.
    m_fDose = value;
    QDialog::accept();
}

} // namespace zorv
