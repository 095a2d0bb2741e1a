/*
 * Builds the insert-cuvette prompt of one channel. The constructor lays out the text and the
 * OK/Cancel row without a parent. Create attaches the owner and parent window and shows the
 * prompt. Each way of answering reports 1 or 2 to the owner and then calls done(), which hides the
 * dialog, so the same object can be shown again.
 */
#include "channels/insertcuvettedlg.h"

#include "dialogs/dialogbuttons.h"
#include "res/texts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {
CInsertCuvetteDlg::CInsertCuvetteDlg(const QString& caption, int nChannel, int x, int y)
    : QDialog(nullptr), m_ptPos(x, y), m_strCaption(caption), m_nChannel(nChannel)
{
    setObjectName(QString::number(IDD));
    auto* text = new QLabel(LoadText(IDS_INSERT_CUVETTE), this);
    text->setWordWrap(true);
    const OkCancelButtons buttons = MakeOkCancelButtons(this, LoadText(IDS_OK));
    connect(buttons.pOk, &QPushButton::clicked, this, &CInsertCuvetteDlg::OnOK);
    connect(buttons.pCancel, &QPushButton::clicked, this, &CInsertCuvetteDlg::OnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(text, 1);
    layout->addLayout(buttons.pRow);
    // 152 x 60 dialog units of the 8-point dialog font.
    resize(228, 98);
}

void CInsertCuvetteDlg::Create(IPromptOwner* pOwner, QWidget* pParent)
{
    m_pOwner = pOwner;
    // Reparenting keeps Qt::Dialog in the flags, so the prompt stays its own top-level window in
    // front of pParent instead of becoming a child widget inside it.
    if (pParent && parentWidget() != pParent)
        setParent(pParent, windowFlags() | Qt::Dialog);
    setWindowTitle(m_strCaption);
    move(m_ptPos); // a hint only: some window systems place windows themselves
    m_bCreated = true;
    show();
}

void CInsertCuvetteDlg::OnOK()
{
    // The owner hears the answer before done() runs, while the dialog is still visible.
    if (m_pOwner)
        m_pOwner->OnPromptResult(m_nChannel, 1);
    QDialog::done(Accepted);
}

void CInsertCuvetteDlg::OnCancel()
{
    if (m_pOwner)
        m_pOwner->OnPromptResult(m_nChannel, 2);
    QDialog::done(Rejected);
}

} // namespace zorv
