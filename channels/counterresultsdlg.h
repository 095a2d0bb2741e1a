#pragma once
// The counter's results: concentration and extinction, with Save and Cancel.
// The run makes it on the user-interface thread and waits for its answer.
#include <QDialog>
#include <QString>

namespace zorv {

class CCounterResultsDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 146, IDC_CONCENTRATION = 1024, IDC_EXTINCTION = 1025 };

    // The standard deviation is stored with the result but not shown.
    CCounterResultsDlg(QWidget* pParent, double dConcentration, double dExtinction, double dStdDev);

    QString m_strConcentration; // "%.0f"
    QString m_strExtinction;    // "%.2f"
};

} // namespace zorv
