/*
 * Runs as a modeless dialog showing a test record's maximum slope, its von Willebrand factor and
 * the calibration plot. ShowAndCompute shows the dialog or raises it, and either way a computation
 * is queued through the event loop. Compute chooses the calibration set under the records lock and
 * decides the next step. Error and question boxes do not block: their answers continue through
 * callbacks, and m_pBox holds the one open box. ComputeWith reads the records again, fits the line
 * and fills the fields, and every failure or refusal ends in End, which hides the dialog.
 */
#include "view/willebrandresultdlg.h"

#include "channels/openbox.h"
#include "lib/clock.h"
#include "lib/prompt.h"
#include "records/recordslock.h"
#include "records/zorvdoc.h"
#include "res/commandids.h"
#include "res/texts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <mutex>

namespace zorv {
namespace {

// The plot area: the dialog's plot in its whole rectangle.
class CPlotArea : public QWidget {
public:
    // Holds a reference to the dialog, which is its parent and so outlives it.
    CPlotArea(const CWillebrandResultDlg& dlg, QWidget* parent) : QWidget(parent), m_dlg(dlg) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        // Paints from the dialog's stored results each time; ShowResult asks for a repaint through
        // update().
        m_dlg.DrawCalibrationPlot(dc, rect());
    }

private:
    const CWillebrandResultDlg& m_dlg;
};

QLineEdit* MakeEdit(int nID, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::number(nID));
    e->setReadOnly(true);
    e->setMinimumWidth(200);
    return e;
}

QString DayText(int nTextId, const RecordDay& d)
{
    // The loaded text is used as a printf format that takes day, month and year as ints, in that
    // order.
    return QString::asprintf(LoadText(nTextId).toUtf8().constData(), d.nDay, d.nMonth, d.nYear);
}

// The displayed records, by display index.
std::vector<const CListDataItem*> DisplayedRecords(CZorvDoc* pDoc)
{
    // Entries may be null, and both callers check each pointer while holding g_csRecords.
    std::vector<const CListDataItem*> out;
    const ListViewItems* pList = pDoc ? pDoc->GetRecords() : nullptr;
    if (!pList)
        return out;
    for (int i = 0; i < pList->GetCount(); ++i)
        out.push_back(pList->GetAt(i));
    return out;
}

} // namespace

CWillebrandResultDlg::CWillebrandResultDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QString::number(IDD));
    setModal(false);
    setWindowTitle(LoadText(IDS_CH_WILLEBRAND));

    m_pName = MakeEdit(IDC_NAME, this);
    m_pDate = MakeEdit(IDC_DATE, this);
    m_pSlope = MakeEdit(IDC_SLOPE, this);
    m_pFactor = MakeEdit(IDC_FACTOR, this);
    auto* pSlopeLabel = new QLabel(LoadText(IDS_RESULT_MAX_SLOPE), this);
    pSlopeLabel->setObjectName(QString::number(IDC_SLOPE_LABEL));
    m_pFactorLabel = new QLabel(LoadText(IDS_CH_WILLEBRAND), this);
    m_pFactorLabel->setObjectName(QString::number(IDC_FACTOR_LABEL));
    m_pFactorLabel->setFont(WillebrandFactorFont(font()));
    m_pPlot = new CPlotArea(*this, this);
    m_pPlot->setObjectName(QString::number(IDC_PLOT));
    m_pPlot->setMinimumSize(440, 330);
    m_pPrint = new QPushButton(LoadText(IDS_PRINT), this);
    m_pPrint->setObjectName(QString::number(IDC_PRINT));
    // Print does not take Enter; the Return button is the default.
    m_pPrint->setAutoDefault(false);
    auto* pReturn = new QPushButton(LoadText(IDS_PROC_CANCEL), this);
    pReturn->setObjectName(QStringLiteral("IDOK"));
    pReturn->setDefault(true);
    // Print only sends the print-preview command through the hook, and does nothing when the hook
    // is unset.
    connect(m_pPrint, &QPushButton::clicked, this, [this] {
        if (m_hooks.fnSendCommand)
            m_hooks.fnSendCommand(ID_FILE_PRINT_PREVIEW);
    });
    connect(pReturn, &QPushButton::clicked, this, &CWillebrandResultDlg::accept);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(LoadText(IDS_NAME), this), 0, 0);
    grid->addWidget(m_pName, 0, 1);
    grid->addWidget(new QLabel(LoadText(IDS_DATE), this), 1, 0);
    grid->addWidget(m_pDate, 1, 1);
    grid->addWidget(pSlopeLabel, 2, 0);
    grid->addWidget(m_pSlope, 2, 1);
    grid->addWidget(m_pFactorLabel, 3, 0);
    grid->addWidget(m_pFactor, 3, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pPrint);
    buttons->addWidget(pReturn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_pPlot, 1);
    layout->addLayout(buttons);
}

