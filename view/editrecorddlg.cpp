#include "view/editrecorddlg.h"

#include "channels/dialogbuttons.h"
#include "lib/numbertext.h"
#include "lib/prompt.h"
#include "res/texts.h"
#include "view/modaldialog.h"
#include "view/zorvview.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {
namespace {

enum : int {
    IDS_EDIT_RECORD_TITLE = 22217,
    IDS_LABEL_NAME = 21600,
    IDS_LABEL_COMMENT = 21601,
    IDS_GROUP_INDUCER = 21602,
    IDS_LABEL_CONCENTRATION = 21603,
    IDS_LABEL_INDUCER_NAME = 21604,
    IDS_LABEL_UNIT = 21605,
    IDS_SAVE = 21607,
    IDS_ENTER_NUMBER = 33021,
};

} // namespace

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
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(LoadText(IDS_LABEL_NAME), this), 0, 0);
    top->addWidget(edit(IDC_NAME, m_strName), 0, 1);
    top->addWidget(new QLabel(LoadText(IDS_LABEL_COMMENT), this), 1, 0);
    top->addWidget(edit(IDC_COMMENT, m_strComment), 1, 1);
    top->setColumnMinimumWidth(1, 260);

    auto* group = new QGroupBox(LoadText(IDS_GROUP_INDUCER), this);
    auto* inducer = new QGridLayout(group);
    inducer->addWidget(new QLabel(LoadText(IDS_LABEL_CONCENTRATION), group), 0, 0);
    inducer->addWidget(new QLabel(LoadText(IDS_LABEL_INDUCER_NAME), group), 0, 1);
    inducer->addWidget(new QLabel(LoadText(IDS_LABEL_UNIT), group), 0, 2);
    inducer->addWidget(edit(IDC_CONCENTRATION, m_strConcentration), 1, 0);
    inducer->addWidget(edit(IDC_INDUCER, m_strInducer), 1, 1);
    inducer->addWidget(edit(IDC_UNIT, m_strUnit), 1, 2);

    const OkCancelButtons buttons = MakeOkCancelButtons(this, LoadText(IDS_SAVE));
    connect(buttons.pOk, &QPushButton::clicked, this, &CEditRecordDlg::accept);
    connect(buttons.pCancel, &QPushButton::clicked, this, &CEditRecordDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addLayout(buttons.pRow);
}

QLineEdit* CEditRecordDlg::Edit(int nID) const { return findChild<QLineEdit*>(QString::number(nID)); }

int CEditRecordDlg::DoModal()
{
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
    if (!CZorvView::ParseNumber(m_strConcentration, &value)) {
        AfxMessageBox(IDS_ENTER_NUMBER, MB_OK);
        Edit(IDC_CONCENTRATION)->setFocus();
        return;
    }
    m_fDose = value;
    QDialog::accept();
}

} // namespace zorv
