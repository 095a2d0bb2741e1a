#pragma once
// The one document of the program: the open document file and its records.
// A document file is always open once the first open has run; every new
// record is appended to it at once, and the whole file is rewritten on Save.
#include "records/listviewitems.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace zorv {

// What the document needs of the view (and, through it, of the main window
// and the application). The application's view implements it.
class IZorvDocView {
public:
    virtual ~IZorvDocView() = default;
    // The record list control shows nCount rows.
    virtual void SetRecordCount(int nCount) = 0;
    // After an open: the record list takes the focus and row nRow is selected,
    // focused and scrolled into view (a row past the end selects nothing).
    virtual void ShowCurrentRecord(int nRow) = 0;
    // The first selected row of the record list, or -1 when none is selected.
    virtual int GetFirstSelectedRecord() = 0;
    // The curve window is redrawn.
    virtual void RedrawCurves() = 0;
    // The view leaves the imported mode: SetImportedMode(FALSE), m_bImported = 0.
    virtual void LeaveImportedMode() = 0;
    // The view shows uncalibrated curves (m_bUncalibrated).
    virtual bool IsUncalibrated() = 0;
    // The main window's title.
    virtual void SetMainWindowTitle(const QString& title) = 0;
    // The application's recent-file list.
    virtual void AddToRecentFileList(const QString& path) = 0;
};

class CZorvDoc {
public:
    CZorvDoc();
    virtual ~CZorvDoc();
    CZorvDoc(const CZorvDoc&) = delete;
    CZorvDoc& operator=(const CZorvDoc&) = delete;

    // Not owned; null (the default) leaves the view out, as in tests.
    void SetView(IZorvDocView* pView) { m_pView = pView; }
    IZorvDocView* GetView() const { return m_pView; }

    // The record list. The pointer stays the same for the document's life; an
    // open replaces the list's contents, not the list.
    ListViewItems* GetRecords() const { return m_pRecords.get(); }
    // Full path of the open document file; "noname.qzv" before the first open.
    const QString& GetPathName() const { return m_strPathName; }

    // New and Open: asks for a file until one is open; Cancel opens (and
    // creates) Noname.qzv in the default folder. The question about the list
    // (AskSave) comes once, after the first file is chosen; when the user
    // keeps the list there (Cancel, or a save that failed) the command ends
    // and the open document stays as it was.
    void OnFileOpen();
    // Opens a file from the recent-file list, dropped on the view or named
    // on the command line: asks about a changed list (AskSave), then opens
    // the file (OpenFile). False when the user kept the list (the open flag
    // is then set and nothing was tried) or the open failed (reported to the
    // user; the open flag is cleared); either way the open document stays as
    // it was: path, records and modified flag. Use this rather than
    // AskSaveAndClear followed by OpenFile, which would leave the old path
    // with an empty list behind a failed open.
    bool OpenDocument(const QString& path);
    // Opens or creates the document file at path and reads it into a new
    // list, which replaces the open one; then the view leaves the imported
    // mode and shows the records. True when the file is open: IsDamaged()
    // then tells whether it was read only up to a damage (message 21000 with
    // the number of records read has been shown). False, with the open flag
    // cleared and nothing of the open document changed, for a wrong format
    // (message 33022) or a file that cannot be read or created (message 33039).
    bool OpenFile(const QString& path);
    // The open file was found damaged (on opening, or by an append): it is
    // never written again under its name. Appends keep their records in the
    // list only, marked modified, and Save asks for another file (Save As);
    // once saved there the document works on that file.
    bool IsDamaged() const { return m_bDamaged; }
    // The question before the list is emptied (an open, an import, closing
    // the main window). When the list holds records that are not in the file
    // (ListViewItems::m_nUnwritten) it names how many and the file, and Yes
    // saves, No gives them up and Cancel keeps them; a list only edited gets
    // the question whether to save the changes, Yes saving. True to go on:
    // nothing to ask, saved, or No. False when the list is to stay as it is:
    // Cancel, or a save that failed (and said why).
    bool AskSave();
    // Empties the list after AskSave; records that came since its answer and
    // are not in the file are asked about first. False, with the list kept,
    // when the user keeps them.
    bool ClearAnswered();
    // AskSave, then ClearAnswered. For the import of old-format files. False,
    // with the list kept, when the user kept it.
    bool AskSaveAndClear();

