#pragma once
// "Add limits": a new norm-limit entry, its dose, bounds, show flags and
// norm-control time.
#include "records/settingsstore.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace zorv {

// The store keeps each dose and bound as "%f" text that it reads back
// without a sign: only a number of 0 or more that reads back so can be kept.
bool IsStorableNormValue(double v);

class CAddLimitsDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 172,
        IDC_DOSE = 1120,
        IDC_HI_LIGHT = 1107,
        IDC_LOW_LIGHT = 1108,
        IDC_HI_RADIUS = 1109,
        IDC_LOW_RADIUS = 1110,
        IDC_SHOW_LIGHT = 1102,
        IDC_SHOW_RADIUS = 1103,
        IDC_SHOW_LIGHT_MAX = 1122,
        IDC_SHOW_RADIUS_MAX = 1123,
        IDC_NORM_TIME = 1125,
        IDC_SHOW_NORM_VALUE = 1124,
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

private:
    QLineEdit* Edit(int nID) const;
    QCheckBox* Check(int nID) const;
};

} // namespace zorv
