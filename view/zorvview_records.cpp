// The view's commands on the records of the open document: delete the
// checked records, edit the selected one, find and check, check all, none or
// the inverse, import an old-format file; and the norm limits.
#include "view/zorvview.h"

#include "lib/codepage.h"
#include "lib/filedialogs.h"
#include "lib/parsenumber.h"
#include "lib/prompt.h"
#include "records/listviewitems.h"
#include "records/oldformat.h"
#include "records/recordslock.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "view/editrecorddlg.h"
#include "view/finddlg.h"
#include "view/normlimitsdlg.h"
#include "view/signalwnd.h"
#include "view/willebrandeditdlg.h"

#include <QAction>
#include <QDir>
#include <QPointer>

#include <algorithm>
#include <mutex>

namespace zorv {
namespace {

// A record of type 0 from one record of an old-format file: its texts,
// time, channel and two curves, shown at a point a second, with levels that
// leave the curves as they are.
CListDataItem MakeImportedRecord(const COldRecord& old)
{
    CListDataItem r;
    r.m_nType = RECORD_MEASUREMENT;
    // A null name or comment becomes an empty text; the rest is decoded from the file's code page.
    r.m_strName = FromAnsi(QByteArray(old.pName ? old.pName : ""));
    r.m_strComment = FromAnsi(QByteArray(old.pComment ? old.pComment : ""));
    r.m_timeRecord.second = old.second;
    r.m_timeRecord.minute = old.minute;
    r.m_timeRecord.hour = old.hour;
    r.m_timeRecord.day = old.day;
    r.m_timeRecord.month = old.month;
    r.m_timeRecord.year = old.year;
    // The byte is read as signed, so a stored 255 becomes -1.
    r.m_nChannel = int8_t(old.nChannel); // stored with its sign
    r.ClearParams();
    // When either curve array is missing the record gets no points at all, whatever nPoints says.
    const int n = (old.pCurve1 && old.pCurve2) ? old.nPoints : 0;
    // The extremes start at point 0; a record without points has extremes 0.
    double lMax = n ? old.pCurve1[0] : 0, lMin = lMax;
    double rMax = n ? old.pCurve2[0] : 0, rMin = rMax;
    // With curve 1 = {3, 7, 5}, lMax starts at 3, rises to 7, and lMin stays 3.
    for (int i = 0; i < n; ++i) {
        lMax = std::max(lMax, double(old.pCurve1[i]));
        lMin = std::min(lMin, double(old.pCurve1[i]));
        rMax = std::max(rMax, double(old.pCurve2[i]));
        rMin = std::min(rMin, double(old.pCurve2[i]));
    }
    // The getters capture old by reference, so they are valid only while old lives.
    r.SetCurves(
        0, [](int, int) { return 0.0; }, 0, 0, [&old](int, int i) { return double(old.pCurve1[i]); }, lMax, lMin,
        [&old](int, int i) { return double(old.pCurve2[i]); }, rMax, rMin, n);
    r.m_dCheckLightLevel = 1.0;
    r.m_dWaterLevel = 60000.0;
    r.m_dCheckMeanRadius = 1.0;
    r.m_bCalibrated = 0;
    r.m_nCheckPoint = 0;
    return r;
}

} // namespace

// Among checked, a found text counts only if the record is already checked; add to checked keeps
// every checked record and adds found ones; any other mode uses the find alone.
bool CZorvView::FindMatch(const QString& text, const QString& needle, bool bChecked, int nMode)
{
    const bool bFound = text.contains(needle); // an empty needle is in every text
    switch (nMode) {
    case CFindDlg::MODE_AMONG_CHECKED:
        return bFound && bChecked;
    case CFindDlg::MODE_ADD_TO_CHECKED:
        return bFound || bChecked;
    default:
        return bFound;
    }
}

// The parser gets a copy, so whatever it does to its argument never reaches the caller's text.
bool CZorvView::ParseNumber(const QString& text, float* pValue)
{
    QString copy = text;
    return zorv::ParseNumber(copy, pValue);
}

bool CZorvView::IsOldFormatFile(const QString& path) { return zorv::IsOldFormatFile(path); }

// Only edit, delete and import are refused for an imported list; any other command stays enabled.
bool CZorvView::IsRecordCommandEnabled(int nCommandId, bool bImported)
{
    switch (nCommandId) {
    case ID_EDIT_RECORD:
    case ID_DELETE_RECORDS:
    case ID_IMPORT_FILE:
        return !bImported;
    default:
        return true;
    }
}

void CZorvView::EnableRecordCommands(bool bImported)
{
    if (!m_pFrame)
        return;
    // A command with no menu item is skipped.
    for (int nId : {ID_EDIT_RECORD, ID_DELETE_RECORDS, ID_IMPORT_FILE})
        if (QAction* a = m_pFrame->FindMenuItem(nId))
            a->setEnabled(IsRecordCommandEnabled(nId, bImported));
}

void CZorvView::RegisterRecordCommands()
{
    const QPointer<CZorvView> self(this);
    auto command = [&](int nId, std::function<void(CZorvView&)> fn) {
        m_pFrame->SetCommandHandler(nId, [self, fn] {
            if (self)
                fn(*self);
        });
    };
    command(ID_DELETE_RECORDS, [](CZorvView& v) { v.OnDeleteRecords(); });
    command(ID_EDIT_RECORD, [](CZorvView& v) { v.OnEditRecord(); });
    command(ID_FIND, [](CZorvView& v) { v.OnFind(); });
    command(ID_IMPORT_FILE, [](CZorvView& v) { v.OnImportFile(); });
    command(ID_NORM, [](CZorvView& v) { v.OnNormLimits(); });
    for (int nId : {ID_CHECK_ALL, ID_UNCHECK_ALL, ID_INVERT_CHECKS})
        command(nId, [nId](CZorvView& v) { v.OnCheckCommand(nId); });
    // Update handlers read m_bImported each time the frame asks, so the items follow the current
    // list without any further call.
    for (int nId : {ID_EDIT_RECORD, ID_DELETE_RECORDS, ID_IMPORT_FILE})
        m_pFrame->SetUpdateHandler(nId, [self, nId](QAction* a) {
            if (self)
                a->setEnabled(IsRecordCommandEnabled(nId, self->m_bImported != 0));
        });
}

// Assumes a document always has a record list.
void CZorvView::RefreshRecordList()
{
    SetRecordCount(m_pDocument ? m_pDocument->GetRecords()->GetCount() : 0);
}

void CZorvView::OnDeleteRecords()
{
    // Nothing changes unless a document is open and the user answers yes.
    if (!m_pDocument || AfxMessageBox(IDS_DELETE_CHECKED, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        ListViewItems* pList = m_pDocument->GetRecords();
        // Downwards, so that the rows still to visit keep their indexes.
        for (int i = pList->GetCount() - 1; i >= 0; --i)
            if (pList->GetAt(i)->m_bChecked)
                pList->RemoveAt(i);
    }
    // The rows moved under the selection and the colours: the list starts
    // afresh and the cursor goes.
    m_wndSignal->SetCursorMode(0);
    RefreshRecordList();
}

void CZorvView::OnEditRecord()
{
    if (!m_pDocument)
        return;
    // Only the first selected row is edited; with no selection nothing happens.
    const int row = GetFirstSelectedRecord();
    if (row < 0)
        return;
    ListViewItems* pList = m_pDocument->GetRecords();
    // Copied out: a channel window or a procedure may add a record while the
    // dialog is open, and the record is found again by its row afterwards.
    int nType = 0, nPercentage = 0;
    float dose = 0;
    QString name, comment, inducer, unit;
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        const CListDataItem* r = pList->GetAt(row);
        if (!r)
            return;
        nType = r->m_nType;
        // The percentage comes from the first parameter; a record without parameters gives 0.
        nPercentage = r->m_pParams ? r->m_pParams[0] : 0;
        dose = r->GetDose();
        name = r->m_strName;
        comment = r->m_strComment;
        inducer = r->GetInducer();
        unit = r->GetUnit();
    }

    // The first parameter's sign carries whether the record is used for calibration: 80 percent
    // used stores 80, not used stores -80.
    if (nType == RECORD_WILLEBRAND) {
        CWillebrandEditDlg dlg(this, nPercentage, comment);
        if (dlg.DoModal() == QDialog::Accepted) {
            const int p = dlg.GetPercentage();
            const bool bUsed = dlg.m_bUseForCalibration != 0;
            const QString format = LoadText(bUsed ? IDS_CALIBRATION_NAME : IDS_CALIBRATION_NOT_USED);
            std::lock_guard<std::recursive_mutex> lock(g_csRecords);
            if (CListDataItem* r = pList->GetAt(row)) {
                r->m_strName = QString::asprintf(format.toUtf8().constData(), p);
                if (!r->m_pParams)
                    r->ClearParams();
                r->m_pParams[0] = bUsed ? p : -p;
                r->m_strComment = dlg.m_strComment;
            }
        }
    } else {
        const bool bMeasurement = nType == RECORD_MEASUREMENT;
        // Only a measurement gets a dose field; other record types pass null and keep their dose.
        CEditRecordDlg dlg(this, name, comment, bMeasurement ? &dose : nullptr, this);
        if (bMeasurement) {
            dlg.m_strInducer = inducer;
            dlg.m_strUnit = unit;
        }
        if (dlg.DoModal() == QDialog::Accepted) {
            std::lock_guard<std::recursive_mutex> lock(g_csRecords);
            if (CListDataItem* r = pList->GetAt(row)) {
                r->m_strName = dlg.m_strName;
                r->m_strComment = dlg.m_strComment;
                if (bMeasurement) {
                    r->SetDose(dlg.m_fDose);
                    r->SetInducer(dlg.m_strInducer);
                    r->SetUnit(dlg.m_strUnit);
                }
            }
        }
    }
    {
        // Reached after either answer of the dialog, so the list is marked modified and redrawn
        // whenever a record was opened for editing.
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        pList->m_bModified = 1;
    }
    RefreshRecordList();
    InvalidateCurves();
}

void CZorvView::OnFind()
{
    if (!m_pDocument)
        return;
    CFindDlg dlg(this);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    // Case is ignored by upper-casing both the needle and each text.
    const bool bFold = dlg.m_bIgnoreCase != 0;
    const QString needle = bFold ? dlg.m_strText.toUpper() : dlg.m_strText;
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        ListViewItems* pList = m_pDocument->GetRecords();
        for (int i = 0; i < pList->GetCount(); ++i) {
            CListDataItem* r = pList->GetAt(i);
            const QString n = bFold ? r->m_strName.toUpper() : r->m_strName;
            const QString c = bFold ? r->m_strComment.toUpper() : r->m_strComment;
            // The name is tried first and the comment only when it fails, both judged against the
            // check state before this search; every record is rewritten, so in the plain mode
            // records without a match become unchecked.
            bool m = FindMatch(n, needle, r->m_bChecked != 0, dlg.m_nMode);
            if (!m)
                m = FindMatch(c, needle, r->m_bChecked != 0, dlg.m_nMode);
            r->m_bChecked = m ? 1 : 0;
        }
    }
    RefreshRecordList();
}

