#pragma once
// The four-dose report (Russian only): the selected measurements at four
// doses of the inducer give one picture per dose, the text file report.txt
// that the lab's report template reads, and a copy of that template under
// the name the user chooses.
#include "dialogs/modaldialog.h"
#include "output/dosereport.h"
#include "output/graphicsexport.h"

#include <QDialog>
#include <QImage>

#include <map>
#include <optional>
#include <vector>

class QLabel;
class QRadioButton;
class QShowEvent;

namespace zorv {

// What the report takes from the view besides its graphs.
struct ReportSource {
    GraphSource graphs;
    // The norm entry of the record's dose; show flags cleared when there is none.
    std::function<NormLimit(const CListDataItem&)> norm;
    ReportValue value;
};

class CDoseReportDlg : public QDialog {
    Q_OBJECT
public:
    enum {
        IDD = 173,
        IDC_LIGHT_FIRST = 1136,  // + 2 x column
        IDC_RADIUS_FIRST = 1137, // + 2 x column
        IDC_DOSE_FIRST = 1144,   // + column
    };

    CDoseReportDlg(ReportSource source, QWidget* pParent = nullptr);

    int DoModal() { return RunModal(*this); }

    // The doses of the selection at this moment, shown in the four columns.
    void OnInitDialog();
    // Buttons 1136..1143: the column's graph kind.
    void OnGraphKind(int nID);
    // Makes the report (button "Генерация отчета").
    void accept() override;

    // One picture per dose, in ascending order.
    std::vector<QImage> MakeDosePictures() const;

    std::map<float, int> m_doseGraph;
    std::map<float, std::vector<int>> m_doseRecords;
    int m_nColorMode = 0;
    int m_nThickness = 0;
    int m_nFontSize = 0;
    std::vector<QImage> m_images;
    // Where the template is looked for, in order.
    QStringList m_templateFolders;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetDoseGraph(int nColumn, int nKind);
    // The report file asked for until the name is free; empty on Cancel.
    QString AskReportPath();
    std::vector<ReportDose> DoseEntries() const;
    std::vector<QByteArray> ReportLines() const;

    ReportSource m_source;
    std::optional<float> m_columnDose[kReportDoses]; // each column keeps its dose
    QLabel* m_pDose[kReportDoses];
    QRadioButton* m_pKind[2 * kReportDoses];
};

} // namespace zorv
