#pragma once
// The modeless prompt "Insert cuvette with plasma and stirrer" of a channel:
// made on first use, hidden after each answer, shown again for the next start.
#include <QDialog>
#include <QPoint>
#include <QString>

namespace zorv {

// Receives the prompt's answer.
class IPromptOwner {
public:
    virtual ~IPromptOwner() = default;
    // nResult 1 for OK, 2 for Cancel.
    virtual bool OnPromptResult(int nChannel, int nResult) = 0;
};

class CInsertCuvetteDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 168 };

    CInsertCuvetteDlg(const QString& caption, int nChannel, int x, int y);

    // Stores the owner and shows the dialog in front of pParent.
    void Create(IPromptOwner* pOwner, QWidget* pParent);
    bool IsCreated() const { return m_bCreated; }

    // OK, Enter, or the instrument's button: the owner hears 1, then it hides.
    void OnOK();
    // Cancel, Escape, the close box: the owner hears 2, then it hides.
    void OnCancel();
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    QPoint m_ptPos;
    QString m_strCaption;
    int m_nChannel;
    IPromptOwner* m_pOwner = nullptr;

private:
    bool m_bCreated = false;
};

} // namespace zorv
