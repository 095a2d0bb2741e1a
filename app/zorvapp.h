#pragma once
// The application object: start-up as the single running copy, the language,
// the document with the instrument session beside it and the frame and view
// that show them, the recent-file list, the about box,
// the printer, and the order in which everything ends.
#include "instrument/usbdevicelist.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class QPrinter;
class QTranslator;

namespace zorv {

class CAboutDlg;
class CCounter;
class CGuiBridge;
class CInstrumentSession;
class CMainFrame;
class CMessageBoxPrompt;
class CPrintPropertiesDlg;
class CQtFileDialogs;
class CShapeEvaluator;
class CSingleInstance;
class CZorvDoc;
class CZorvView;

// The command line as the start-up reads it.
struct CCommandLineInfo {
    QStringList arguments;   // with the program name first
    QString strFileName;     // a document argument, or empty
    bool bDebug = false;     // the Debug menu stays
    void Parse(const QStringList& args);
};

class CZorvApp : public QObject {
    Q_OBJECT
public:
    static constexpr int kRecentFileCount = 4;

    CZorvApp();
    ~CZorvApp() override;

    // Tests: lock and server names of their own (full paths may be given).
    void SetInstanceNames(const QString& lockName, const QString& serverName);
    // Tests: keep the prompt and file dialogs they set instead of message
    // boxes and file dialogs.
    void SetUseMessageBoxes(bool bUse) { m_bMessageBoxes = bUse; }

    // False when the program is to end: another copy runs (it was asked to
    // come forward) or the start failed.
    bool InitInstance(const QStringList& arguments);
    // Writes the recent-file list back, then stops every reading thread and
    // waits for it. Returns the exit code.
    int ExitInstance();

    void AddToRecentFileList(const QString& path);
    const QStringList& GetRecentFiles() const { return m_recentFiles; }
    bool OnOpenRecentFile(int nCommandId);
    // A document named on this copy's command line or handed over by a later
    // copy: a missing file is reported here; otherwise the document asks
    // about changed records and opens it as File/Open does (it reports a file
    // it cannot read itself). False when it was not opened.
    bool OpenNamedDocument(const QString& path);
    // A later copy handed over a document. It is opened as a recent file is
    // (OpenNamedDocument, with the document's question) once nothing of this
    // copy depends on the open document (IsDocumentSwitchBlocked). Until then
    // it waits and the user is told so; one handed over later takes its
    // place, and the user is told which one will not be opened.
    void OpenFromOtherCopy(const QString& path);
    // The open document must stay: a channel is in use (a start with its
    // prompt or initialisation wait, a channel window up to its save answer,
    // a von Willebrand window, the water calibration, the counter, the shape
    // factor), whose records go into the file open when it began, or a
    // dialog waits for an answer (the first-second Open among them).
    bool IsDocumentSwitchBlocked() const;
    // The handed-over document still waiting; empty when none waits.
    const QString& GetHandedDocument() const { return m_strHandedDocument; }
    void OnAppAbout();
    void RunPrinterSetup();
    // The device name of the application's printer; empty while none is chosen.
    QString GetPrinterDeviceName() const;
    // The application's printer, made for the default printer when first asked.
    QPrinter* GetPrinter();

    CMainFrame* GetMainWnd() const { return m_pMainWnd; }
    CZorvDoc* GetDocument() const { return m_pDocument.get(); }
    // The document's platelet counter, made with the document.
    CCounter* GetCounter() const { return m_pCounter.get(); }
    // The document's shape-factor evaluation; its run is awaited at exit.
    CShapeEvaluator* GetShapeEvaluator() const { return m_pShape.get(); }
    CZorvView* GetView() const { return m_pView; }
    // The instrument session beside the document, which the view shows.
    CInstrumentSession* GetSession() const { return m_pSession.get(); }
    CSingleInstance* GetInstance() const { return m_pInstance.get(); }
    // The hand-over of worker threads' dialogs and boxes to this thread.
    CGuiBridge* GetGuiBridge() const { return m_pBridge.get(); }
    // The print properties: the view's, read again once the instrument is known.
    CPrintPropertiesDlg* GetPrintPropertiesDlg() const;
    const QString& GetHelpPath() const { return m_strHelpPath; }

    CUsbDeviceList m_devices;
    CCommandLineInfo m_cmdInfo;

signals:
    // The main frame has closed; the event loop may end.
    void mainFrameClosed();

private:
    void LoadStdProfileSettings();
    void SaveStdProfileSettings();
    void RegisterCommands();
    void LoadQtTranslation(bool bRussian);
    void SkipStartupOpen();
    void OpenHandedDocument();
    void BringWaitingWindowsForward();
    static QString HelpFilePath();

    std::unique_ptr<CSingleInstance> m_pInstance;
    std::unique_ptr<CGuiBridge> m_pBridge;
    std::unique_ptr<CMessageBoxPrompt> m_pPrompt;
    std::unique_ptr<CQtFileDialogs> m_pFileDialogs;
    std::unique_ptr<CZorvDoc> m_pDocument;
    // Outlives the frame and the view that show it.
    std::unique_ptr<CInstrumentSession> m_pSession;
    // The channel-1 procedures go before the document.
    std::unique_ptr<CCounter> m_pCounter;
    std::unique_ptr<CShapeEvaluator> m_pShape;
    CMainFrame* m_pMainWnd = nullptr; // deleted with the application
    CZorvView* m_pView = nullptr;     // owned by the frame
    std::unique_ptr<CUsbDeviceWatcher> m_pWatcher;
    std::unique_ptr<QPrinter> m_pPrinter;
    std::unique_ptr<QTranslator> m_pQtTranslator;
    QString m_strHandedDocument;
    QTimer m_handedRetry; // while IsDocumentSwitchBlocked keeps it waiting
    bool m_bTellingHanded = false; // the box about it is up
    QStringList m_recentFiles;
    QString m_strHelpPath;
    bool m_bRecentLoaded = false;
    bool m_bMessageBoxes = true;
};

// The one application object, null before it is made and after it is gone.
CZorvApp* AfxGetApp();

} // namespace zorv
