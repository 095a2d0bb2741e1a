#include "app/zorvapp.h"

#include "app/aboutdlg.h"
#include "app/mainframe.h"
#include "app/messageboxprompt.h"
#include "app/programicon.h"
#include "app/singleinstance.h"
#include "channels/counter.h"
#include "channels/guibridge.h"
#include "channels/procedurerun.h"
#include "channels/shapeevaluator.h"
#include "dialogs/modaldialog.h"
#include "instrument/measurementengine.h"
#include "lib/prompt.h"
#include "lib/uilanguage.h"
#include "output/printpropertiesdlg.h"
#include "records/registry.h"
#include "records/settingsstore.h"
#include "records/zorvdoc.h"
#include "res/commandids.h"
#include "res/texts.h"
#include "session/channeloccupancy.h"
#include "session/instrumentsession.h"
#include "view/zorvview.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTranslator>
#include <QWidget>

#include <atomic>
#include <utility>

// Program-wide objects and their order. Before main() runs, static
// construction makes the single-instance names (app/singleinstance.cpp), the
// thread-start lock, the record-list lock g_csRecords, the measurement engine
// g_engine and the settings store g_settings; none of them needs another at
// construction. The application object is made in main() right after the Qt
// application, so that its device watch has an event loop; it goes first at
// exit: ExitInstance stops and awaits every reading thread before the frame,
// the document and the Qt application go, and the static objects follow.

