/*
 * Runs the main view. The constructor wires the document, the instrument session, the timers and
 * the water-calibration dialogs, and only once the frame is set does the view add its status-bar
 * panes and hand over its command handlers. Display switches clear m_curveCache and bump
 * m_nCurveGeneration together, then redraw the curve window. The same pair is cleared and bumped
 * whenever the rows come to stand for other records, and colours are then given again. Record data
 * is read only under g_csRecords. The view also lays out and drags the splitter bar between list
 * and curve window, and opens dropped local files one after another.
 */
#include "view/zorvview.h"

#include "channels/channelwindow.h"
#include "channels/indicatorstatic.h"
#include "channels/shapedatadlg.h"
#include "instrument/measurementengine.h"
#include "lib/prompt.h"
#include "records/listviewitems.h"
#include "records/recordslock.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "view/signalwnd.h"
#include "view/slopeparamsdlg.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QThread>
#include <QTimerEvent>
#include <QUrl>

#include <mutex>

namespace zorv {
namespace {

// The bounds SetListShare clamps the list's width share to, so neither pane can vanish; dragging
// to x=10 of a 1000-pixel view gives 0.01, held at 0.05.
constexpr double kMinListShare = 0.05;
constexpr double kMaxListShare = 0.95;

} // namespace

// The view makes its own session only when none is passed, and m_pSession then points at it. This
// works because m_engine and m_pOwnSession are declared before m_pSession.
CZorvView::CZorvView(CZorvDoc* pDoc, QWidget* parent, CMeasurementEngine* pEngine, CInstrumentSession* pSession)
    : QWidget(parent), m_pDocument(pDoc), m_engine(pEngine ? *pEngine : g_engine),
      m_pOwnSession(pSession ? nullptr : std::make_unique<CInstrumentSession>(g_occupancy, m_engine, g_settings)),
      m_pSession(pSession ? pSession : m_pOwnSession.get())
{
    setObjectName(QStringLiteral("CZorvView"));
    m_pModel = new CRecordListModel(pDoc, this);
    m_list = new CRecordListCtrl(m_pModel, this);
    m_wndSignal = new CSignalWnd(this, this);
    setFocusProxy(m_list);
    setMouseTracking(true);
    setAcceptDrops(true);
    // Every selection change goes through OnItemChanged, which gives colours, updates the kept
    // curves' selection and repaints.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnItemChanged(); });

    g_settings.LoadNormLimits(m_arrNormLimits, m_bShowNormLimits, m_crNormLimits);
    m_dlgSlope = new CSlopeParamsDlg(this, this); // reads the slope settings
    // The print settings are the instrument's, as the slope settings are.
    AddInstrumentSettingsReload([this] { m_dlgPrint.ReloadSettings(); });

    // The document then reaches the view through IZorvDocView, for example SetRecordCount from
    // worker threads.
    if (m_pDocument)
        m_pDocument->SetView(this);
    ConnectSession();
    // No frame is set yet, so SetMenuCheck finds no menu item; only the state and the curve
    // invalidation take effect here.
    OnCalibrated();
    // The timers drive the session's supervision until the end.
    m_timer1.start(1000, this);
    m_timer2.start(50, this);
    m_waterDialogs.SetParentWindow(this);
    m_pSession->GetWaterCalibration().SetDialogs(&m_waterDialogs);
    m_counterDelay.setSingleShot(true);
    m_counterDelay.setInterval(1000);
    connect(&m_counterDelay, &QTimer::timeout, this, &CZorvView::OnCounterDelayElapsed);
    // m_bShow100 starts at 0, so this toggle leaves a new view with 100% shown.
    OnShow100();
}

CZorvView::~CZorvView()
{
    // The document is unhooked only if it still points at this view, so a later view stays
    // connected.
    if (m_pDocument && m_pDocument->GetView() == this)
        m_pDocument->SetView(nullptr);
    // The session stays: dialogs still up go and free their channels.
    m_pSession->GetWaterCalibration().SetDialogs(nullptr);
    // A QPointer's data() is null once its object is gone, and deleting null does nothing.
    delete m_pShapeDlg.data();
    // The status bar may have gone first and taken them along.
    delete m_pDeviceText.data();
    for (int ch = 0; ch < 4; ++ch) {
        delete m_pTemperature[ch].data();
        delete m_pStirring[ch].data();
        delete m_pChannelLabel[ch].data();
    }
}

// Each non-null frame runs OnInitialUpdate; a null frame only clears the pointer.
void CZorvView::SetFrame(IViewFrame* pFrame)
{
    m_pFrame = pFrame;
    if (m_pFrame)
        OnInitialUpdate();
}

void CZorvView::OnInitialUpdate()
{
    // The panes are made only once. If the device pane failed, a later SetFrame tries again.
    if (!m_pDeviceText)
        CreateStatusPanes();
    RegisterCommands();
    // This syncs the menus with the current state, since the constructor's checks ran without a
    // frame.
    SetMenuCheck(ID_CALIBRATED, !m_bUncalibrated);
    SetMenuCheck(ID_UNCALIBRATED, m_bUncalibrated);
    SetMenuCheck(ID_SHOW_100, m_bShow100);
}

void CZorvView::CreateStatusPanes()
{
    // Without a status bar no panes are made, and the pane getters stay null.
    IStatusPanes* bar = m_pFrame->GetStatusPanes();
    if (!bar)
        return;
    // Pane 0 belongs to the frame; the view's panes are inserted from index 1 on.
    bar->SetMinHeight(23);
    bar->SetPaneWidth(0, 100);
    int nPos = 1;
    // One pane after the other; a failure ends the sequence.
    auto addPane = [&]<typename Label>(QPointer<Label>& pane, unsigned nID, const QString& text, int cx,
                                       Label* label) {
        label->setText(text);
        label->setObjectName(QString::number(nID));
        if (!bar->AddIndicator(nID, nPos)) {
            delete label;
            AfxMessageBox(LoadText(IDS_PANE_FAILED), MB_OK | MB_ICONSTOP);
            return false;
        }
        const int nIndex = bar->CommandToIndex(nID);
        if (nIndex < 0) {
            delete label;
            return false;
        }
        bar->SetPaneWidth(nIndex, cx);
        bar->AddControl(label, nID, false);
        pane = label;
        ++nPos;
        return true;
    };
    if (!addPane(m_pDeviceText, ID_DEVICE_TEXT, QString(), 150, new QLabel))
        return;
    for (int ch = 0; ch < 4; ++ch) {
        // Channel 1 gets ChannelCaption(0) in a 70-pixel pane, the others "2:" to "4:" in 10-pixel
        // panes.
        const QString caption = ch == 0 ? ChannelCaption(0) : QString::asprintf("%i:", ch + 1);
        // Per channel the order is label, temperature, stirring. The first failure stops the loop,
        // and later panes stay null.
        if (!addPane(m_pChannelLabel[ch], ID_CHANNEL_LABEL + ch, caption, ch == 0 ? 70 : 10, new QLabel) ||
            !addPane(m_pTemperature[ch], ID_TEMPERATURE + ch, QString(), 25,
                     new CIndicatorStatic(ch, CIndicatorStatic::KIND_TEMPERATURE, nullptr, &m_engine)) ||
            !addPane(m_pStirring[ch], ID_STIRRING + ch, QString(), 35,
                     new CIndicatorStatic(ch, CIndicatorStatic::KIND_STIRRING, nullptr, &m_engine)))
            return;
    }
}

void CZorvView::RegisterCommands()
{
    // The frame may keep a handler longer than the view lives.
    const QPointer<CZorvView> self(this);
    // Capturing by reference is fine here: command and check run only within this call, and the
    // stored handlers capture by value.
    auto command = [&](int nId, void (CZorvView::*fn)()) {
        m_pFrame->SetCommandHandler(nId, [self, fn] {
            if (self)
                (self.data()->*fn)();
        });
    };
    // Each time the menu asks, the action is made checkable and its check is set from the current
    // view.
    auto check = [&](int nId, std::function<bool(const CZorvView&)> state) {
        m_pFrame->SetUpdateHandler(nId, [self, state](QAction* a) {
            if (!self)
                return;
            a->setCheckable(true);
            a->setChecked(state(*self));
        });
    };
    command(ID_CALIBRATED, &CZorvView::OnCalibrated);
    command(ID_UNCALIBRATED, &CZorvView::OnUncalibrated);
    command(ID_SHOW_100, &CZorvView::OnShow100);
    command(ID_WATCH_TAIL, &CZorvView::OnWatchTail);
    command(ID_FILTER_OFF, &CZorvView::OnFilterOff);
    command(ID_WF_ON_LIGHT, &CZorvView::OnWillebrandOnLight);
    command(ID_SLOPE, &CZorvView::OnSlope);
    RegisterRecordCommands();
    check(ID_CALIBRATED, [](const CZorvView& v) { return !v.m_bUncalibrated; });
    check(ID_UNCALIBRATED, [](const CZorvView& v) { return v.m_bUncalibrated != 0; });
    check(ID_SHOW_100, [](const CZorvView& v) { return v.m_bShow100 != 0; });
    check(ID_FILTER_OFF, [](const CZorvView& v) { return !v.m_bSmoothing; });
    // The check stands for the factor on light, which is the opposite of m_bWillebrandOnRadius.
    check(ID_WF_ON_LIGHT, [](const CZorvView& v) { return !v.m_bWillebrandOnRadius; });
    RegisterChannelCommands();
    RegisterOutputCommands();
}

void CZorvView::SetMenuCheck(int nCommandId, bool bChecked)
{
    QAction* a = m_pFrame ? m_pFrame->FindMenuItem(nCommandId) : nullptr;
    if (!a)
        return;
    a->setCheckable(true);
    a->setChecked(bChecked);
}

// Calibrated and Uncalibrated exclude each other, so both checks are set on each switch.
void CZorvView::OnCalibrated()
{
    m_bUncalibrated = 0;
    SetMenuCheck(ID_CALIBRATED, true);
    SetMenuCheck(ID_UNCALIBRATED, false);
    InvalidateCurves();
}

void CZorvView::OnUncalibrated()
{
    m_bUncalibrated = 1;
    SetMenuCheck(ID_CALIBRATED, false);
    SetMenuCheck(ID_UNCALIBRATED, true);
    InvalidateCurves();
}

void CZorvView::OnShow100()
{
    m_bShow100 = m_bShow100 ? 0 : 1;
    SetMenuCheck(ID_SHOW_100, m_bShow100);
    InvalidateCurves();
}

void CZorvView::OnWatchTail()
{
    m_bWholeRecord = m_bWholeRecord ? 0 : 1;
    InvalidateCurves();
}

void CZorvView::OnFilterOff()
{
    m_bSmoothing = m_bSmoothing ? 0 : 1;
    SetMenuCheck(ID_FILTER_OFF, !m_bSmoothing);
    InvalidateCurves();
}

void CZorvView::OnWillebrandOnLight()
{
    m_bWillebrandOnRadius = m_bWillebrandOnRadius ? 0 : 1;
    SetMenuCheck(ID_WF_ON_LIGHT, !m_bWillebrandOnRadius);
}

void CZorvView::OnSlope() { m_dlgSlope->DoModal(); }

void CZorvView::LoadSlopeSettings() { CSlopeSettings::Load(g_settings); }

void CZorvView::SaveSlopeSettings() { CSlopeSettings::Save(g_settings); }

// Clears the cache and bumps the count before the repaint, so a new drawing computes afresh;
// GetCurveGeneration exposes the count.
void CZorvView::InvalidateCurves()
{
    m_curveCache.Clear();
    ++m_nCurveGeneration;
    UpdateCurves();
}

void CZorvView::UpdateCurves()
{
    if (m_wndSignal)
        m_wndSignal->update();
}

// The lock stays held through the cache call so that the record r points to cannot change
// meanwhile. The method returns false with no document, an index with no record, or a null res.
bool CZorvView::CalcCurveParameters(int nIndex, int pps, bool bWholeRecord, bool bNormalise, bool bSmoothing,
                                    int nHalfInterval, CurveParams* res)
{
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    ListViewItems* pList = m_pDocument ? m_pDocument->GetRecords() : nullptr;
    const CListDataItem* r = pList ? pList->GetAt(nIndex) : nullptr;
    if (!r || !res)
        return false;
    return m_curveCache.CalcCurveParameters(nIndex, *r, pps, bWholeRecord, bNormalise, bSmoothing, nHalfInterval,
                                            res);
}

void CZorvView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer1.timerId()) {
        // Qt holds a timer back while its own event is being handled: the
        // second's work runs from the event loop, so that the ticks due while
        // its Open dialog or a message is up run normally.
        QMetaObject::invokeMethod(this, [this] { OnTimer(1); }, Qt::QueuedConnection);
    } else if (event->timerId() == m_timer2.timerId()) {
        // The 50 ms timer's work runs directly within its event.
        OnTimer(2);
    } else {
        QWidget::timerEvent(event);
    }
}

