#pragma once
#include "res/textids.h"
// The record-save dialog of a channel window: the name, comment and inducer
// (concentration, name, unit) of the recording just stopped. Its answer, Save,
// Continue or Cancel, goes back to the window, which does the work.
#include "session/channelhistories.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>

class QCloseEvent;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QPushButton;

namespace zorv {

class CListDataItem;

// The dialog's answers.
enum : int {
    SAVE_RESULT_NONE = 0,
    SAVE_RESULT_SAVE = 1,
    SAVE_RESULT_CANCEL = 2,
    SAVE_RESULT_CONTINUE = 1001,
};

// One answer, with the entries as they stood when Save was pressed.
struct RecordSaveAnswer {
    int nResult = SAVE_RESULT_NONE;
    QString strName;
    QString strComment;
    QString strConcentration;
    QString strInducer;
    QString strUnit;
    float fConcentration = 0;

    // The new record's name, comment and parameter block: all zero but the
    // concentration, and the inducer and unit when they are not empty.
    void FillRecord(CListDataItem& item) const;
    // Enters name, comment (an empty one too) and concentration, and inducer
    // and unit when not empty, each with the value 1.
    void EnterIntoHistories(IChannelHistories& histories, int nChannel) const;
};

// A record's fields as the record dialogs lay them out: the name and the
// comment with their labels, over the inducer group (concentration, name,
// unit). The caller puts both into its layout.
struct RecordFieldLayout {
    QGridLayout* pTop;
    QGroupBox* pInducer;
};
RecordFieldLayout LayOutRecordFields(QWidget* pDialog, QWidget* pName, QWidget* pComment, QWidget* pConcentration,
                                     QWidget* pInducer, QWidget* pUnit);

// A channel window's save dialog: modeless, shown at each Stop, one answer
// per showing, handed to the window from the event loop. Continue answers at
// once; Cancel, Escape and the close box too, unless the recording holds
// points: then the user is asked first whether to throw it away (No, the
// default, keeps the dialog as it was). The dialog itself never closes.
class CSaveAnswerDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaveAnswerDlg(QWidget* pOwner);

    // Hides the dialog; an answer not taken yet is dropped, and so is the
    // Yes to a discard question still up.
    void DestroyWindow();
    bool HasWindow() const { return m_bHasWindow; }
    // Continue (button 1001) can be withheld, greyed and refused: a recording
    // whose device was lost cannot go on. Withholding drops a Continue not
    // taken yet, and the dialog waits for another answer. Offered at first;
    // kept from one opening to the next.
    void EnableContinue(bool bEnable);

    // Tells whether Cancel would throw points away, asked at each Cancel;
    // unset, Cancel never asks.
    void SetDiscardCheck(std::function<bool()> fnHoldsPoints) { m_fnHoldsPoints = std::move(fnHoldsPoints); }

signals:
    // Delivered from the event loop after each answer, as a posted message
    // is; the window then takes it.
    void AnswerPosted();

public slots:
    void OnContinue();
    void OnCancel();
    // Escape.
    void reject() override;

protected:
    // The close box answers Cancel.
    void closeEvent(QCloseEvent* event) override;
    // Shows the dialog for a new answer.
    void ShowForAnswer();
    bool IsAnswered() const { return m_bAnswered; }
    void Post(int nResult);
    // The answer posted and not taken yet, once; SAVE_RESULT_NONE else.
    int TakeResult();

private:
    // The user's Yes to throwing the recording away, asked when it holds
    // points; false also when this showing ended while the question was up.
    bool ConfirmDiscard();

    bool m_bHasWindow = false;
    bool m_bAnswered = false; // since the showing
    bool m_bPending = false;  // answered, not taken
    bool m_bAsking = false;   // the discard question is up
    int m_nShowing = 0;       // counts showings and their ends
    int m_nResult = SAVE_RESULT_NONE;
    bool m_bContinueEnabled = true;
    std::function<bool()> m_fnHoldsPoints;
};

class CRecordSaveDlg : public CSaveAnswerDlg {
    Q_OBJECT
public:
    enum {
        IDD = 132,
        IDC_NAME = 1097,
        IDC_COMMENT = 1098,
        IDC_CONCENTRATION = 1100,
        IDC_INDUCER = 1101,
        IDC_UNIT = 1102,
        IDC_CANCEL = 1000,
        IDC_CONTINUE = 1001,
        IDC_SAVE = 1002,
    };
    static constexpr int kMaxText = 254;

    // The owner is the channel window. Without histories (no view) the
    // boxes stay empty.
    CRecordSaveDlg(QWidget* pOwner, int nChannel, IChannelHistories* pHistories = nullptr);

    // Fills the boxes afresh from the histories and the defaults, with the
    // caption as title, and shows the dialog. The window calls it at each
    // Stop: it destroys the dialog's window after every answer.
    bool Create();

    // Save can be offered or withheld (greyed, and refused): the window
    // withholds it until its check point is captured. Offered at first; kept
    // from one opening to the next.
    void EnableSave(bool bEnable);

    // The answer given since Create, once: every later call, and every call
    // before an answer, gives SAVE_RESULT_NONE. One opening gives one answer;
    // buttons pressed after it change nothing.
    RecordSaveAnswer TakeAnswer();

    // The entries of the last Save.
    const QString& GetName() const { return m_answer.strName; }
    const QString& GetComment() const { return m_answer.strComment; }
    const QString& GetInducer() const { return m_answer.strInducer; }
    const QString& GetUnit() const { return m_answer.strUnit; }
    float GetConcentration() const { return m_answer.fConcentration; }

    // "%d channel" with the channel number, set by the window.
    QString m_strCaption;

public slots:
    void OnSave();

private:
    void OnInitDialog();

    int m_nChannel;
    IChannelHistories* m_pHistories;
    RecordSaveAnswer m_answer;
    QPushButton* m_pSave;
    QComboBox* m_pName;
    QComboBox* m_pComment;
    QComboBox* m_pConcentration;
    QComboBox* m_pInducer;
    QComboBox* m_pUnit;
};

} // namespace zorv
