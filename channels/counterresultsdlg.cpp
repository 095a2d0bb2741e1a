/*
 * A modal dialog that shows a concentration and an extinction in read-only fields. Save maps to
 * accept and Cancel to reject, so the caller decides by the dialog's result code. Both values are
 * formatted once, in the constructor, and kept in public strings.
 */
#include "channels/counterresultsdlg.h"

#include "channels/proceduretexts.h"
#include "res/texts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {

// The concentration is rounded to a whole number and the extinction to two decimals: 1234.6 shows
// as 1235 and 0.456 as 0.46.
CCounterResultsDlg::CCounterResultsDlg(QWidget* pParent, double dConcentration, double dExtinction, double dStdDev)
    : QDialog(pParent)
    , m_strConcentration(QString::asprintf("%.0f", dConcentration))
    , m_strExtinction(QString::asprintf("%.2f", dExtinction))
{
    (void)dStdDev;
    setObjectName(QString::number(IDD));
    setWindowTitle(LoadText(IDD));

    auto* form = new QFormLayout;
    auto addField = [this, form](int nID, int nLabel, const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(QString::number(nID));
        edit->setReadOnly(true);
        form->addRow(LoadText(nLabel), edit);
    };
    addField(IDC_CONCENTRATION, IDS_PROC_CONCENTRATION, m_strConcentration);
    addField(IDC_EXTINCTION, IDS_PROC_EXTINCTION, m_strExtinction);

    auto* save = MakeDialogButton(this, "IDOK", IDS_PROC_SAVE);
    // As the default button, Save is triggered by pressing Enter.
    save->setDefault(true);
    auto* cancel = MakeDialogButton(this, "IDCANCEL", IDS_PROC_CANCEL);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

} // namespace zorv