void CZorvView::OnItemChanged()
{
    // The selected rows are read before the lock is taken; colours and the cache's selection are
    // then updated under it.
    const std::vector<int> rows = m_list->SelectedRows();
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        ListViewItems* pList = m_pDocument ? m_pDocument->GetRecords() : nullptr;
        m_colorSlots.Update(rows, [pList](int row) { return pList ? pList->GetAt(row) : nullptr; });
        m_curveCache.SetSelection(rows);
    }
    if (m_pDocument)
        m_pDocument->m_bCurvesShown = 1;
    // The cursor is switched off because its values belonged to the old selection.
    m_wndSignal->SetCursorMode(0);
    m_wndSignal->update();
    m_list->viewport()->update();
}

void CZorvView::ReassignColors()
{
    const std::vector<int> rows = m_list->SelectedRows();
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    ListViewItems* pList = m_pDocument ? m_pDocument->GetRecords() : nullptr;
    // All colours are freed before the selection is coloured, so colours follow the current rows
    // rather than earlier ones.
    m_colorSlots.Clear(pList);
    m_colorSlots.Update(rows, [pList](int row) { return pList ? pList->GetAt(row) : nullptr; });
}

void CZorvView::SetRecordCount(int nCount)
{
    // The counter and shape workers set it too: the list is changed on the
    // user-interface thread only, and the worker does not wait for it.
    if (QThread::currentThread() != thread()) {
        // The QPointer drops the queued call if the view is deleted before it runs.
        const QPointer<CZorvView> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, nCount] {
                if (self)
                    self->SetRecordCount(nCount);
            },
            Qt::QueuedConnection);
        return;
    }
    // Per the header, only fewer rows make this true; growth keeps the cache, the colours and the
    // selection.
    if (m_pModel->SetRowCount(nCount)) {
        // Rows went or the list was emptied: what the rows stood for is gone.
        m_curveCache.Clear();
        ++m_nCurveGeneration;
        ReassignColors();
    }
    UpdateCurves();
}

