/*
 * Builds a modal dialog with a label, one line edit and a default OK button. Each show copies
 * m_strComment into the edit and focuses it. Only accept copies the edit back, so Escape or a
 * reject leaves m_strComment as it was.
 */
#include "channels/commentdlg.h"

#include "res/texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zorv {

CCommentDlg::CCommentDlg(QWidget* pParent)
    // Caption and frame, but no system menu: the comment is closed by OK or Escape.
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The dialog and its edit carry their ids as decimal object names, so they can be looked up by
    // id like the combo boxes of other dialogs.
    setObjectName(QString::number(IDD));
    setModal(true);

    auto* label = new QLabel(LoadText(IDD), this);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QString::number(IDC_COMMENT));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pEdit);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // 165 x 77 dialog units of the 8-point dialog font.
    resize(248, 125);
}

void CCommentDlg::DoDataExchange(bool bSaveAndValidate)
{
    if (bSaveAndValidate)
        m_strComment = m_pEdit->text();
    else
        m_pEdit->setText(m_strComment);
}

void CCommentDlg::showEvent(QShowEvent* event)
{
    // Refilling on every show lets a dialog that is opened again start from whatever m_strComment
    // holds now.
    DoDataExchange(false);
    m_pEdit->setFocus();
    QDialog::showEvent(event);
}

void CCommentDlg::accept()
{
    // The text is taken before QDialog::accept, so m_strComment is already up to date when the
    // accepted result comes back.
    DoDataExchange(true);
    QDialog::accept();
}

} // namespace zorv