CWillebrandResultDlg::~CWillebrandResultDlg() = default;

QMessageBox* CWillebrandResultDlg::GetOpenBox() const { return m_pBox; }

// True while a computation is queued or a box waits for an answer.
bool CWillebrandResultDlg::IsComputing() const { return m_bComputeQueued || m_pBox; }

// Only stores the hooks. Without fnFirstSelected, Compute fails with IDS_NO_SELECTION.
void CWillebrandResultDlg::Create(const WillebrandResultHooks& hooks) { m_hooks = hooks; }

void CWillebrandResultDlg::ShowAndCompute()
{
    // showEvent does not fire again for a visible dialog, so the computation is queued here
    // instead.
    if (isVisible()) {
        raise();
        activateWindow();
        QueueCompute();
        return;
    }
    show();
}

void CWillebrandResultDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // After the dialog is up: its questions come in front of it.
    QueueCompute();
}

void CWillebrandResultDlg::QueueCompute()
{
    // One computation at a time; one waiting on a question goes on with it.
    if (m_bComputeQueued || m_pBox)
        return;
    m_bComputeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before Compute runs, so a request made during Compute can queue
            // again. A dialog hidden before this call runs computes nothing.
            m_bComputeQueued = false;
            if (isVisible())
                Compute();
        },
        Qt::QueuedConnection);
}

void CWillebrandResultDlg::Compute()
{
    // Refreshed on each computation when the hook exists; otherwise the earlier values stay.
    if (m_hooks.fnSlopeParams) {
        const WillebrandSlopeParams p = m_hooks.fnSlopeParams();
        m_nHalfInterval1 = p.nHalfInterval1;
        m_nHalfInterval2 = p.nHalfInterval2;
    }
    CalibrationSet set;
    RecordDay test;
    {
        // The recursive mutex is held only while the records are read and is released before any
        // box opens. ComputeWith locks again, so changes made while a question is open are seen.
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        const std::vector<const CListDataItem*> records = DisplayedRecords(m_hooks.pDocument);
        const int nTest = m_hooks.fnFirstSelected ? m_hooks.fnFirstSelected() : -1;
        // An index out of range and a null entry both count as no selection.
        if (nTest < 0 || nTest >= int(records.size()) || !records[size_t(nTest)]) {
            Fail(IDS_NO_SELECTION);
            return;
        }
        const CListDataItem& r = *records[size_t(nTest)];
        test = DayOf(r.m_timeRecord);
        set = ChooseCalibrationSet(records, test, r.m_nChannel);
    }
    // Today comes from the application's Clock and is compared by day only.
    switch (DecideWillebrandStep(set, test, DayOf(Clock().CurrentDateTime().date()))) {
    case WillebrandStep::NoSetToday: Fail(IDS_NOT_ENOUGH_TODAY); break;
    case WillebrandStep::NoSet: Fail(IDS_NOT_ENOUGH); break;
    case WillebrandStep::Compute: ComputeWith(set); break;
    case WillebrandStep::AskRecordToday:
        // OK starts a recording and closes the dialog, while Cancel computes with the older set.
        // set is captured by value because the callbacks run after Compute has returned.
        Ask(
            DayText(IDS_RECORD_TODAY, set.day),
            [this] {
                if (m_hooks.fnSendCommand)
                    m_hooks.fnSendCommand(ID_SAP_RECORDING);
                End();
            },
            [this, set] { ComputeWith(set); });
        break;
    case WillebrandStep::AskUseOther:
        // Here the roles are swapped: OK computes with the older set and Cancel closes.
        Ask(DayText(IDS_USE_OTHER_DAY, set.day), [this, set] { ComputeWith(set); }, [this] { End(); });
        break;
    }
}

