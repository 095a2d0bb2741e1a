// The program's entry: the Qt application, then the application object; the
// program ends when its main frame has closed.
#include "app/zorvapp.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Channel windows are top-level windows of their own; they end with the
    // main frame, not the other way round.
    QApplication::setQuitOnLastWindowClosed(false);
    // The desktop entry and the icon that the installation puts in place.
    QGuiApplication::setDesktopFileName(QStringLiteral("zorv"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("zorv")));

    int nResult = 0;
    {
        zorv::CZorvApp theApp;
        if (!theApp.InitInstance(QApplication::arguments()))
            return 0;
        QObject::connect(&theApp, &zorv::CZorvApp::mainFrameClosed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        QApplication::exec();
        nResult = theApp.ExitInstance();
    }
    return nResult;
}
