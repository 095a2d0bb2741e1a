#pragma once
// The "Add comment" dialog of the counter and shape-factor results.
#include <QDialog>
#include <QString>

class QLineEdit;
class QShowEvent;

namespace zorv {

class CCommentDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 147, IDC_COMMENT = 1004 };

    explicit CCommentDlg(QWidget* pParent = nullptr);

    // Shown in the edit when the dialog opens; OK (or Enter) takes the edit's
    // text back, Escape leaves it as it was.
    QString m_strComment;

    void accept() override;

protected:
    // bSaveAndValidate: edit -> m_strComment, else m_strComment -> edit.
    virtual void DoDataExchange(bool bSaveAndValidate);
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_pEdit;
};

} // namespace zorv
