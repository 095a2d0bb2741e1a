#include "records/zorvdoc.h"

#include "lib/codepage.h"
#include "lib/filedialogs.h"
#include "lib/filters.h"
#include "lib/prompt.h"
#include "lib/numbertext.h"
#include "records/archive.h"
#include "records/durablefile.h"
#include "records/recordslock.h"
#include "records/settingsstore.h"
#include "res/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorv {
namespace {

const char kDocFilter[] = "Aggregometer data files (*.qzv)|*.qzv|All files (*.*)|*.*||";
const char kTextFilter[] = "text files (*.txt)|*.txt|All files (*.*)|*.*||";

// Opening reads the file in blocks of this size and fills the curves from them.
constexpr int kLoadBlockSize = 1 << 20;

// Replaces the text's "%i" by the number.
QString WithInt(QString text, int n)
{
    const qsizetype at = text.indexOf(QLatin1String("%i"));
    if (at >= 0)
        text.replace(at, 2, QString::number(n));
    return text;
}

// True when the open file holds a whole header that starts with the magic.
bool HasWholeHeader(QFile& f)
{
    char magic[4];
    return f.size() >= DOC_HEADER_SIZE && f.seek(0) && f.read(magic, 4) == 4 &&
           std::memcmp(magic, DOC_MAGIC, 4) == 0;
}

bool WriteCount(QFile& f, int32_t nCount)
{
    char buf[4];
    qToLittleEndian<int32_t>(nCount, buf);
    return f.seek(DOC_COUNT_OFFSET) && f.write(buf, 4) == 4 && f.flush();
}

enum class AppendOutcome { ok, notDocument, damaged, writeError };

struct AppendResult {
    AppendOutcome outcome;
    // The records, from the first, that the file now holds and counts.
    size_t nWritten = 0;
};

// Appends the records to the document file open in f so that a crash at any
// moment leaves the document as it was or with a leading part of them, each
// whole: they go right behind the counted records, cutting off whatever an
// interrupted append left there, and are on the disk before the header
// counts them. When the disk refuses one, those before it still count. An
// empty file first gets the header with the count 0 (and nCurrent), so it is
// a document from its first bytes on. A file whose counted records do not
// all read is not touched.
AppendResult AppendCounted(CDurableFile& f, const std::vector<CListDataItem*>& items, int32_t nCurrent)
{
    const bool bEmpty = f.size() == 0;
    int32_t nCount = 0;
    qint64 nEnd = DOC_HEADER_SIZE;
    if (!bEmpty) {
        if (!f.seek(0))
            return {AppendOutcome::writeError};
        CArchive ar(&f, CArchive::load, 4096);
        const ListSerializeResult r = ListViewItems::FindCountedEnd(ar, nCount, nEnd);
        if (r == ListSerializeResult::wrongMagic)
            return {AppendOutcome::notDocument};
        if (r != ListSerializeResult::ok || nCount > INT32_MAX - static_cast<int64_t>(items.size()))
            return {AppendOutcome::damaged};
    }
    const qint64 nRestore = bEmpty ? 0 : nEnd;
    std::vector<qint64> ends; // where each whole record ends
    if ((f.size() == nRestore || f.Truncate(nRestore)) && f.seek(nRestore)) {
        CArchive ar(&f, CArchive::store, 4096);
        if (bEmpty)
            ListViewItems::WriteHeader(ar, 0, nCurrent);
        for (CListDataItem* pItem : items) {
            if (!pItem->Serialize(ar) || !ar.Flush())
                break;
            ends.push_back(f.pos());
        }
    }
    // The torn part of a refused record goes before the header counts the rest.
    const size_t nGood = ends.size();
    const qint64 nGoodEnd = nGood ? ends.back() : nRestore;
    bool bOk = nGood > 0 && (f.size() == nGoodEnd || f.Truncate(nGoodEnd)) && f.Sync();
    if (bOk && !(WriteCount(f, nCount + static_cast<int32_t>(nGood)) && f.Sync())) {
        WriteCount(f, nCount);
        bOk = false;
    }
    if (!bOk) {
        f.Truncate(nRestore);
        return {AppendOutcome::writeError};
    }
    return {nGood == items.size() ? AppendOutcome::ok : AppendOutcome::writeError, nGood};
}

// A file's name as the messages show it.
QString ShownPath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// Why the system refused a write, in the user's words.
QString WriteErrorReason(int nError)
{
    switch (nError) {
    case ENOSPC:
    case EDQUOT:
        return LoadText(IDS_REASON_DISK_FULL);
    case EROFS:
        return LoadText(IDS_REASON_READ_ONLY_DISK);
    case EACCES:
    case EPERM:
        return LoadText(IDS_REASON_NO_PERMISSION);
    case ENOENT:
        return LoadText(IDS_REASON_FILE_GONE);
    case EIO:
        return LoadText(IDS_REASON_DISK_ERROR);
    default:
        return qt_error_string(nError);
    }
}

// Two names of one file, also through links.
bool IsSameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

CZorvDoc::CZorvDoc()
    : m_strPathName(QStringLiteral("noname.qzv")),
      m_pRecords(std::make_unique<ListViewItems>(this)),
      m_strTitle(QStringLiteral("qzv"))
{
}

CZorvDoc::~CZorvDoc() = default;

void CZorvDoc::GetDefaultFolder(QString& path)
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    path = docs + QStringLiteral("/Zorv");
}