void CZorvView::ShowCurrentRecord(int nRow)
{
    m_list->setFocus();
    // Another file's records: every row, colour and kept curve anew.
    m_pModel->Reload();
    m_curveCache.Clear();
    ++m_nCurveGeneration;
    ReassignColors();
    if (nRow >= 0 && nRow < m_pModel->rowCount()) {
        const QModelIndex index = m_pModel->index(nRow, 0);
        m_list->selectionModel()->setCurrentIndex(index,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_list->scrollTo(index);
    }
    UpdateCurves();
}

int CZorvView::GetFirstSelectedRecord()
{
    const std::vector<int> rows = m_list->SelectedRows();
    // The first of SelectedRows, or -1 with no selection.
    return rows.empty() ? -1 : rows.front();
}

void CZorvView::RedrawCurves() { InvalidateCurves(); }

void CZorvView::LeaveImportedMode()
{
    SetImportedMode(false);
    m_bImported = 0;
}

void CZorvView::SetMainWindowTitle(const QString& title)
{
    if (QWidget* w = window())
        w->setWindowTitle(title);
}

void CZorvView::AddToRecentFileList(const QString& path)
{
    if (m_fnRecent)
        m_fnRecent(path);
}

// Width 1000 with share 0.4 gives x 400.
int CZorvView::SplitterX() const { return int(width() * m_dListShare); }

// The bar is the half-open range [x0, x0 + kSplitterWidth), e.g. 400 to 405.
bool CZorvView::IsInSplitter(int x) const
{
    const int x0 = SplitterX();
    return x >= x0 && x < x0 + kSplitterWidth;
}

void CZorvView::RecalcLayout()
{
    // The list is left of the bar, the curve window right of it; the gap between is painted by
    // paintEvent.
    const int x = SplitterX(), cy = height();
    m_list->setGeometry(0, 0, x, cy);
    m_wndSignal->setGeometry(x + kSplitterWidth, 0, width() - x - kSplitterWidth, cy);
    update();
}

void CZorvView::SetListShare(double dShare)
{
    m_dListShare = std::clamp(dShare, kMinListShare, kMaxListShare);
    RecalcLayout();
}

void CZorvView::resizeEvent(QResizeEvent*) { RecalcLayout(); }

void CZorvView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    // The bar's 3D frame: light top and left, shadow bottom and right.
    const int x0 = SplitterX(), x1 = x0 + kSplitterWidth - 1, y1 = height() - 1;
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(x0, 0, x1, 0);
    p.drawLine(x0, 0, x0, y1);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(x0, y1, x1, y1);
    p.drawLine(x1, 0, x1, y1);
}

