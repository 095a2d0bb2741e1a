/*
 * A dialog that shows up to four doses of the selected measurements in columns, each with a radio
 * pair choosing the light transmission or mean radius graph. Each show the program asks for
 * recollects the doses under the records lock and ticks each column's default kind, and clicks
 * change the kind in m_doseGraph. Accepting needs exactly four doses: it draws one picture per
 * dose, composes the report.txt lines and asks for a new .doc name. It then writes the pictures
 * and the text into a folder of that name, copies the template to the .doc and names every failure
 * in one closing message.
 */
#include "output/dosereportdlg.h"

#include "dialogs/dialogbuttons.h"
#include "lib/filedialogs.h"
#include "lib/prompt.h"
#include "output/pngwriter.h"
#include "records/listdataitem.h"
#include "records/recordslock.h"
#include "res/texts.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QVBoxLayout>

#include <mutex>

namespace zorv {
namespace {

// The dialog and its messages exist in Russian only.
QString Text(int nId) { return LoadText(nId, true); }

// The answer is dropped, since every message here offers only OK.
void Show(const QString& text, unsigned type, int nId) { Prompt().Message(text, type, nId); }
void Show(int nId, unsigned type = MB_OK) { Show(Text(nId), type, nId); }

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

CDoseReportDlg::CDoseReportDlg(ReportSource source, QWidget* pParent)
    : QDialog(pParent)
    , m_templateFolders(ReportTemplateFolders())
    , m_source(std::move(source))
{
    setObjectName(QString::number(IDD));
    setWindowTitle(Text(IDD));

    auto* group = new QGroupBox(Text(IDS_GROUP), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(Text(IDS_DOSE_ROW), group), 0, 0);
    grid->addWidget(new QLabel(Text(IDS_KIND_ROW), group), 1, 0);
    grid->addWidget(new QLabel(Text(IDS_LIGHT_ROW), group), 2, 0);
    grid->addWidget(new QLabel(Text(IDS_RADIUS_ROW), group), 3, 0);
    for (int i = 0; i < kReportDoses; ++i) {
        m_pDose[i] = new QLabel(group);
        m_pDose[i]->setObjectName(QString::number(IDC_DOSE_FIRST + i));
        m_pDose[i]->setAlignment(Qt::AlignCenter);
        m_pDose[i]->setMinimumWidth(60);
        grid->addWidget(m_pDose[i], 0, i + 1);
        // The pair of a column is one choice; the rows are the two kinds.
        auto* pair = new QButtonGroup(group);
        for (int kind = 0; kind < 2; ++kind) {
            // Column i's light button has id IDC_LIGHT_FIRST + 2i and its radius button the next
            // id; column 1 radius is IDC_LIGHT_FIRST + 3, and m_pKind uses the same offset.
            const int nID = IDC_LIGHT_FIRST + 2 * i + kind;
            auto* radio = new QRadioButton(group);
            radio->setObjectName(QString::number(nID));
            pair->addButton(radio);
            connect(radio, &QRadioButton::clicked, this, [this, nID] { OnGraphKind(nID); });
            grid->addWidget(radio, 2 + kind, i + 1, Qt::AlignCenter);
            m_pKind[2 * i + kind] = radio;
        }
    }

    const OkCancelButtons buttons = MakeOkCancelButtons(this, Text(IDS_MAKE_REPORT), Text(IDS_PRINT_CANCEL));
    connect(buttons.pOk, &QPushButton::clicked, this, &CDoseReportDlg::accept);
    connect(buttons.pCancel, &QPushButton::clicked, this, &CDoseReportDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons.pRow);
}

void CDoseReportDlg::showEvent(QShowEvent* event)
{
    // Only shows the program asks for refill the columns; a window-system show, such as a restore,
    // keeps the user's choices.
    if (!event->spontaneous())
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDoseReportDlg::OnInitDialog()
{
    const GraphSource& g = m_source.graphs;
    // The record list stays locked while the selection is read and the doses are collected.
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    const ReportDoses doses = CollectReportDoses(g.selectedRows ? g.selectedRows() : std::vector<int>{}, g.record);
    m_doseRecords = doses.records;
    m_doseGraph = doses.graph;
    // Columns are cleared first so that doses from an earlier show do not stay behind.
    for (int c = 0; c < kReportDoses; ++c) {
        m_columnDose[c].reset();
        m_pDose[c]->clear();
    }
    int i = 0;
    // Doses arrive in ascending order; any dose past the fourth goes unshown.
    for (const auto& [dose, kind] : m_doseGraph) {
        if (i == kReportDoses)
            break;
        m_columnDose[i] = dose;
        m_pDose[i]->setText(QString::asprintf("%.2f", static_cast<double>(dose)));
        // The light radio is row 0 and the radius radio row 1 of a column.
        m_pKind[2 * i + (kind == REPORT_GRAPH_RADIUS ? 1 : 0)]->setChecked(true);
        ++i;
    }
}

void CDoseReportDlg::OnGraphKind(int nID)
{
    const int n = nID - IDC_LIGHT_FIRST;
    // An id outside the eight buttons is ignored; IDC_LIGHT_FIRST + 5 gives column 2 and, being
    // odd, the radius graph.
    if (n < 0 || n >= 2 * kReportDoses)
        return;
    m_pKind[n]->setChecked(true);
    SetDoseGraph(n / 2, n % 2 == 0 ? REPORT_GRAPH_LIGHT : REPORT_GRAPH_RADIUS);
}

void CDoseReportDlg::SetDoseGraph(int nColumn, int nKind)
{
    // The column's own dose, not its label: a dose of three decimals is no
    // key in the form it is shown.
    const std::optional<float>& dose = m_columnDose[nColumn];
    // A column without a dose has nothing to change.
    if (!dose)
        return;
    auto it = m_doseGraph.find(*dose);
    if (it != m_doseGraph.end())
        it->second = nKind;
}

std::vector<QImage> CDoseReportDlg::MakeDosePictures() const
{
    const GraphSource& g = m_source.graphs;
    // Without a selection no pictures are drawn, and the report folder gets no PNG files.
    const bool bSelection = g.selectedRows && !g.selectedRows().empty();
    std::vector<QImage> pictures;
    if (!bSelection)
        return pictures;
    const QRect box = ExportBox(kExportPictureSize, kExportPictureSize, 10, 10, 10, 10);
    // One square picture per dose in ascending dose order, later saved as 1.png, 2.png and so on;
    // a dose without a kind draws the radius graph.
    for (const auto& [dose, records] : m_doseRecords) {
        QImage image(kExportPictureSize, kExportPictureSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter dc(&image);
        dc.setFont(ExportFont(m_nFontSize, &image));
        const auto kind = m_doseGraph.find(dose);
        DrawExportGraph(dc, g, records, PrintRanges{}, box, m_nColorMode, ExportPenWidth(m_nThickness),
                        kind != m_doseGraph.end() ? kind->second : REPORT_GRAPH_RADIUS);
        // Painting ends before the image is copied into the list.
        dc.end();
        pictures.push_back(image);
    }
    return pictures;
}

std::vector<ReportDose> CDoseReportDlg::DoseEntries() const
{
    std::vector<ReportDose> doses;
    for (const auto& [dose, rows] : m_doseRecords) {
        ReportDose d;
        d.dose = dose;
        const auto kind = m_doseGraph.find(dose);
        d.nGraph = kind != m_doseGraph.end() ? kind->second : REPORT_GRAPH_RADIUS;
        // Rows whose record lookup gives null are left out of the dose.
        for (int i : rows)
            if (const CListDataItem* r = m_source.graphs.record ? m_source.graphs.record(i) : nullptr)
                d.records.push_back(r);
        // The norm comes from the dose's first record; without records or a norm source it keeps
        // its default.
        if (!d.records.empty() && m_source.norm)
            d.norm = m_source.norm(*d.records.front());
        doses.push_back(std::move(d));
    }
    return doses;
}

std::vector<QByteArray> CDoseReportDlg::ReportLines() const
{
    // The record pointers are good while the list is held, as every reader of it holds it.
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    std::vector<const CListDataItem*> selected;
    const GraphSource& g = m_source.graphs;
    for (int i : g.selectedRows ? g.selectedRows() : std::vector<int>{})
        if (const CListDataItem* r = g.record ? g.record(i) : nullptr)
            selected.push_back(r);
    // DoseEntries and WriteReportText read the records while the lock is still held.
    return WriteReportText(selected, DoseEntries(), m_source.value);
}

QString CDoseReportDlg::AskReportPath()
{
    FileDialogRequest request;
    request.filter = QStringLiteral("(*.doc)|*.doc|All files (*.*)|*.*||");
    request.defaultExt = QStringLiteral("doc");
    // An existing name is refused with a message, and the file dialog opens again in its folder;
    // cancelling or an empty name gives an empty path.
    for (;;) {
        QString chosen;
        if (!FileDialogs().GetSaveFileName(request, chosen) || chosen.isEmpty())
            return QString();
        const QString path = ReportDocumentPath(chosen);
        if (!QFileInfo::exists(path))
            return path;
        Show(IDS_FILE_EXISTS, MB_OK | MB_ICONEXCLAMATION);
        request.folder = QFileInfo(path).absolutePath();
    }
}

void CDoseReportDlg::accept()
{
    // Any count of doses but four closes the dialog as cancelled after the message.
    if (m_doseGraph.size() != static_cast<size_t>(kReportDoses)) {
        Show(IDS_NEED_FOUR_DOSES);
        reject();
        return;
    }
    // Fixed colour mode, pen thickness and font size, set before MakeDosePictures reads them.
    m_nColorMode = 0;
    m_nThickness = 30;
    m_nFontSize = 30;
    m_images = MakeDosePictures();
    // Pictures and lines are made before the file dialog opens, from the doses and kinds as they
    // stand now.
    const std::vector<QByteArray> lines = ReportLines();

    const QString path = AskReportPath();
    if (path.isEmpty())
        return; // the report dialog stays open
    const QString folder = ReportPictureFolder(path);
    // mkdir fails on a folder that is there already: its pictures are not mixed in.
    if (!QDir().mkdir(folder)) {
        Show(IDS_FOLDER_FAILED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    QStringList failures;
    auto failedWrite = [&](const QString& file) { failures << Text(IDS_WRITE_FAILED).arg(Native(file)); };
    // A failed file does not stop the others; each failure is gathered for the final message.
    for (size_t i = 0; i < m_images.size(); ++i) {
        const QString picture = folder + QString::number(i + 1) + QStringLiteral(".png");
        if (!SavePngFile(m_images[i], picture))
            failedWrite(picture);
    }

    const QString text = folder + QStringLiteral("report.txt");
    QSaveFile file(text);
    bool bWritten = file.open(QIODevice::WriteOnly);
    for (const QByteArray& line : lines)
        bWritten = bWritten && file.write(line) == line.size();
    if (!bWritten || !file.commit())
        failedWrite(text);

    const QString source = FindReportTemplate(m_templateFolders);
    if (source.isEmpty()) {
        QStringList folders;
        for (const QString& f : m_templateFolders)
            folders << Native(f);
        // The message names the template and every folder searched, one per line.
        failures << Text(IDS_TEMPLATE_MISSING).arg(QString::fromLatin1(kReportTemplateName), folders.join('\n'));
    } else if (!QFile::copy(source, path)) { // never replaces a file
        failures << Text(IDS_TEMPLATE_COPY_FAILED).arg(Native(path));
    }

    if (failures.isEmpty())
        Show(IDS_KEEP_MACROS, MB_OK | MB_ICONINFORMATION);
    else
        Show(Text(IDS_REPORT_INCOMPLETE) + QLatin1Char('\n') + failures.join('\n'), MB_OK | MB_ICONEXCLAMATION,
             IDS_REPORT_INCOMPLETE);
    // The dialog closes even when some files failed.
    QDialog::accept();
}

} // namespace zorv