    // Writes the whole list to the open file without a dialog: the new
    // contents go to a temporary file, synced to the disk, that replaces the
    // old one only when fully written; the folder is synced after. The file
    // then holds every record, also those that appends could not write. A failure
    // is reported with the file and the system's reason (message 23001) and
    // leaves the old file as it was and the list as it is. A damaged
    // file is not replaced: Save then asks for another file as Save As does.
    bool Save();
    // Save and Save As: asks for the file, then saves into it; the document
    // moves to that file only when the save succeeded. The damaged file
    // itself is refused (message 21002) and the question comes again.
    void OnFileSave();
    void OnFileSaveAs() { OnFileSave(); }

    // Writes the newest record of the list behind the file's counted records
    // and then counts it in the header, each step synced to the disk, so that
    // a crash leaves the file with or without the whole record; an empty file
    // takes the whole list with its header. Records that earlier appends could
    // not write (ListViewItems::m_nUnwritten) go first, in list order; when
    // the disk refuses one, those before it are still written and counted.
    // The savers call it right after ListViewItems::Add while holding
    // g_csRecords, from any thread; it shows no message. Returns 0 when every
    // record is in the file, else the id of the message that the caller shows
    // (AppendMessage) once it has released g_csRecords: 21010 when the file
    // cannot be written, 21001 when it is damaged (IsDamaged). The records not
    // written stay in the list, which counts as changed until they are in the
    // file (ListViewItems::IsModified).
    [[nodiscard]] int AppendLastRecord();
    // The text of message nMessage returned by AppendLastRecord: for 21010
    // with the file, the system's reason and the number of records that wait.
    QString AppendMessage(int nMessage) const;
    // Appends the shown record nIndex to another document file in the same
    // crash-safe way, creating it when needed. False when the file is not a
    // document file or is damaged (the open flag is then cleared) or on a
    // file error (the file is left as it was).
    bool AppendRecordToFile(const QString& path, int nIndex);

    // Appends every checked record to a file that the user chooses. A file
    // of another kind stops it (message 32911); records that could not be
    // written are skipped and reported once at the end (message 33039).
    void OnSaveCheckedRecords();
    // Writes the checked records as text to a file that the user chooses.
    void OnExportData();

    // The program's folder under the user's documents.
    static void GetDefaultFolder(QString& path);
    // The file dialogs' filter of document files (IFileDialogs form).
    static QString DocumentFileFilter();
    void AddToRecentFiles(const QString& path);

    // Writes the current record index into the open file's header when the
    // list shows records and the file is there (and not damaged); says
    // nothing when there is nothing to write. The main frame empties the list
    // first, so an ordinary close writes nothing.
    void OnCloseDocument();
    // The document's title is always "qzv" (the print job's name); the main
    // window's title is set apart from it.
    void SetTitle(const QString& title);
    const QString& GetTitle() const { return m_strTitle; }
    bool OnNewDocument() { return true; }

    // Cleared by a failed open or by a target that is no document file.
    bool IsOpenFlagSet() const { return m_bOpenFlag != 0; }

    // Set by the view at the first selection change; the graph drawers draw
    // only while it is set.
    uint8_t m_bCurvesShown = 0;

private:
    enum class OpenResult { opened, failed, unanswered };
    // OpenFile; with bAnswered the list is replaced only while the answer of
    // AskSave covers it (AnswerCovers), else nothing changes and unanswered
    // tells the caller to ask again.
    OpenResult Open(const QString& path, bool bAnswered);
    // No record that is not in the file came since AskSave's answer. Called
    // holding g_csRecords.
    bool AnswerCovers() const;
    bool SaveTo(const QString& path);
    bool SaveWithDialog();
    QByteArray ExportText(bool bUncalibrated) const;
    int CurrentIndexForFile();
    void ShowOpenedFile();
    static QString ContainingFolder(const QString& path);
    QString LastFolder();

    QString m_strPathName;
    std::unique_ptr<ListViewItems> m_pRecords;
    int32_t m_bOpenFlag = 0;
    std::atomic<bool> m_bDamaged{false};
    int m_nAppendError = 0; // errno of the last append that failed
    uint64_t m_nAnsweredAdds = 0; // ListViewItems::m_nAdded when AskSave asked
    QString m_strTitle;
    IZorvDocView* m_pView = nullptr;
};

} // namespace zorv
