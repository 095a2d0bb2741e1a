#pragma once
// "Edit" of a von Willebrand calibration record: whether it is used for the
// calibration, its factor percentage and its comment.
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zorv {

class CWillebrandEditDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 164,
        IDC_USE_FOR_CALIBRATION = 1038,
        IDC_PERCENTAGE = 1082,
        IDC_COMMENT = 1004,
    };
    // The calibration takes records of 1 to 200 %.
    static constexpr int kMinPercentage = 1;
    static constexpr int kMaxPercentage = 200;

    // A negative percentage is a record not used for the calibration: the
    // box is cleared and the amount shown without its sign.
    CWillebrandEditDlg(QWidget* parent, int nPercentage, const QString& comment);

    int DoModal();
    // The decimal integer that the text begins with (leading blanks and a
    // sign allowed), 0 when it begins with no digit.
    static int PercentageOf(const QString& text);
    int GetPercentage() const { return PercentageOf(m_strPercentage); }

    QCheckBox* UseCheck() const { return m_pUse; }
    QComboBox* PercentageBox() const { return m_pPercentage; }
    QLineEdit* CommentEdit() const { return m_pComment; }

    int m_bUseForCalibration = 0;
    QString m_strPercentage;
    QString m_strComment;

public slots:
    // Ends with OK only for a percentage of 1 to 200 (message 32883), so that
    // no record drops silently out of the calibration.
    void accept() override;

private:
    QCheckBox* m_pUse = nullptr;
    QComboBox* m_pPercentage = nullptr;
    QLineEdit* m_pComment = nullptr;
};

} // namespace zorv
