/*
 * A modeless save dialog whose entries (percentage and comment) are copied into members only when
 * Save or Next record is pressed; its answer is then posted for the window to take. The info line
 * and the default button follow from how many calibration records exist today, three making a
 * calibration. Each Create refills the controls from the members, so a reopened dialog shows the
 * last entries.
 */
#include "channels/willebrandsavedlg.h"

#include "channels/proceduretexts.h"
#include "channels/recordsavedlg.h"
#include "channels/willebrandrecord.h"
#include "lib/prompt.h"
#include "res/texts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {
namespace {

constexpr int kSetSize = 3; // calibration records of a day that make a calibration

} // namespace

CWillebrandSaveDlg::CWillebrandSaveDlg(QWidget* pOwner, int nToday)
    : CSaveAnswerDlg(pOwner), m_strInfo(InfoText(nToday)), m_nToday(nToday)
{
    setObjectName(QString::number(IDD));
    setModal(false);

    m_pPercentage = NewPercentageBox(this);
    m_pComment = new QLineEdit(this);
    m_pComment->setObjectName(QString::number(IDC_COMMENT));
    m_pComment->setMinimumWidth(260);
    m_pInfo = new QLabel(this);
    m_pInfo->setObjectName(QString::number(IDC_INFO));
    m_pInfo->setWordWrap(true);

    auto* pContinue = MakeDialogButton(this, IDC_CONTINUE, IDS_CONTINUE);
    m_pSave = MakeDialogButton(this, IDC_SAVE, IDS_SAVE);
    m_pNext = MakeDialogButton(this, IDC_NEXT_RECORD, IDS_NEXT_RECORD);
    auto* pCancel = MakeDialogButton(this, IDC_CANCEL, IDS_RECORD_CANCEL);
    (DefaultButton(nToday) == IDC_NEXT_RECORD ? m_pNext : m_pSave)->setDefault(true);
    connect(pContinue, &QPushButton::clicked, this, &CWillebrandSaveDlg::OnContinue);
    connect(m_pSave, &QPushButton::clicked, this, &CWillebrandSaveDlg::OnSave);
    connect(m_pNext, &QPushButton::clicked, this, &CWillebrandSaveDlg::OnNextRecord);
    connect(pCancel, &QPushButton::clicked, this, &CWillebrandSaveDlg::OnCancel);

    auto* grid = new QGridLayout;
    grid->addWidget(m_pPercentage, 0, 0);
    grid->addWidget(new QLabel(LoadText(IDS_PERCENTAGE_LABEL), this), 0, 1);
    grid->addWidget(new QLabel(LoadText(IDS_COMMENT_LABEL), this), 1, 0, 1, 2);
    grid->addWidget(m_pComment, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pContinue);
    buttons->addWidget(m_pSave);
    buttons->addWidget(m_pNext);
    buttons->addWidget(pCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_pInfo);
    layout->addLayout(buttons);
}

QString CWillebrandSaveDlg::InfoText(int nToday)
{
    // The record being saved counts too. nToday 1 gives 3 - 2 = 1 missing and IDS_ONE_MISSING;
    // nToday 0 gives 2, put in place of "%d"; nToday 2 or more gives an empty line.
    const int nMissing = kSetSize - (nToday + 1);
    if (nMissing <= 0)
        return QString();
    if (nMissing == 1)
        return LoadText(IDS_ONE_MISSING);
    return LoadText(IDS_SOME_MISSING).replace(QLatin1String("%d"), QString::number(nMissing));
}

int CWillebrandSaveDlg::DefaultButton(int nToday) { return nToday + 1 < kSetSize ? IDC_NEXT_RECORD : IDC_SAVE; }

bool CWillebrandSaveDlg::Create()
{
    setWindowTitle(m_strCaption);
    m_pComment->setText(m_strComment);
    m_pPercentage->setEditText(m_strPercentage);
    m_pInfo->setText(m_strInfo);
    ShowForAnswer();
    m_pPercentage->setFocus();
    return true;
}

void CWillebrandSaveDlg::EnableSave(bool bEnable)
{
    m_pSave->setEnabled(bEnable);
    m_pNext->setEnabled(bEnable);
}

int CWillebrandSaveDlg::TakeAnswer() { return TakeResult(); }

int CWillebrandSaveDlg::GetPercentage() const { return ParsePercentage(m_strPercentage); }

void CWillebrandSaveDlg::OnStore(int nResult)
{
    // Once an answer is posted since Create, or while Save is withheld, a press posts nothing
    // more.
    if (IsAnswered() || !m_pSave->isEnabled())
        return;
    m_strComment = m_pComment->text();
    // The members take the entries before the check, so the next Create shows what was typed even
    // when the percentage was refused.
    m_strPercentage = m_pPercentage->currentText();
    if (IsCalibrationPercentageText(m_strPercentage)) {
        Post(nResult);
        return;
    }
    // A refused percentage leaves the dialog open with nothing posted and focus back on the box.
    MessageBoxWithCaption(IDS_PERCENTAGE_RANGE, IDS_ERROR, MB_OK);
    m_pPercentage->setFocus();
}

void CWillebrandSaveDlg::OnSave() { OnStore(SAVE_RESULT_SAVE); }

void CWillebrandSaveDlg::OnNextRecord() { OnStore(SAVE_RESULT_NEXT_RECORD); }

} // namespace zorv
