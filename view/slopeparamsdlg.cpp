/*
 * Edits the view's slope half-interval and its show-slope flag in a modal dialog. The constructor
 * reads the view's stored slope settings into m_nHalfInterval. DoModal copies the members into the
 * line edit and the check box. OK runs accept, which first checks the text through
 * DoDataExchange(false); only a valid value closes the dialog and is written back into the view,
 * saved and used to redraw the curves. A refused value keeps the dialog open with its text
 * selected.
 */
#include "view/slopeparamsdlg.h"

#include "dialogs/modaldialog.h"
#include "lib/prompt.h"
#include "res/texts.h"
#include "view/zorvview.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zorv {
CSlopeParamsDlg::CSlopeParamsDlg(CZorvView* pView, QWidget* parent)
    : QDialog(parent), m_pView(pView)
{
    setWindowTitle(LoadText(IDS_SLOPE_TITLE));
    setObjectName(QStringLiteral("SlopeParamsDlg"));
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("1052"));
    m_pCheck = new QCheckBox(LoadText(IDS_SLOPE_SHOW), this);
    m_pCheck->setObjectName(QStringLiteral("1053"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LoadText(IDS_SLOPE_OK), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(LoadText(IDS_SLOPE_CANCEL), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSlopeParamsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSlopeParamsDlg::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(LoadText(IDS_SLOPE_HALF_INTERVAL), this), 0, 0);
    grid->addWidget(m_pEdit, 0, 1);
    grid->addWidget(m_pCheck, 1, 0, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 2);

    // Without a view the member keeps its default of 10, and accept later skips the hand-over.
    if (m_pView) {
        m_pView->LoadSlopeSettings();
        m_nHalfInterval = m_pView->m_nSlopeHalfInterval;
    }
    m_bShowSlope = 0;
}

bool CSlopeParamsDlg::DoDataExchange(bool bToFields)
{
    if (bToFields) {
        m_pEdit->setText(QString::number(m_nHalfInterval));
        m_pCheck->setChecked(m_bShowSlope != 0);
        return true;
    }
    bool ok = false;
    // toInt leaves ok false for an empty or non-numeric text, and trimming lets blanks around the
    // number through. Example: " 25 " gives 25, while "0" and "1001" fail the range of 1 to 1000.
    const int n = m_pEdit->text().trimmed().toInt(&ok);
    if (!ok || n < kMinHalfInterval || n > kMaxHalfInterval) {
        AfxMessageBox(LoadText(IDS_SLOPE_ENTER_INTEGER_RANGE)
                          .arg(QString::number(kMinHalfInterval), QString::number(kMaxHalfInterval)),
                      MB_OK | MB_ICONEXCLAMATION);
        // Focus and selection go back to the edit so that the next keystroke replaces the refused
        // text.
        m_pEdit->setFocus();
        m_pEdit->selectAll();
        return false;
    }
    m_nHalfInterval = n;
    m_bShowSlope = m_pCheck->isChecked() ? 1 : 0;
    return true;
}

int CSlopeParamsDlg::DoModal()
{
    DoDataExchange(true);
    return RunModal(*this);
}

void CSlopeParamsDlg::accept()
{
    if (!DoDataExchange(false))
        return;
    // Reached only with a checked value. The dialog closes first, then the half-interval is handed
    // over and saved, and the flag is set before UpdateCurves redraws with both.
    QDialog::accept();
    if (!m_pView)
        return;
    m_pView->m_nSlopeHalfInterval = m_nHalfInterval;
    m_pView->SaveSlopeSettings();
    m_pView->m_bShowSlope = m_bShowSlope;
    m_pView->UpdateCurves();
}

} // namespace zorv
