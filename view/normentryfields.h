#pragma once
// The fields of one norm-limit entry that both norm dialogs show, under the
// same control ids: per curve its bounds with the interval and maximum
// switches, and the norm-control time with its switch.

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace zorv {

struct NormFieldIds {
    enum {
        IDC_HI_LIGHT = 1107,
        IDC_LOW_LIGHT = 1108,
        IDC_SHOW_LIGHT = 1102,
        IDC_SHOW_LIGHT_MAX = 1122,
        IDC_HI_RADIUS = 1109,
        IDC_LOW_RADIUS = 1110,
        IDC_SHOW_RADIUS = 1103,
        IDC_SHOW_RADIUS_MAX = 1123,
        IDC_NORM_TIME = 1125,
        IDC_SHOW_NORM_VALUE = 1124,
    };
};

// "Light transmission" or "Mean radius": Hi and Low with Show interval and
// Show max beside them.
QGroupBox* MakeNormCurveGroup(QWidget* pDialog, bool bLight);
// "Norm control time": seconds and show.
QGroupBox* MakeNormTimeGroup(QWidget* pDialog);
// The field of a control id among the dialog's descendants.
QLineEdit* NormEdit(const QWidget* pDialog, int nID);
QCheckBox* NormCheck(const QWidget* pDialog, int nID);

} // namespace zorv
