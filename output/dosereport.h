#pragma once
// The four-dose report's material apart from any window: the doses of the
// selected measurements, the lines of report.txt, the report's file names
// and where the lab's report template is found.
#include "records/settingsstore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace zorv {

class CListDataItem;

enum : int { REPORT_GRAPH_LIGHT = 0, REPORT_GRAPH_RADIUS = 1 };
inline constexpr int kReportDoses = 4;
inline constexpr const char* kReportTemplateName = "Report_template_macros.doc";

// The selected measurement records by dose (display indexes in selection
// order) and the graph kind of each dose: light transmission for a dose
// within 0.001 of 5, else mean radius. Other records and doses that are no
// finite number are left out; doses are the same only when equal.
struct ReportDoses {
    std::map<float, std::vector<int>> records;
    std::map<float, int> graph;
};
ReportDoses CollectReportDoses(const std::vector<int>& selectedRows,
                               const std::function<const CListDataItem*(int)>& record);

// One dose of the report: its graph kind, its records and the norm entry of
// its first record (show flags cleared when there is none).
struct ReportDose {
    float dose = 0;
    int nGraph = REPORT_GRAPH_RADIUS;
    std::vector<const CListDataItem*> records;
    NormLimit norm;
};

// The light transmission (per cent) and relative mean radius of a record at
// a point counted from its evaluation start, from the smoothed curves; false
// when the point lies past the curve.
using ReportValue = std::function<bool(const CListDataItem& record, int nPoint, double& dLight, double& dRadius)>;

// The lines of report.txt, each in the ANSI code page and ended by CR LF:
// the patient's name and the date (from every selected record), the graph
// kinds, the dose lines, then dose, norm and value of each dose.
std::vector<QByteArray> WriteReportText(const std::vector<const CListDataItem*>& selected,
                                        const std::vector<ReportDose>& doses, const ReportValue& value);

// The report's file as chosen: ".doc" is added to a name without it.
QString ReportDocumentPath(const QString& chosen);
// The pictures' folder of a report file: its path without ".doc", with "/".
QString ReportPictureFolder(const QString& documentPath);

// Where the template is looked for: beside the program, then the
// application's data folders.
QStringList ReportTemplateFolders();
// The template in the first of the folders that holds it, or empty.
QString FindReportTemplate(const QStringList& folders);

} // namespace zorv