void CWillebrandResultDlg::ComputeWith(const CalibrationSet& set)
{
    // Without the hook the defaults apply: 10 and 3 seconds, smoothing on, on the mean radius.
    const WillebrandSlopeParams p = m_hooks.fnSlopeParams ? m_hooks.fnSlopeParams() : WillebrandSlopeParams{};
    std::vector<CalibrationPoint> points;
    QString testDate;
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        const std::vector<const CListDataItem*> records = DisplayedRecords(m_hooks.pDocument);
        for (const CListDataItem* r : records) {
            double s = 0;
            // Records whose slope fails, such as those with an empty evaluation range, are left
            // out, so there can be fewer points than the set's nCount.
            if (r && IsInCalibrationSet(*r, set) && WillebrandSlope(*r, p, s))
                points.push_back({double(CalibrationPercentage(*r)), s});
        }
        // Records deleted while a question was open may leave too few.
        if (points.size() < 2) {
            Fail(IDS_NOT_ENOUGH);
            return;
        }
        // The selection may have changed while a question was open.
        const int nTest = m_hooks.fnFirstSelected ? m_hooks.fnFirstSelected() : -1;
        if (nTest < 0 || nTest >= int(records.size()) || !records[size_t(nTest)]) {
            Fail(IDS_SELECTION_GONE);
            return;
        }
        const CListDataItem& r = *records[size_t(nTest)];
        double s = 0;
        // A test record without a slope gives NaN, which WillebrandFactor passes on and the field
        // shows as a dash.
        m_dTestSlope = WillebrandSlope(r, p, s) ? s : std::nan("");
        m_strName = r.m_strName;
        // m_strDate is built as day.month.year, while the date field shows the record's own
        // m_strDate, passed on as testDate.
        m_strDate = QString::asprintf("%d.%d.%d", int(r.m_timeRecord.day), int(r.m_timeRecord.month),
                                      int(r.m_timeRecord.year));
        testDate = r.m_strDate;
    }
    m_arrPoints = std::move(points);
    // The fit runs outside the lock on the copied points. When it fails b is 0, so
    // WillebrandFactor returns NaN and the factor shows a dash.
    FitLine(m_arrPoints, m_dFitSlope, m_dFitIntercept);
    m_dFactor = WillebrandFactor(m_dTestSlope, m_dFitSlope, m_dFitIntercept);
    ShowResult(testDate);
}

void CWillebrandResultDlg::ShowResult(const QString& testDate)
{
    m_pSlope->setText(WillebrandValueText(m_dTestSlope, 3));
    m_pFactor->setText(WillebrandValueText(m_dFactor, 1));
    m_pName->setText(m_strName);
    m_pDate->setText(testDate);
    m_pPlot->update();
}

CalibrationPlotData CWillebrandResultDlg::PlotData() const
{
    return {m_arrPoints, m_dFitSlope, m_dFitIntercept, m_dTestSlope};
}

void CWillebrandResultDlg::DrawCalibrationPlot(QPainter& dc, const QRect& rect) const
{
    zorv::DrawCalibrationPlot(dc, rect, PlotData());
}

void CWillebrandResultDlg::Fail(int nTextId)
{
    CloseBox();
    // Any earlier box is closed first, so m_pBox names only this one. The callback clears m_pBox
    // before End, so End's CloseBox finds nothing left to close.
    m_pBox = OpenMessageBox(this, LoadText(nTextId), LoadText(IDS_ERROR), MB_OK | MB_ICONSTOP, [this](int) {
        m_pBox = nullptr;
        End();
    });
}

void CWillebrandResultDlg::Ask(const QString& text, std::function<void()> onOk, std::function<void()> onCancel)
{
    CloseBox();
    // The callbacks are moved into the closure. Only IDOK runs onOk; any other answer runs
    // onCancel.
    m_pBox = OpenMessageBox(this, text, LoadText(IDS_MESSAGE), MB_OKCANCEL | MB_ICONQUESTION,
                            [this, onOk = std::move(onOk), onCancel = std::move(onCancel)](int nAnswer) {
                                m_pBox = nullptr;
                                if (nAnswer == IDOK)
                                    onOk();
                                else
                                    onCancel();
                            });
}

void CWillebrandResultDlg::CloseBox()
{
    QMessageBox* box = m_pBox;
    m_pBox = nullptr;
    if (!box)
        return;
    // Its answer is not wanted any more.
    box->disconnect(this);
    // disconnect(this) cuts only the connections to this dialog; this call cuts every finished
    // connection whatever its receiver, so no answer callback runs.
    QObject::disconnect(box, &QDialog::finished, nullptr, nullptr);
    box->hide();
    // Deletion waits for the event loop rather than happening here.
    box->deleteLater();
}

void CWillebrandResultDlg::End()
{
    // Every path that finishes ends here: the open box goes, the print source is reset through the
    // hook, and the dialog hides, so the next ShowAndCompute goes through showEvent again.
    CloseBox();
    if (m_hooks.fnResetPrintSource)
        m_hooks.fnResetPrintSource();
    hide();
}

// OK and Escape both go through End, which hides the dialog instead of closing it with a result
// code.
void CWillebrandResultDlg::accept() { End(); }

void CWillebrandResultDlg::reject() { End(); }

} // namespace zorv
