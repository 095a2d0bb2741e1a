#pragma once
// The program's run: the Qt application, then the application object on the
// HID backend given, which is chosen here and nowhere else. The program ends
// when its main frame has closed.
#include "app/zorvapp.h"
#include "dialogs/windowplacement.h"
#include "instrument/hidbackend.h"

#include <QApplication>

#include <functional>
#include <memory>

namespace zorv {

// Runs once the Qt application and the application object exist, before the
// start-up; what it returns lives until the event loop has ended and the
// application has finished its exit work.
using ApplicationHook = std::function<std::unique_ptr<QObject>(CZorvApp&)>;

// The event loop ends once the main frame has closed. exit() rather than
// quit(): quit() first asks every window to close, and a channel window,
// which asks its owner to close it, refuses.
inline void EndWithMainFrame(CZorvApp& theApp)
{
    QObject::connect(
        &theApp, &CZorvApp::mainFrameClosed, &theApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

inline int RunApplication(int argc, char** argv, HidBackend& backend, const ApplicationHook& hook = {})
{
    SetHidBackend(&backend);
    QApplication app(argc, argv);
    // Channel windows are top-level windows of their own; they end with the
    // main frame, not the other way round.
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop entry that the installation puts in place; the window icon
    // is set by the start-up.
    QGuiApplication::setDesktopFileName(QStringLiteral("zorv"));
    // A window whose frame would leave its screen's work area is moved back
    // onto it; questions remember the window that asked them.
    InstallWindowKeeper();

    int nResult = 0;
    {
        CZorvApp theApp;
        const std::unique_ptr<QObject> pHooked = hook ? hook(theApp) : nullptr;
        if (!theApp.InitInstance(QApplication::arguments()))
            return 0;
        EndWithMainFrame(theApp);
        QApplication::exec();
        nResult = theApp.ExitInstance();
    }
    return nResult;
}

} // namespace zorv