QString CZorvDoc::ContainingFolder(const QString& path)
{
    const QFileInfo fi(path);
    return fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath();
}

QString CZorvDoc::LastFolder()
{
    QString path;
    if (g_settings.GetLastOpenSavePath(path))
        return ContainingFolder(path);
    GetDefaultFolder(path);
    g_settings.SetLastOpenSavePath(path);
    return path;
}

void CZorvDoc::AddToRecentFiles(const QString& path)
{
    if (m_pView)
        m_pView->AddToRecentFileList(path);
}

void CZorvDoc::SetTitle(const QString&) { m_strTitle = QStringLiteral("qzv"); }

int CZorvDoc::CurrentIndexForFile()
{
    if (!m_pView)
        return m_pRecords->m_nCurrent;
    const int nRow = m_pView->GetFirstSelectedRecord();
    return nRow < 0 ? 0 : nRow;
}

void CZorvDoc::ShowOpenedFile()
{
    if (!m_pView)
        return;
    m_pView->LeaveImportedMode();
    m_pView->SetMainWindowTitle(QStringLiteral("zorv: ") + QDir::toNativeSeparators(m_strPathName));
    m_pView->RedrawCurves();
    m_pView->SetRecordCount(m_pRecords->GetCount());
    m_pView->ShowCurrentRecord(m_pRecords->m_nCurrent);
}

QString CZorvDoc::DocumentFileFilter() { return QString::fromLatin1(kDocFilter); }

void CZorvDoc::OnFileOpen()
{
    FileDialogRequest rq;
    rq.folder = LastFolder();
    rq.filter = QString::fromLatin1(kDocFilter);
    rq.defaultExt = QStringLiteral("qzv");

    bool bAsked = false;
    for (;;) {
        QString path;
        if (!FileDialogs().GetOpenFileName(rq, path)) {
            QString folder;
            GetDefaultFolder(folder);
            QDir().mkpath(folder);
            path = folder + QStringLiteral("/Noname.qzv");
        }
        // Asked once: after a failed open the changed list is still there,
        // unsaved only if the user said so. A list the user keeps (Cancel, or
        // a save that failed) ends the command on the open document.
        if (!bAsked) {
            if (!AskSave())
                return;
            bAsked = true;
        }
        OpenResult r;
        while ((r = Open(path, true)) == OpenResult::unanswered)
            if (!AskSave())
                return;
        if (r == OpenResult::opened) {
            g_settings.SetLastOpenSavePath(path);
            AddToRecentFiles(path);
            return;
        }
    }
}

bool CZorvDoc::OpenDocument(const QString& path)
{
    m_bOpenFlag = 1; // stays set when the user keeps the list: no file was tried
    for (;;) {
        if (!AskSave())
            return false;
        const OpenResult r = Open(path, true);
        if (r != OpenResult::unanswered)
            return r == OpenResult::opened;
    }
}

bool CZorvDoc::OpenFile(const QString& path) { return Open(path, false) == OpenResult::opened; }