void CZorvView::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on the bar starts a drag.
    if (event->button() == Qt::LeftButton && IsInSplitter(int(event->position().x())))
        m_nDragMode = 1;
    QWidget::mousePressEvent(event);
}

void CZorvView::mouseMoveEvent(QMouseEvent* event)
{
    const int x = int(event->position().x());
    // While dragging, the cursor stays the resize cursor even off the bar.
    if (IsInSplitter(x) || m_nDragMode)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
    // The width check avoids dividing by zero. x 30 of 1000 gives 0.03, which SetListShare raises
    // to 0.05.
    if (m_nDragMode == 1 && width() > 0)
        SetListShare(double(x) / width());
    update();
}

void CZorvView::mouseReleaseEvent(QMouseEvent* event)
{
    // Any button's release ends a drag.
    m_nDragMode = 0;
    unsetCursor();
    QWidget::mouseReleaseEvent(event);
}

void CZorvView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying URLs are accepted, as copies.
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void CZorvView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void CZorvView::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QStringList paths;
    // URLs that are not local files are dropped without notice.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    OnDropFiles(paths);
}

void CZorvView::OnDropFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        // A document the user kept (its question cancelled, or its save
        // failed) stays open: the files after it are not tried either.
        if (m_pDocument && !m_pDocument->OpenDocument(path) && m_pDocument->IsOpenFlagSet())
            break;
    }
}

} // namespace zorv
