#pragma once
// The von Willebrand factor of the record selected in the view's list: the
// calibration set it is read against, the test record's name, date, maximum
// slope and factor, and the calibration plot. Modeless, made once by the
// view; every showing computes anew, after the dialog is up, and its
// questions are modal to the dialog only, so the view stays usable. Ending
// without a result hides it, as Cancel does.
#include "view/willebrandresult.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

namespace zorv {

class CZorvDoc;

// What the dialog reads and asks of the view.
struct WillebrandResultHooks {
    // The records; read under the record-list lock.
    CZorvDoc* pDocument = nullptr;
    // The display index of the first selected row, -1 without one.
    std::function<int()> fnFirstSelected;
    std::function<WillebrandSlopeParams()> fnSlopeParams;
    // A command to the main frame: the calibration-curve recording, the
    // view's print preview.
    std::function<void(int nCommandId)> fnSendCommand;
    // The dialog goes: the view prints its records again.
    std::function<void()> fnResetPrintSource;
};

class CWillebrandResultDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 144,
        IDC_NAME = 1003,
        IDC_DATE = 1017,
        IDC_SLOPE = 1018,
        IDC_FACTOR = 1019,
        IDC_PLOT = 1020,
        IDC_PRINT = 1021,
        IDC_SLOPE_LABEL = 1095,
        IDC_FACTOR_LABEL = 1096,
    };

    explicit CWillebrandResultDlg(QWidget* pParent = nullptr);
    ~CWillebrandResultDlg() override;

    void Create(const WillebrandResultHooks& hooks);
    // Shows the dialog, which then computes; shown already, it computes again.
    void ShowAndCompute();

    static bool FitLine(const std::vector<CalibrationPoint>& points, double& b, double& a)
    {
        return zorv::FitLine(points, b, a);
    }
    // The plot of the last computation.
    void DrawCalibrationPlot(QPainter& dc, const QRect& rect) const;
    CalibrationPlotData PlotData() const;

    // The box the computation waits on, or null.
    QMessageBox* GetOpenBox() const;
    bool IsComputing() const;

    // The results of the last computation.
    double m_dTestSlope = 0;
    QString m_strName;
    QString m_strDate; // "%d.%d.%d"
    std::vector<CalibrationPoint> m_arrPoints;
    double m_dFactor = 0;
    double m_dFitSlope = 0;
    double m_dFitIntercept = 0;
    int m_nHalfInterval1 = 10;
    int m_nHalfInterval2 = 3;

public slots:
    // "Cancel" (IDOK), Escape and the close box.
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void QueueCompute();
    void Compute();
    // Computes with the set: points, test slope, line, factor, display.
    void ComputeWith(const CalibrationSet& set);
    // Ends without a result: the message, then the dialog goes.
    void Fail(int nTextId);
    void Ask(const QString& text, std::function<void()> onOk, std::function<void()> onCancel);
    void ShowResult(const QString& testDate);
    // The dialog goes; the view prints its records again.
    void End();
    void CloseBox();

    WillebrandResultHooks m_hooks;
    QPointer<QMessageBox> m_pBox;
    bool m_bComputeQueued = false;
    QLineEdit* m_pName;
    QLineEdit* m_pDate;
    QLineEdit* m_pSlope;
    QLineEdit* m_pFactor;
    QLabel* m_pFactorLabel;
    QWidget* m_pPlot;
    QPushButton* m_pPrint;
};

} // namespace zorv