void CZorvView::OnCheckCommand(int nCommandId)
{
    if (!m_pDocument)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        ListViewItems* pList = m_pDocument->GetRecords();
        for (int i = 0; i < pList->GetCount(); ++i) {
            CListDataItem* r = pList->GetAt(i);
            // An unknown command id leaves every check as it was.
            if (nCommandId == ID_CHECK_ALL)
                r->m_bChecked = 1;
            else if (nCommandId == ID_UNCHECK_ALL)
                r->m_bChecked = 0;
            else if (nCommandId == ID_INVERT_CHECKS)
                r->m_bChecked = r->m_bChecked ? 0 : 1;
        }
    }
    RefreshRecordList();
}

void CZorvView::OnImportFile()
{
    if (!m_pDocument)
        return;
    FileDialogRequest rq;
    rq.filter = CZorvDoc::DocumentFileFilter();
    rq.defaultExt = QStringLiteral("qzv");
    QString path;
    // The open dialog returns until an old-format file is chosen or the user cancels.
    for (;;) {
        if (!FileDialogs().GetOpenFileName(rq, path))
            return;
        if (IsOldFormatFile(path))
            break;
        AfxMessageBox(IDS_NOT_OLD_FORMAT, MB_OK);
    }
    COldRecordFile file;
    // The file is indexed before the document is cleared, so an unreadable file leaves the current
    // list alone.
    if (!file.BuildIndex(path)) { // gone or unreadable since it was tested
        AfxMessageBox(IDS_NOT_OLD_FORMAT, MB_OK);
        return;
    }
    // Declining to save or clear stops the import with nothing changed.
    if (!m_pDocument->AskSaveAndClear())
        return;
    m_bImported = 1;
    SetMainWindowTitle(QStringLiteral("zorv: ") + QDir::toNativeSeparators(path));
    SetImportedMode(true);
    // The records are now shown at a point a second.
    InvalidateCurves();

    ListViewItems* pList = m_pDocument->GetRecords();
    int nUnread = 0;
    // Each record is added under its own short lock, and the count is updated after each, so the
    // list grows as the import goes on.
    for (int i = 0; i < file.GetCount(); ++i) {
        COldRecord old;
        if (!file.ReadRecord(i, old)) {
            ++nUnread;
            continue;
        }
        const CListDataItem r = MakeImportedRecord(old);
        int nCount;
        {
            std::lock_guard<std::recursive_mutex> lock(g_csRecords);
            pList->Add(r);
            nCount = pList->GetCount();
        }
        SetRecordCount(nCount);
    }
    // The message gives the number of records that could not be read; the others have already been
    // added.
    if (nUnread)
        AfxMessageBox(QString::asprintf(LoadText(IDS_OLD_RECORDS_UNREAD).toUtf8().constData(), nUnread), MB_OK);
}

void CZorvView::OnNormLimits()
{
    CNormLimitsDlg dlg(this, this);
    dlg.DoModal();
}

} // namespace zorv