CZorvDoc::OpenResult CZorvDoc::Open(const QString& path, bool bAnswered)
{
    m_bOpenFlag = 1;
    if (bAnswered) {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        if (!AnswerCovers())
            return OpenResult::unanswered;
    }
    ListViewItems fresh(this);
    bool bDamaged = false;
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            AfxMessageBox(IDS_FILE_NOT_OPENED);
            m_bOpenFlag = 0;
            return OpenResult::failed;
        }
        if (f.size() > 0) {
            CArchive ar(&f, CArchive::load, kLoadBlockSize);
            const ListSerializeResult r = fresh.Serialize(ar);
            if (r == ListSerializeResult::wrongMagic) { // the list has told the user
                m_bOpenFlag = 0;
                return OpenResult::failed;
            }
            bDamaged = r != ListSerializeResult::ok;
        }
        f.close();
    } else {
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            AfxMessageBox(IDS_FILE_NOT_OPENED);
            m_bOpenFlag = 0;
            return OpenResult::failed;
        }
        f.close();
        SyncFolderOf(path);
    }

    const int nRead = static_cast<int>(fresh.m_arrListData.size());
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        // A record that a worker could not write while the user was asked
        // is not given up unasked. (A file created above stays, empty.)
        if (bAnswered && !AnswerCovers())
            return OpenResult::unanswered;
        m_pRecords->m_arrListData.swap(fresh.m_arrListData);
        m_pRecords->m_map.swap(fresh.m_map);
        m_pRecords->m_nCurrent = fresh.m_nCurrent;
        m_pRecords->m_bModified = 0;
        m_pRecords->m_nUnwritten = 0;
        m_strPathName = path;
        m_bDamaged = bDamaged;
    }
    ShowOpenedFile();
    if (bDamaged) {
        QString text = LoadText(IDS_FILE_DAMAGED);
        text.replace(QLatin1String("%d"), QString::number(nRead));
        Prompt().Message(text, MB_OK, IDS_FILE_DAMAGED);
    }
    return OpenResult::opened;
}

bool CZorvDoc::AnswerCovers() const
{
    return m_pRecords->m_nUnwritten == 0 || m_pRecords->m_nAdded == m_nAnsweredAdds;
}

bool CZorvDoc::AskSave()
{
    bool bModified;
    int nUnwritten;
    QString path;
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords); // a saver may be marking it
        bModified = m_pRecords->IsModified();
        nUnwritten = m_pRecords->m_nUnwritten;
        m_nAnsweredAdds = m_pRecords->m_nAdded;
        path = ShownPath(m_strPathName);
    }
    if (!bModified)
        return true;
    if (nUnwritten == 0) {
        if (MessageBoxWithCaption(IDS_SAVE_CHANGES, IDS_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES)
            return Save();
        return true;
    }
    // Records that only the list holds are given up only on a question that
    // says so, and Cancel keeps them with the open document.
    const QString text = QString::asprintf(LoadText(IDS_UNWRITTEN_RECORDS).toUtf8().constData(),
                                           path.toUtf8().constData(), nUnwritten);
    switch (Prompt().MessageWithCaption(text, LoadText(IDS_QUESTION), MB_YESNOCANCEL | MB_ICONEXCLAMATION,
                                        IDS_UNWRITTEN_RECORDS)) {
    case IDYES:
        return Save();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CZorvDoc::ClearAnswered()
{
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> lock(g_csRecords);
            if (AnswerCovers()) {
                m_pRecords->m_bModified = 0;
                m_pRecords->RemoveAll();
                break;
            }
        }
        if (!AskSave())
            return false;
    }
    if (m_pView) {
        m_pView->RedrawCurves();
        m_pView->SetRecordCount(m_pRecords->GetCount());
    }
    return true;
}

bool CZorvDoc::AskSaveAndClear() { return AskSave() && ClearAnswered(); }