namespace zorv {
namespace {

const QString kRecentSection = QStringLiteral("Recent File List");

// The first application object made; a test may make a later copy beside it.
std::atomic<CZorvApp*> g_pApp{nullptr};

} // namespace

CZorvApp* AfxGetApp() { return g_pApp.load(); }

void CCommandLineInfo::Parse(const QStringList& args)
{
    arguments = args;
    strFileName.clear();
    // Switches are passed over; the first argument that is no switch names a
    // document. Here a full path starts with "/" too, so "/" begins a switch
    // only as a single word ("/d").
    for (int i = 1; i < args.size() && strFileName.isEmpty(); ++i) {
        const QString& a = args[i];
        const bool bSwitch = a.startsWith(QLatin1Char('-')) ||
                             (a.startsWith(QLatin1Char('/')) && a.indexOf(QLatin1Char('/'), 1) < 0);
        if (!a.isEmpty() && !bSwitch)
            strFileName = a;
    }
    // The substrings test the first argument; a document given there by its
    // full path is no switch, though paths here are full of "/d".
    const bool bFirstIsDocument = args.size() > 1 && !strFileName.isEmpty() && args[1] == strFileName;
    bDebug = CMainFrame::IsDebugArgument(args) && !(bFirstIsDocument && QDir::isAbsolutePath(strFileName));
}

CZorvApp::CZorvApp()
    : m_pInstance(std::make_unique<CSingleInstance>())
{
    m_handedRetry.setSingleShot(true);
    m_handedRetry.setInterval(250);
    connect(&m_handedRetry, &QTimer::timeout, this, &CZorvApp::OpenHandedDocument);
    CZorvApp* pNone = nullptr;
    g_pApp.compare_exchange_strong(pNone, this);
}

CZorvApp::~CZorvApp()
{
    // Runs still going take their Cancel paths and are joined.
    EndProcedureRuns();
    m_pWatcher.reset();
    delete m_pMainWnd; // with the view, before the document it shows
    m_pMainWnd = nullptr;
    m_pView = nullptr;
    m_pCounter.reset(); // their runs have been joined
    m_pShape.reset();
    m_pSession.reset();
    m_pDocument.reset();
    if (m_pPrompt) {
        SetPrompt(nullptr);
        m_pPrompt.reset();
    }
    if (m_pBridge) {
        SetGuiBridge(nullptr);
        m_pBridge->Close();
        m_pBridge.reset();
    }
    if (m_pFileDialogs) {
        SetFileDialogs(nullptr);
        m_pFileDialogs.reset();
    }
    if (m_pQtTranslator)
        QCoreApplication::removeTranslator(m_pQtTranslator.get());
    CZorvApp* pThis = this;
    g_pApp.compare_exchange_strong(pThis, nullptr);
}

CPrintPropertiesDlg* CZorvApp::GetPrintPropertiesDlg() const { return m_pView ? &m_pView->m_dlgPrint : nullptr; }

void CZorvApp::SetInstanceNames(const QString& lockName, const QString& serverName)
{
    m_pInstance->SetNames(lockName, serverName);
}

QString CZorvApp::HelpFilePath()
{
    // The program's path with the extension ".chm"; an installed program
    // keeps it with its shared files.
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString name = exe.completeBaseName() + QStringLiteral(".chm");
    const QString beside = exe.dir().filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    const QString shared = QDir(exe.dir().filePath(QStringLiteral("../share/zorv"))).filePath(name);
    if (QFileInfo::exists(shared))
        return QDir::cleanPath(shared);
    return beside;
}

bool CZorvApp::InitInstance(const QStringList& arguments)
{
    m_cmdInfo.Parse(arguments);
    // A document is named by its full path from here on: a later copy hands
    // it to a running copy that may work in another folder.
    const QString strDocument =
        m_cmdInfo.strFileName.isEmpty() ? QString() : QFileInfo(m_cmdInfo.strFileName).absoluteFilePath();

    // 1. Only one copy: a later one hands over to the running one (with its
    // document) and ends without a window or a message, whether or not the
    // other answered.
    if (!m_pInstance->TryBecomeFirst()) {
        m_pInstance->HandOverToRunningCopy(200, strDocument);
        return false;
    }

    // 2. Messages and file names of the lower folders go to the user from now
    // on; workers hand theirs over to this thread.
    m_pBridge = std::make_unique<CGuiBridge>();
    SetGuiBridge(m_pBridge.get());
    if (m_bMessageBoxes) {
        m_pPrompt = std::make_unique<CMessageBoxPrompt>(*m_pBridge);
        SetPrompt(m_pPrompt.get());
        m_pFileDialogs = std::make_unique<CQtFileDialogs>(*m_pBridge);
        SetFileDialogs(m_pFileDialogs.get());
    }

    // 3. Help file; 4. the maker's key (the profile is Tarvik/zorv).
    m_strHelpPath = HelpFilePath();
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(LoadText(IDS_APP_TITLE));

    // 5. The recent-file list, four entries.
    LoadStdProfileSettings();

    // 6. The language, before any window loads its texts.
    const bool bRussian = g_settings.IsLanguageNotEnglish();
    if (bRussian)
        SetUILanguage(LANG_RUSSIAN, SUBLANG_NEUTRAL);
    else
        SetUILanguage(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    LoadQtTranslation(bRussian);
    QCoreApplication::setApplicationName(LoadText(IDS_APP_TITLE));
    QApplication::setWindowIcon(ProgramIcon());

    // The settings store reads the instrument's status through the engine.
    g_settings.SetStatusSource([](int nChannel) { return g_engine.GetStatus(nChannel); });

    // 7. The document with its frame and view.
    m_pDocument = std::make_unique<CZorvDoc>();
    m_pCounter = std::make_unique<CCounter>(m_pDocument.get());
    m_pMainWnd = new CMainFrame(m_pDocument.get());
    if (!m_pMainWnd->OnCreate()) {
        delete m_pMainWnd;
        m_pMainWnd = nullptr;
        return false;
    }
    // The supervision's time origin is the session's making, with the view.
    m_pSession = std::make_unique<CInstrumentSession>(g_occupancy, g_engine, g_settings);
    m_pView = new CZorvView(m_pDocument.get(), m_pMainWnd, nullptr, m_pSession.get());
    m_pShape = std::make_unique<CShapeEvaluator>(m_pDocument.get());
    m_pView->SetShapeEvaluator(m_pShape.get());
    m_pView->SetRecentFileSink([this](const QString& path) { AddToRecentFileList(path); });
    m_pView->SetPrinterHooks([this] { return GetPrinter(); }, [this] { return GetPrinterDeviceName(); },
                             [this] { RunPrinterSetup(); });
    m_pView->SetCounter(m_pCounter.get());
    m_pMainWnd->SetView(m_pView);
    m_pBridge->SetParentWindow(m_pMainWnd);
    m_pMainWnd->SetHelpPath(m_strHelpPath);
    m_pMainWnd->SetDeviceList(&m_devices);
    RegisterCommands();
    m_pMainWnd->SetRecentFiles(m_recentFiles);
    connect(m_pMainWnd, &CMainFrame::frameClosed, this, &CZorvApp::mainFrameClosed);

    // 8. The command line: a document argument opens with its records, and
    // the first-second Open dialog is not wanted then. One that cannot be
    // opened ends the program after its message, shown before any window.
    m_pMainWnd->ApplyDebugSwitch(m_cmdInfo.bDebug);
    if (!strDocument.isEmpty()) {
        SkipStartupOpen();
        m_pSession->HoldSupervision(true);
        const bool bOpened = OpenNamedDocument(strDocument);
        m_pSession->HoldSupervision(false);
        if (!bOpened)
            return false;
    }

    // 9. Show the main window; from now on a starting copy finds it. Its
    // document is opened once the talk with it has ended.
    m_pMainWnd->show();
    connect(m_pInstance.get(), &CSingleInstance::activateRequested, m_pMainWnd,
            &CMainFrame::ActivateFromOtherCopy);
    connect(m_pInstance.get(), &CSingleInstance::openRequested, this, &CZorvApp::OpenFromOtherCopy,
            Qt::QueuedConnection);
    m_pInstance->SetResponder([this] { return m_pMainWnd ? m_pMainWnd->OnAreYouMe() : QByteArray(); });
    m_pInstance->Listen();

    // 10. Device arrivals and removals.
    m_devices.RegisterForNotifications();
    m_pWatcher = std::make_unique<CUsbDeviceWatcher>(m_devices);
    // The channel commands follow the devices at once.
    connect(m_pWatcher.get(), &CUsbDeviceWatcher::DevicesChanged, m_pMainWnd, &CMainFrame::OnIdleUpdateCmdUI);
    return true;
}

int CZorvApp::ExitInstance()
{
    // No events are handled from here on: a thread asking the user now must
    // not wait for an answer while this thread waits for it.
    if (m_pBridge)
        m_pBridge->Close();
    // The frame joined the procedures when it closed; should the loop have
    // ended otherwise, they take their Cancel paths and end here.
    EndProcedureRuns();
    SaveStdProfileSettings();
    // Every reading thread has ended before anything it uses goes away.
    g_engine.StopAllReadingThreads();
    return 0;
}

void CZorvApp::LoadQtTranslation(bool bRussian)
{
    // Qt's own texts (file dialogs, standard buttons, the overwrite
    // question) in the program's language; English needs none. Without the
    // translation files they stay English.
    if (m_pQtTranslator) {
        QCoreApplication::removeTranslator(m_pQtTranslator.get());
        m_pQtTranslator.reset();
    }
    if (!bRussian)
        return;
    auto pTranslator = std::make_unique<QTranslator>();
    if (pTranslator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(pTranslator.get()))
        m_pQtTranslator = std::move(pTranslator);
}

void CZorvApp::SkipStartupOpen()
{
    if (m_pSession)
        m_pSession->SkipStartupOpen();
}

bool CZorvApp::OpenNamedDocument(const QString& path)
{
    if (!m_pDocument)
        return false;
    // The document would make a new file under a name that is not there.
    if (!QFileInfo::exists(path)) {
        const QString text = LoadText(IDS_DOCUMENT_MISSING).replace(QLatin1String("%s"), QDir::toNativeSeparators(path));
        Prompt().Message(text, MB_OK | MB_ICONEXCLAMATION, IDS_DOCUMENT_MISSING);
        return false;
    }
    if (!m_pDocument->OpenDocument(path))
        return false;
    g_settings.SetLastOpenSavePath(path);
    AddToRecentFileList(path);
    return true;
}

void CZorvApp::OpenFromOtherCopy(const QString& path)
{
    if (path.isEmpty())
        return;
    // One waits at a time: opened one after the other, each would only
    // replace the one before, with a question each time.
    const QString strBefore = std::exchange(m_strHandedDocument, path);
    // The box about an earlier one is up: once it is answered, it is
    // followed by one about this.
    if (m_bTellingHanded)
        return;
    QString strGivenUp = strBefore == path ? QString() : strBefore;
    if (strGivenUp.isEmpty() && !IsDocumentSwitchBlocked()) {
        OpenHandedDocument();
        return;
    }
    // The user asked for the file and does not see it open: the box says
    // why, and which file is given up for it.
    m_handedRetry.start();
    m_bTellingHanded = true;
    for (;;) {
        const QString strTold = m_strHandedDocument;
        const QString text =
            strGivenUp.isEmpty()
                ? LoadText(IDS_HANDED_DOCUMENT_WAITS).arg(QDir::toNativeSeparators(strTold))
                : LoadText(IDS_HANDED_DOCUMENT_REPLACED)
                      .arg(QDir::toNativeSeparators(strGivenUp), QDir::toNativeSeparators(strTold));
        Prompt().Message(text, MB_OK | MB_ICONINFORMATION,
                         strGivenUp.isEmpty() ? IDS_HANDED_DOCUMENT_WAITS : IDS_HANDED_DOCUMENT_REPLACED);
        if (m_strHandedDocument == strTold)
            break;
        strGivenUp = strTold; // another came while the box was up
    }
    m_bTellingHanded = false;
    // The main window came forward for the starting copy, with the box.
    BringWaitingWindowsForward();
    OpenHandedDocument();
}

bool CZorvApp::IsDocumentSwitchBlocked() const
{
    // A modal loop of RunModal counts before its dialog shows and while a
    // test answers it.
    if (QApplication::activeModalWidget() || ModalLoopDepth() > 0)
        return true;
    CChannelOccupancy& occupancy = m_pSession ? m_pSession->GetOccupancy() : g_occupancy;
    for (int ch = 0; ch < CChannelOccupancy::kChannels; ++ch)
        if (!occupancy.IsFree(ch))
            return true;
    return false;
}

void CZorvApp::OpenHandedDocument()
{
    if (m_strHandedDocument.isEmpty())
        return;
    if (IsDocumentSwitchBlocked()) {
        m_handedRetry.start();
        return;
    }
    m_handedRetry.stop();
    // As a recent file: the question about changed records first; a No
    // to opening (or a failed save) leaves the open document as it is.
    if (OpenNamedDocument(std::exchange(m_strHandedDocument, QString())))
        SkipStartupOpen();
}

void CZorvApp::BringWaitingWindowsForward()
{
    // What keeps the document waiting goes in front of the main window
    // again, so that no pending save is hidden behind it: windows first, then
    // dialogs (their own stay above them), and the dialog that waits for an
    // answer last, with the focus.
    QWidget* pModal = QApplication::activeModalWidget();
    QWidget* pFocus = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const Qt::WindowType kind : {Qt::Window, Qt::Dialog}) {
        for (QWidget* w : windows) {
            if (w == m_pMainWnd || w == pModal || !w->isVisible() || w->windowType() != kind)
                continue;
            w->raise();
            pFocus = w;
        }
    }
    if (pModal) {
        pModal->raise();
        pFocus = pModal;
    }
    if (pFocus)
        pFocus->activateWindow();
}

void CZorvApp::RegisterCommands()
{
    m_pMainWnd->SetCommandHandler(ID_APP_ABOUT, [this] { OnAppAbout(); });
    m_pMainWnd->SetCommandHandler(ID_FILE_PRINT_SETUP, [this] { RunPrinterSetup(); });
    for (int id = ID_FILE_MRU_FILE1; id < ID_FILE_MRU_FILE1 + kRecentFileCount; ++id)
        m_pMainWnd->SetCommandHandler(id, [this, id] { OnOpenRecentFile(id); });
}

void CZorvApp::LoadStdProfileSettings()
{
    Registry reg(RegistryScope::User);
    m_recentFiles.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString path = reg.GetString(kRecentSection, QStringLiteral("File%1").arg(i));
        if (!path.isEmpty())
            m_recentFiles << path;
    }
    m_bRecentLoaded = true;
}

