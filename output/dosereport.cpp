/*
 * Gathers the four-dose report's data without widgets: CollectReportDoses groups the selected
 * measurement rows by dose, WriteReportText turns per-dose entries into CR LF lines through the
 * private line builders, and the path helpers name the report file, its picture folder and the
 * template.
 */
#include "output/dosereport.h"

#include "lib/codepage.h"
#include "lib/numbertext.h"
#include "records/listdataitem.h"
#include "res/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>

namespace zorv {
namespace {

// One tolerance serves both the zero dose, shown as spontaneous, and the dose 5 that gets the
// light transmission graph.
constexpr double kDoseTolerance = 0.001;
// A norm time in seconds times this is the point asked of ReportValue: 30 s gives point 120.
constexpr int kReportPointsPerSecond = 4;

QByteArray Line(const QString& text) { return ToAnsi(text) + QByteArrayLiteral("\r\n"); }

// The text all records share, or the placeholder.
QString Common(const std::vector<const CListDataItem*>& records, const std::function<QString(const CListDataItem&)>& of,
               int nPlaceholder)
{
    // No record, or a null first one, gives the placeholder, as does any null or differing record:
    // names "A" and "B" give IDS_NO_NAME.
    if (records.empty() || !records.front())
        return LoadText(nPlaceholder);
    const QString first = of(*records.front());
    for (const CListDataItem* r : records)
        if (!r || of(*r) != first)
            return LoadText(nPlaceholder);
    return first;
}

QString DoseLine(const ReportDose& d)
{
    if (std::fabs(d.dose) <= kDoseTolerance)
        return LoadText(IDS_SPONTANEOUS);
    // Unit and inducer come from the first record, cut to 7 and 15 characters; a dose of 2.5
    // prints as "2.50" followed by them.
    const CListDataItem* r = d.records.empty() ? nullptr : d.records.front();
    const QString unit = r ? r->GetUnit().left(7) : QString();
    const QString inducer = r ? r->GetInducer().left(15) : QString();
    return FormatFixed(d.dose, 2) + QLatin1Char(' ') + unit + QLatin1Char(' ') + inducer;
}

QString NormLine(const ReportDose& d)
{
    const NormLimit& n = d.norm;
    // Radius norms print with one decimal and relative units, light norms without decimals and
    // with a per cent sign; a cleared show flag gives "-".
    if (d.nGraph == REPORT_GRAPH_RADIUS)
        return n.bShowMeanRds ? FormatFixed(n.lowMeanRds, 1) + QLatin1Char('-') + FormatFixed(n.hiMeanRds, 1)
                                    + QLatin1Char(' ') + LoadText(IDS_RELATIVE_UNITS)
                              : QStringLiteral("-");
    return n.bShowLightCnt
             ? FormatFixed(n.lowLightCnt, 0) + QLatin1Char('-') + FormatFixed(n.hiLightCnt, 0) + QStringLiteral(" %")
             : QStringLiteral("-");
}

// The value at the norm control time, for a dose of exactly one record.
QString ValueLine(const ReportDose& d, const ReportValue& value)
{
    double dLight = 0, dRadius = 0;
    // Any unmet condition, or a value call that returns false, gives "-".
    if (d.records.size() != 1 || !d.records.front() || !d.norm.bShowNormValue || !value ||
        !value(*d.records.front(), d.norm.secNormValueTime * kReportPointsPerSecond, dLight, dRadius))
        return QStringLiteral("-");
    if (d.nGraph == REPORT_GRAPH_RADIUS)
        return FormatFixed(dRadius, 1) + QLatin1Char(' ') + LoadText(IDS_RELATIVE_UNITS);
    return FormatFixed(dLight, 0) + QStringLiteral(" %");
}

} // namespace

ReportDoses CollectReportDoses(const std::vector<int>& selectedRows,
                               const std::function<const CListDataItem*(int)>& record)
{
    ReportDoses out;
    for (int i : selectedRows) {
        const CListDataItem* r = record ? record(i) : nullptr;
        if (!r || r->m_nType != RECORD_MEASUREMENT)
            continue;
        const float dose = r->GetDose();
        // A dose that is no number would break the order of the doses.
        if (!std::isfinite(dose))
            continue;
        // The float map orders doses ascending, and rows keep selection order within a dose;
        // 5.0004 gets the light graph, 4.9 the radius graph.
        out.records[dose].push_back(i);
        out.graph[dose] = std::fabs(dose - 5.0) < kDoseTolerance ? REPORT_GRAPH_LIGHT : REPORT_GRAPH_RADIUS;
    }
    return out;
}

std::vector<QByteArray> WriteReportText(const std::vector<const CListDataItem*>& selected,
                                        const std::vector<ReportDose>& doses, const ReportValue& value)
{
    std::vector<QByteArray> lines;
    // Line order: name, date, one kind line per dose, one dose line per dose, then dose, norm and
    // value per dose; four doses give 22 lines.
    lines.push_back(Line(Common(selected, [](const CListDataItem& r) { return r.m_strName; }, IDS_NO_NAME)));
    lines.push_back(Line(Common(selected, [](const CListDataItem& r) { return r.m_strDate.left(10); }, IDS_NO_DATE)));
    for (const ReportDose& d : doses)
        lines.push_back(Line(LoadText(d.nGraph == REPORT_GRAPH_RADIUS ? IDS_MEAN_RADIUS : IDS_LIGHT_TRANSMISSION)));
    for (const ReportDose& d : doses)
        lines.push_back(Line(DoseLine(d)));
    for (const ReportDose& d : doses) {
        lines.push_back(Line(DoseLine(d)));
        lines.push_back(Line(NormLine(d)));
        lines.push_back(Line(ValueLine(d, value)));
    }
    return lines;
}

QString ReportDocumentPath(const QString& chosen)
{
    static const QString kExtension = QStringLiteral(".doc");
    return chosen.endsWith(kExtension, Qt::CaseInsensitive) ? chosen : chosen + kExtension;
}

// Drops the last four characters, the ".doc" that ReportDocumentPath ensures: "a/b.doc" gives
// "a/b/".
QString ReportPictureFolder(const QString& documentPath) { return documentPath.chopped(4) + QLatin1Char('/'); }

QStringList ReportTemplateFolders()
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    folders += QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    return folders;
}

QString FindReportTemplate(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(kReportTemplateName));
        // The first folder holding a regular file of that name wins; without one the path is
        // empty.
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

} // namespace zorv