namespace {

// A whole-file save writes the file in blocks of this size.
constexpr int kSaveBlockSize = 1 << 20;

// The cached pages of the file that a save is about to replace are let go
// before the new contents are written: they are never read again, and the
// new file takes the memory they held instead of asking for as much again.
// Only clean pages go; the file on the disk is not touched. Never waits for
// a writer when the name is a pipe.
void ReleaseCachedPages(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// While a save writes, the disk is set to work on what has been written every
// kWritebackStep bytes instead of all at once at the sync, which still follows
// and alone makes the file durable.
constexpr qint64 kWritebackStep = qint64(8) << 20;

void StartWriteback(QFileDevice& f, qint64 nFrom, qint64 nTo)
{
    (void)::sync_file_range(f.handle(), nFrom, nTo - nFrom, SYNC_FILE_RANGE_WRITE);
}

// A name beside target that is not taken yet, for the new contents.
QString TemporaryNameFor(const QString& target)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = target + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return name;
}

// Replaces the file at path (the file it names, when it is a link) by what
// write puts into a new file beside it, which is synced to the disk before
// it takes the old one's name; the folder is synced after. 0 when done, else
// the system's error number of the step that failed: the old file is then
// as it was and no new file is left behind. A file that may not be written
// is not replaced either.
int ReplaceFile(const QString& path, const std::function<bool(CDurableFile&)>& write)
{
    const QFileInfo fi(path);
    const QString target = fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath();
    const QByteArray targetName = QFile::encodeName(target);
    struct stat st;
    const bool bExists = ::stat(targetName.constData(), &st) == 0;
    if (bExists && S_ISDIR(st.st_mode))
        return EISDIR;
    if (bExists && ::access(targetName.constData(), W_OK) != 0)
        return errno;
    QString temp;
    std::optional<CDurableFile> f;
    for (int nTry = 0;; ++nTry) {
        temp = TemporaryNameFor(target);
        f.emplace(temp);
        if (f->CreateNew())
            break;
        if (f->Error() != EEXIST || nTry == 99)
            return f->Error();
    }
    if (bExists)
        (void)::fchmod(f->handle(), st.st_mode & 07777);
    const QByteArray tempName = QFile::encodeName(temp);
    int nError = 0;
    if (!write(*f) || !f->Sync())
        nError = f->Error() ? f->Error() : EIO;
    else if (::rename(tempName.constData(), targetName.constData()) != 0)
        nError = errno;
    f->close();
    if (nError != 0) {
        ::unlink(tempName.constData());
        return nError;
    }
    SyncFolderOf(target);
    return 0;
}

} // namespace

bool CZorvDoc::SaveTo(const QString& path)
{
    const int nCurrent = CurrentIndexForFile();
    int nError;
    {
        // Held to the rename, so that no record is appended to the file that
        // is being replaced.
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        nError = ReplaceFile(path, [this, nCurrent, &path](CDurableFile& f) {
            if (m_pRecords->m_arrListData.empty())
                return true;
            ReleaseCachedPages(path);
            m_pRecords->m_nCurrent = nCurrent;
            // The archive's blocks go to the file as they are, in large writes.
            CArchive ar(&f, CArchive::store, kSaveBlockSize);
            qint64 nStarted = 0;
            ar.SetAfterWrite([&f, &nStarted](qint64 nWritten) {
                if (nWritten - nStarted >= kWritebackStep) {
                    StartWriteback(f, nStarted, nWritten);
                    nStarted = nWritten;
                }
            });
            return m_pRecords->Serialize(ar) == ListSerializeResult::ok && ar.Flush() && !ar.HasError();
        });
        if (nError == 0) {
            m_strPathName = path;
            m_bDamaged = false;
            m_pRecords->m_nUnwritten = 0;
        }
    }
    if (nError != 0) {
                const QString text = QString::asprintf(LoadText(IDS_SAVE_FAILED).toUtf8().constData(),
                                               ShownPath(path).toUtf8().constData(),
                                               WriteErrorReason(nError).toUtf8().constData());
        Prompt().Message(text, MB_OK | MB_ICONEXCLAMATION, IDS_SAVE_FAILED);
    }
    return nError == 0;
}

bool CZorvDoc::Save()
{
    // A damaged file stays as it was: its records go to another file.
    if (m_bDamaged)
        return SaveWithDialog();
    const QString path = m_strPathName;
    return SaveTo(path);
}

bool CZorvDoc::SaveWithDialog()
{
    FileDialogRequest rq;
    rq.folder = ContainingFolder(m_strPathName);
    rq.defaultName = QFileInfo(m_strPathName).fileName();
    rq.filter = QString::fromLatin1(kDocFilter);
    rq.defaultExt = QStringLiteral("qzv");
    rq.bConfirmOverwrite = true;
    QString path;
    for (;;) {
        if (!FileDialogs().GetSaveFileName(rq, path))
            return false;
        if (!m_bDamaged || !IsSameFile(path, m_strPathName))
            break;
        AfxMessageBox(IDS_DAMAGED_FILE_KEPT);
    }
    if (!SaveTo(path))
        return false;
    g_settings.SetLastOpenSavePath(path);
    if (m_pView)
        m_pView->SetMainWindowTitle(QStringLiteral("zorv: ") + QDir::toNativeSeparators(path));
    AddToRecentFiles(path);
    return true;
}

