#pragma once
// "Parameters of Slope Calculation": the half-interval of the slope window
// and whether the curve window draws the slope at the cursor.
#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace zorv {

class CZorvView;

class CSlopeParamsDlg : public QDialog {
    Q_OBJECT
public:
    // Seconds; 0 would make every slope not a number.
    static constexpr int kMinHalfInterval = 1;
    static constexpr int kMaxHalfInterval = 1000;

    // Built with the view: reads the view's slope settings.
    explicit CSlopeParamsDlg(CZorvView* pView, QWidget* parent = nullptr);

    // Fields from the members (true) or members from the fields (false); a
    // value out of range is refused with a message and the dialog stays.
    bool DoDataExchange(bool bToFields);
    // Shows the values last confirmed; OK hands them to the view.
    int DoModal();

    QLineEdit* HalfIntervalEdit() const { return m_pEdit; }
    QCheckBox* ShowSlopeCheck() const { return m_pCheck; }

    CZorvView* m_pView;
    int m_nHalfInterval = 10;
    int m_bShowSlope = 0;

public slots:
    void accept() override; // OnOK

private:
    QLineEdit* m_pEdit = nullptr;
    QCheckBox* m_pCheck = nullptr;
};

} // namespace zorv
