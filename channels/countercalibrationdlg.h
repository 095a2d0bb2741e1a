#pragma once
// Calibration of the counter coefficient from pairs of values: what the
// instrument counted and what a reference method found. Modal; it stores the
// coefficient itself.
#include "dialogs/modaldialog.h"

#include <QDialog>

class QLineEdit;
class QShowEvent;

namespace zorv {

class CMeasurementEngine;
class CResultList;
class CSettingsStore;

class CCounterCalibrationDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 157,
        IDC_LIST = 1054,
        IDC_COUNTED = 1048,
        IDC_TRUE = 1056,
        IDC_ADD = 1057,
        IDC_COEF = 1058,
        IDC_CALCULATE = 1059,
        IDC_DEFAULT = 1055,
    };

    // The store and the engine are the program's own unless a test gives others.
    explicit CCounterCalibrationDlg(QWidget* pParent = nullptr, CSettingsStore* pStore = nullptr,
                                    CMeasurementEngine* pEngine = nullptr);

    int DoModal() { return RunModal(*this); }

    // When the window opens: the stored coefficient (the instrument's
    // default, written back, when none is stored) is shown.
    void OnInitDialog();
    // Appends the pair of the two edits and empties them; a zero (or a text
    // that is no number) is refused.
    void OnAdd();
    // The coefficient times the mean ratio true / counted of the rows,
    // truncated, is stored and shown and the rows are deleted; without rows,
    // or for a result outside 1 to 2147483647, nothing changes.
    void OnCalculate();
    // The instrument's default coefficient is stored and shown.
    void OnDefault();

    int m_nCoef = 0;
    int m_nChannel = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowCoef();

    CSettingsStore& m_store;
    CMeasurementEngine& m_engine;
    bool m_bInitDone = false;
    CResultList* m_pList;
    QLineEdit* m_pCounted;
    QLineEdit* m_pTrue;
    QLineEdit* m_pCoef;
};

} // namespace zorv
