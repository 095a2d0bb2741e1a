#pragma once
// "Find": a text to look for in the records' names and comments, and how the
// records found are checked.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace zorv {

class CFindDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 152,
        IDC_TEXT = 1048,
        IDC_RECHECK = 1049,
        IDC_AMONG_CHECKED = 1050,
        IDC_ADD_TO_CHECKED = 1051,
        IDC_IGNORE_CASE = 1038,
    };
    // The modes, in the order of the radio buttons.
    enum Mode : int { MODE_RECHECK = 0, MODE_AMONG_CHECKED = 1, MODE_ADD_TO_CHECKED = 2 };

    explicit CFindDlg(QWidget* parent = nullptr);
    int DoModal();

    QLineEdit* TextEdit() const { return m_pText; }
    QRadioButton* ModeButton(int nMode) const { return m_pMode[nMode]; }
    QCheckBox* IgnoreCaseCheck() const { return m_pIgnoreCase; }

    int m_nMode = MODE_RECHECK;
    QString m_strText;
    int m_bIgnoreCase = 0;

public slots:
    void accept() override;

private:
    QLineEdit* m_pText = nullptr;
    QRadioButton* m_pMode[3] = {};
    QCheckBox* m_pIgnoreCase = nullptr;
};

} // namespace zorv