void CZorvApp::SaveStdProfileSettings()
{
    if (!m_bRecentLoaded)
        return;
    Registry reg(RegistryScope::User);
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (i <= m_recentFiles.size())
            reg.WriteString(kRecentSection, key, m_recentFiles[i - 1]);
        else
            reg.DeleteValue(kRecentSection, key);
    }
}

void CZorvApp::AddToRecentFileList(const QString& path)
{
    if (!m_bRecentLoaded || path.isEmpty())
        return;
    const QString full = QFileInfo(path).absoluteFilePath();
    m_recentFiles.removeAll(full);
    m_recentFiles.prepend(full);
    while (m_recentFiles.size() > kRecentFileCount)
        m_recentFiles.removeLast();
    if (m_pMainWnd)
        m_pMainWnd->SetRecentFiles(m_recentFiles);
}

bool CZorvApp::OnOpenRecentFile(int nCommandId)
{
    const int nIndex = nCommandId - ID_FILE_MRU_FILE1;
    if (nIndex < 0 || nIndex >= m_recentFiles.size())
        return true;
    const QString path = m_recentFiles[nIndex];
    if (!QFileInfo::exists(path)) {
        AfxMessageBox(IDS_FILE_NOT_OPENED, MB_OK);
        return true; // the entry stays
    }
    // The document asks about changed records, leaves the imported mode and
    // opens the file; a file it cannot load leaves the list. When saving the
    // changed records failed the file was not tried (the open flag stays),
    // and its entry stays too.
    if (m_pDocument && !m_pDocument->OpenDocument(path) && !m_pDocument->IsOpenFlagSet()) {
        m_recentFiles.removeAll(path);
        if (m_pMainWnd)
            m_pMainWnd->SetRecentFiles(m_recentFiles);
    }
    return true;
}

void CZorvApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainWnd);
    RunModal(dlg);
}

QPrinter* CZorvApp::GetPrinter()
{
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    return m_pPrinter.get();
}

void CZorvApp::RunPrinterSetup()
{
    QPrinter* pPrinter = GetPrinter();
    QPrintDialog dlg(pPrinter, m_pMainWnd);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, false);
    RunModal(dlg);
}

QString CZorvApp::GetPrinterDeviceName() const
{
    return m_pPrinter ? m_pPrinter->printerName() : QString();
}

} // namespace zorv