void CZorvDoc::OnFileSave() { SaveWithDialog(); }

int CZorvDoc::AppendLastRecord()
{
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    ListViewItems& list = *m_pRecords;
    const int32_t nSize = static_cast<int32_t>(list.m_arrListData.size());
    if (nSize == 0)
        return 0;
    // The newest record joins those that earlier appends could not write,
    // which go first: the file then holds the list's records in its order.
    // Until they are written they live in the list only, which counts as
    // changed, so that closing or opening another file asks to save them.
    list.m_nUnwritten = std::min(list.m_nUnwritten + 1, nSize);
    m_nAppendError = 0;
    if (m_bDamaged)
        return IDS_DAMAGED_RECORD_NOT_WRITTEN;
    CDurableFile f(m_strPathName);
    if (!f.OpenReadWrite(false)) {
        m_nAppendError = f.Error();
        return IDS_RECORD_NOT_WRITTEN;
    }
    // An empty file takes the whole list with its header.
    const int32_t nFirst = f.size() == 0 ? 0 : nSize - list.m_nUnwritten;
    std::vector<CListDataItem*> items;
    for (int32_t i = nFirst; i < nSize; ++i)
        items.push_back(&list.m_arrListData[static_cast<size_t>(i)]);
    const AppendResult r = AppendCounted(f, items, list.m_nCurrent);
    switch (r.outcome) {
    case AppendOutcome::ok:
        list.m_nUnwritten = 0;
        return 0;
    case AppendOutcome::notDocument:
    case AppendOutcome::damaged:
        // Changed behind our back: kept as it is now, like a file found damaged on opening.
        m_bDamaged = true;
        return IDS_DAMAGED_RECORD_NOT_WRITTEN;
    case AppendOutcome::writeError:
        break;
    }
    list.m_nUnwritten = nSize - nFirst - static_cast<int32_t>(r.nWritten);
    m_nAppendError = f.Error();
    return IDS_RECORD_NOT_WRITTEN;
}

QString CZorvDoc::AppendMessage(int nMessage) const
{
    if (nMessage != IDS_RECORD_NOT_WRITTEN)
        return LoadText(nMessage);
    std::lock_guard<std::recursive_mutex> lock(g_csRecords);
    const QString path = ShownPath(m_strPathName);
    return QString::asprintf(LoadText(IDS_RECORD_NOT_WRITTEN).toUtf8().constData(), path.toUtf8().constData(),
                             WriteErrorReason(m_nAppendError).toUtf8().constData(),
                             static_cast<int>(m_pRecords->m_nUnwritten));
}

bool CZorvDoc::AppendRecordToFile(const QString& path, int nIndex)
{
    CListDataItem* pItem = m_pRecords->GetAt(nIndex);
    if (!pItem)
        return false;
    CDurableFile f(path);
    const bool bExisted = f.exists();
    if (!f.OpenReadWrite(true))
        return false;
    switch (AppendCounted(f, {pItem}, 0).outcome) {
    case AppendOutcome::ok:
        if (!bExisted)
            SyncFolderOf(path);
        return true;
    case AppendOutcome::notDocument:
    case AppendOutcome::damaged:
        m_bOpenFlag = 0;
        return false;
    case AppendOutcome::writeError:
        break;
    }
    if (!bExisted) {
        f.close();
        QFile::remove(path);
    }
    return false;
}

void CZorvDoc::OnSaveCheckedRecords()
{
    m_bOpenFlag = 1;
    FileDialogRequest rq;
    rq.folder = LastFolder();
    rq.filter = QString::fromLatin1(kDocFilter);
    rq.defaultExt = QStringLiteral("qzv");
    QString path;
    if (!FileDialogs().GetSaveFileName(rq, path))
        return;
    bool bWrongFile = false;
    bool bFileError = false;
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        for (int i = 0; i < m_pRecords->GetCount(); ++i) {
            if (!m_pRecords->GetAt(i)->m_bChecked)
                continue;
            if (AppendRecordToFile(path, i))
                continue;
            if (!m_bOpenFlag) {
                bWrongFile = true;
                break;
            }
            bFileError = true; // that record is skipped, the others still go
        }
    }
    if (bWrongFile)
        AfxMessageBox(IDS_CANT_ADD_RECORDS);
    else if (bFileError)
        AfxMessageBox(IDS_FILE_NOT_OPENED); // once, not per record
}

