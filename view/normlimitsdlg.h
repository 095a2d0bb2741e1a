#pragma once
// "Norm limits": the view's norm-limit entries one dose at a time, with a
// preview of the bands as the curve window draws them. Add, Del and the
// colour act on the view's list at once; only Save stores the list.
#include "view/normentryfields.h"
#include "plot/plotroutines.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zorv {

class CZorvView;
struct NormLimit;

class CNormLimitsDlg : public QDialog, public NormFieldIds {
    Q_OBJECT
public:
    enum {
        IDD = 170,
        IDC_SHOW_NORM_LIMITS = 1114,
        IDC_DOSE = 1105,
        IDC_ADD = 1118,
        IDC_DEL = 1119,
        IDC_NORM_COLOR = 1117,
        IDC_SAVE = 1106,
        IDC_PREVIEW = 1077,
        IDC_CLOSE = 1,
    };

    explicit CNormLimitsDlg(CZorvView* pView, QWidget* parent = nullptr);

    // Fills the dose list and shows its first entry.
    void OnInitDialog();
    void OnSelChangeDose();
    void OnAdd();
    void OnDel();
    void OnSave();
    void OnNormColor();
    int DoModal();

    // The entry whose "%.2f" dose is the selected item's text (the first of
    // those that print alike), or null.
    NormLimit* FindShownEntry() const;
    // The preview on a W by H area: both graph frames with their axes and the
    // bands of the shown entry.
    void DrawPreview(QPainter& dc, int W, int H) const;

    QComboBox* DoseList() const { return m_pDose; }
    QLineEdit* Edit(int nID) const;
    QCheckBox* Check(int nID) const;
    QWidget* Preview() const { return m_pPreview; }

    CZorvView* m_pView;
    COLORREF m_crBand = 0;
    float m_fDose = 0;

private:
    // After a change of the view's list or colour: the preview and the curve
    // window show it.
    void Changed();

    QComboBox* m_pDose = nullptr;
    QWidget* m_pPreview = nullptr;
};

} // namespace zorv
