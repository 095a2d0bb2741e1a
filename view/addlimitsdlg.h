#pragma once
// "Add limits": a new norm-limit entry, its dose, bounds, show flags and
// norm-control time.
#include "records/settingsstore.h"
#include "view/normentryfields.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace zorv {

// The store keeps each dose and bound as "%f" text that it reads back
// without a sign: only a number of 0 or more that reads back so can be kept.
bool IsStorableNormValue(double v);

class CAddLimitsDlg : public QDialog, public NormFieldIds {
    Q_OBJECT
public:
    enum {
        IDD = 172,
        IDC_DOSE = 1120,
    };

    explicit CAddLimitsDlg(QWidget* parent = nullptr);

    // Fields from the members (true), or members from the fields (false): a
    // field that is no number, or holds one the store cannot keep, is refused
    // with a message saying why and takes the focus.
    bool DoDataExchange(bool bToFields);
    int DoModal();
    // The entry made of the fields.
    NormLimit Entry() const;

    double m_dDose = 0;
    double hiLightCnt = 0, lowLightCnt = 0, hiMeanRds = 0, lowMeanRds = 0;
    int bShowLightCnt = 0, bShowMeanRds = 0, bShowLightCntMax = 0, bShowMeanRdsMax = 0;
    int secNormValueTime = 0;
    int bShowNormValue = 0;

public slots:
    void accept() override;
};

} // namespace zorv