QByteArray CZorvDoc::ExportText(bool bUncalibrated) const
{
    QByteArray out;
    auto put = [&out](const QString& line) { out += ToAnsi(line); };
    const QString crlf = QStringLiteral("\r\n");
    for (int i = 0; i < m_pRecords->GetCount(); ++i) {
        const CListDataItem& r = *m_pRecords->GetAt(i);
        if (!r.m_bChecked)
            continue;
        put(r.m_strDate + crlf);
        put(r.m_strName + QStringLiteral(", ") + r.m_strComment + crlf);
        if (r.m_nType == RECORD_MEASUREMENT)
            put(FormatFixed(r.GetDose(), 2) + QLatin1Char(' ') + r.GetUnit() + QLatin1Char(' ') +
                r.GetInducer() + crlf);
        put(WithInt(LoadText(IDS_FREQUENCY), r.m_nFrequency));
        put(LoadText(IDS_EXPORT_COLUMNS));
        if (r.m_nType == RECORD_RAW_MEASUREMENT) {
            for (int k = 0; k < r.m_nRawCount && r.m_pDeviceRawData; ++k)
                put(QString::number(k) + QLatin1Char(',') +
                    FormatFixed(static_cast<double>(r.m_pDeviceRawData[k]), 3) + QStringLiteral(",") + crlf);
            continue;
        }
        const double* L = r.m_pLightLevel;
        const double* M = r.m_pMeanRadius;
        const int s = r.m_nCheckPoint > 1 ? r.m_nCheckPoint - 1 : 0;
        if (!L || !M || s >= r.m_nPoints)
            continue;
        CBiquad a, b;
        a.DesignLowPass(4.0, 0.12, 0);
        b.DesignLowPass(4.0, 0.12, 0);
        for (int k = 0; k < 40; ++k) {
            a.ProcessSample(L[s]);
            b.ProcessSample(M[s] * L[s]);
        }
        for (int k = s; k < r.m_nPoints; ++k) {
            double dLight = a.ProcessSample(L[k]);
            double dRadius = b.ProcessSample(M[k] * L[k]) / dLight;
            if (!bUncalibrated) {
                dLight = (dLight - r.m_dCheckLightLevel) /
                         (r.m_dWaterLevel - r.m_dCheckLightLevel + 0.00001) * 100;
                dRadius = dRadius / (r.m_dCheckMeanRadius + 0.00001);
            }
            put(FormatFixed(dLight, 3) + QStringLiteral(", ") + FormatFixed(dRadius, 3) + QStringLiteral(",") + crlf);
        }
    }
    return out;
}

void CZorvDoc::OnExportData()
{
    FileDialogRequest rq;
    rq.folder = LastFolder();
    rq.filter = QString::fromLatin1(kTextFilter);
    rq.defaultExt = QStringLiteral("txt");
    rq.bConfirmOverwrite = true;
    QString path;
    if (!FileDialogs().GetSaveFileName(rq, path))
        return;
    const bool bUncalibrated = m_pView && m_pView->IsUncalibrated();
    QByteArray text;
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        text = ExportText(bUncalibrated);
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        AfxMessageBox(IDS_FILE_NOT_OPENED);
}

void CZorvDoc::OnCloseDocument()
{
    // Nothing to write: no record shown, a damaged file, or no file there
    // (never opened, or moved away).
    if (m_pRecords->GetCount() == 0 || m_bDamaged || !QFileInfo::exists(m_strPathName))
        return;
    const int nCurrent = CurrentIndexForFile();
    bool bOpened;
    {
        std::lock_guard<std::recursive_mutex> lock(g_csRecords);
        QFile f(m_strPathName);
        bOpened = f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
        // Only into a header that is there: a file still empty keeps no index.
        if (bOpened && HasWholeHeader(f)) {
            m_pRecords->m_nCurrent = nCurrent;
            char buf[4];
            qToLittleEndian<int32_t>(nCurrent, buf);
            if (f.seek(DOC_CURRENT_OFFSET))
                f.write(buf, 4);
        }
    }
    if (!bOpened)
        AfxMessageBox(IDS_FILE_NOT_OPENED);
}

} // namespace zorv
