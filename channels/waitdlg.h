#pragma once
// The countdown dialog: a line of text over a bar that fills in a fixed number
// of seconds; it ends by itself when the time is up, or on Cancel. The
// notifying form is modeless and tells its owner how it ended; the modal form
// is run with exec() or open() and ends with IDOK or IDCANCEL.
#include <QBasicTimer>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zorv {

class CWaitDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 143, IDC_PROGRESS = 1005, IDC_TEXT = 1014, TICK_MS = 50 };
    enum { WAIT_ELAPSED = 1, WAIT_CANCELLED = 2 };

    // Modal form; the countdown starts when the dialog is shown.
    CWaitDlg(QWidget* pParent, const QString& text, const QString& caption, int nSeconds);
    // Notifying form; no window until Create.
    CWaitDlg(const QString& text, const QString& caption, int nSeconds, int nCode, int x, int y);
    ~CWaitDlg() override;

    // Shows the notifying form in front of its owner and starts a new
    // countdown from 0, also after an earlier one ended.
    void Create(QWidget* pOwner);
    // Takes the window away; the object stays for the next Create.
    void DestroyWindow();

    // One tick of the 50 ms timer. Elapsed time comes from the clock, so a
    // late tick ends the wait as soon as it comes.
    void OnTimer();
    // Cancel, Escape and the close box.
    void reject() override;

    bool IsNotifying() const { return m_bNotifying; }
    bool IsCounting() const { return m_bCounting; }
    int GetCode() const { return m_nCode; }
    int GetProgress() const;
    QString GetText() const { return m_strText; }

signals:
    // Notifying form only, posted, once per countdown: nResult is
    // WAIT_ELAPSED or WAIT_CANCELLED, nCode the code given at construction.
    void WaitDone(int nCode, int nResult);

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Build();
    void InitDialog();
    void End(int nResult);

    QString m_strText;
    QString m_strCaption;
    int m_nSeconds = 0;
    int m_nCode = 0;
    bool m_bNotifying = false;
    int m_x = 0;
    int m_y = 0;
    int64_t m_nStartMs = 0;
    bool m_bInitialised = false;
    bool m_bCounting = false;
    QBasicTimer m_timer;
    QPointer<QWidget> m_pOwner;
    QLabel* m_pText = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pCancel = nullptr;
};

} // namespace zorv
