#include "dialogs/modaldialog.h"

#include "dialogs/windowplacement.h"

#include <QColorDialog>
#include <QDialog>
#include <QPointer>

#include <vector>

namespace zorv {
namespace {

// All of it is the user-interface thread's.
ModalRunner& Runner()
{
    static ModalRunner runner;
    return runner;
}

int g_nLoops = 0;

std::vector<QPointer<QWidget>>& WaitingWindows()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

// The last loop has returned into the handler that started it; the windows
// go once that handler has returned too.
void ReleaseWaitingWindows()
{
    std::vector<QPointer<QWidget>> windows;
    windows.swap(WaitingWindows());
    for (const QPointer<QWidget>& w : windows)
        if (w)
            w->deleteLater();
}

class LoopCount {
public:
    LoopCount() { ++g_nLoops; }
    ~LoopCount()
    {
        if (--g_nLoops == 0)
            ReleaseWaitingWindows();
    }
    LoopCount(const LoopCount&) = delete;
    LoopCount& operator=(const LoopCount&) = delete;
};

} // namespace

void SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

int ModalLoopDepth() { return g_nLoops; }

int RunModal(QDialog& dlg)
{
    const QPointer<QDialog> guard(&dlg);
    int nResult = QDialog::Rejected;
    {
        const LoopCount loop;
        // In front of the window that asks, which is in front again afterwards.
        CAskingWindow asking(dlg);
        // A copy: the runner may be replaced while it runs.
        const ModalRunner runner = Runner();
        nResult = runner ? runner(dlg) : dlg.exec();
        asking.Done();
    }
    return guard ? nResult : int(QDialog::Rejected);
}

void DeleteWindowLater(QWidget* pWindow)
{
    if (!pWindow)
        return;
    pWindow->hide();
    if (g_nLoops == 0)
        pWindow->deleteLater();
    else
        WaitingWindows().emplace_back(pWindow);
}

bool ChooseColor(QWidget* parent, const QColor& start, QColor& chosen)
{
    QColorDialog dlg(start, parent);
    if (RunModal(dlg) != QDialog::Accepted)
        return false;
    chosen = dlg.currentColor();
    return true;
}

} // namespace zorv
