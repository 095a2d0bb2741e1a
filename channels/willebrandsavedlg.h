#pragma once
// The save dialog of the von Willebrand calibration window: the percentage of
// von Willebrand factor of the calibration sample and a comment, with a line
// on how many calibration records of today are still missing. Its answer,
// Save, Next record, Continue or Cancel, goes back to the window.
#include "channels/recordsavedlg.h"

#include <QString>

class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zorv {

class CWillebrandSaveDlg : public CSaveAnswerDlg {
    Q_OBJECT
public:
    enum {
        IDD = 162,
        IDC_CANCEL = 1000,
        IDC_CONTINUE = 1001,
        IDC_SAVE = 1002,
        IDC_COMMENT = 1004,
        IDC_PERCENTAGE = 1082,
        IDC_NEXT_RECORD = 1083,
        IDC_INFO = 1084,
    };
    // The answers: SAVE_RESULT_SAVE, SAVE_RESULT_CANCEL, SAVE_RESULT_CONTINUE
    // of the record-save dialog, and this one.
    enum { SAVE_RESULT_NEXT_RECORD = 1083 };

    // nToday: the calibration records of today so far.
    CWillebrandSaveDlg(QWidget* pOwner, int nToday);

    // The line on the records still missing for a calibration of today
    // (with this one); empty when there will be enough.
    static QString InfoText(int nToday);
    // The default button: Next record while records are missing, else Save.
    static int DefaultButton(int nToday);

    // Shows the dialog with the entries of its last Save; the window calls
    // it at each Stop and destroys the dialog's window after every answer.
    bool Create();
    // Save and Next record can be withheld (greyed, and refused) until the
    // recording's check point is captured.
    void EnableSave(bool bEnable);

    // The answer since Create, once; SAVE_RESULT_NONE before and after.
    int TakeAnswer();
    // The entries of the last Save or Next record.
    int GetPercentage() const;
    const QString& GetPercentageText() const { return m_strPercentage; }
    const QString& GetComment() const { return m_strComment; }

    QString m_strComment;
    QString m_strPercentage;
    QString m_strInfo;
    int m_nToday;
    // "%d channel" with the channel number, set by the window.
    QString m_strCaption;

public slots:
    void OnSave();
    void OnNextRecord();

private:
    // Save or Next record: taken only with a percentage of 1 to 200.
    void OnStore(int nResult);

    QComboBox* m_pPercentage;
    QLineEdit* m_pComment;
    QLabel* m_pInfo;
    QPushButton* m_pSave;
    QPushButton* m_pNext;
};

} // namespace zorv
