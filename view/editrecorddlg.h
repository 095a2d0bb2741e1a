#pragma once
// "Edit record": a record's name and comment, and for a measurement its
// inducer: concentration, name and unit.
#include <QDialog>
#include <QString>

class QLineEdit;

namespace zorv {

class CZorvView;

class CEditRecordDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 138,
        IDC_NAME = 1003,
        IDC_COMMENT = 1004,
        IDC_CONCENTRATION = 1100,
        IDC_INDUCER = 1102,
        IDC_UNIT = 1101,
    };

    // The concentration shows "%.2f" of the dose when one is given, else
    // nothing; inducer and unit start empty.
    CEditRecordDlg(CZorvView* pView, const QString& name, const QString& comment, const float* pDose,
                   QWidget* parent = nullptr);

    int DoModal();
    QLineEdit* Edit(int nID) const;

    QString m_strName;
    QString m_strComment;
    QString m_strConcentration;
    QString m_strInducer;
    QString m_strUnit;
    float m_fDose = 0; // the concentration, once OK took it
    CZorvView* m_pView;

public slots:
    // Ends with OK only when the concentration is a number (message 33021).
    void accept() override;
};

} // namespace zorv
