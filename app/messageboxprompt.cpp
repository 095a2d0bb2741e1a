#include "app/messageboxprompt.h"

#include "channels/guibridge.h"
#include "channels/openbox.h"
#include "dialogs/modaldialog.h"
#include "res/texts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

#include <cstdio>

namespace zorv {
namespace {

// The main window, which stays while any question is up; before it is shown
// (a document of the command line that cannot be opened) none, so that the
// dialog stands in the middle of the screen.
QWidget* DialogParent(const CGuiBridge& bridge)
{
    QWidget* pMain = bridge.GetParentWindow();
    return pMain && pMain->isVisible() ? pMain : nullptr;
}

// A dialog of its own on the heap, deleted when it is done unless it went
// with its parent during the loop.
template <class Dialog>
class OwnDialog {
public:
    explicit OwnDialog(QWidget* pParent) : m_p(new Dialog(pParent)) {}
    ~OwnDialog() { delete m_p.data(); }
    OwnDialog(const OwnDialog&) = delete;
    OwnDialog& operator=(const OwnDialog&) = delete;
    Dialog* operator->() const { return m_p.data(); }
    Dialog& operator*() const { return *m_p; }
    explicit operator bool() const { return !m_p.isNull(); }

private:
    QPointer<Dialog> m_p;
};

// The default extension goes onto a name typed without one.
QString WithDefaultExt(const QString& path, const QString& ext)
{
    if (path.isEmpty() || ext.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}

// A folder that does not exist yet (the default one before the first Cancel)
// shows its nearest existing parent rather than the working folder.
QString ExistingFolder(const QString& folder)
{
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

void Prepare(QFileDialog& dlg, const FileDialogRequest& r)
{
    if (!r.title.isEmpty())
        dlg.setWindowTitle(r.title);
    if (!r.folder.isEmpty())
        dlg.setDirectory(ExistingFolder(r.folder));
    if (!r.defaultName.isEmpty())
        dlg.selectFile(r.defaultName);
    const QString filter = FileDialogFilterForQt(r.filter);
    if (!filter.isEmpty())
        dlg.setNameFilter(filter);
    if (!r.defaultExt.isEmpty())
        dlg.setDefaultSuffix(r.defaultExt);
}

} // namespace

CMessageBoxPrompt::CMessageBoxPrompt(CGuiBridge& bridge, QObject* parent)
    : QObject(parent), m_bridge(bridge)
{
}

int CMessageBoxPrompt::Message(const QString& text, unsigned type, int nTextId)
{
    return MessageWithCaption(text, LoadText(IDS_APP_TITLE), type, nTextId);
}

int CMessageBoxPrompt::MessageWithCaption(const QString& text, const QString& caption, unsigned type, int)
{
    if (QThread::currentThread() == thread())
        return Show(text, caption, type);
    // Another thread: the user-interface thread shows the box, this one waits.
    bool bAnswered = false;
    const int nResult = m_bridge.MessageBox(text, caption, type, &bAnswered);
    if (!bAnswered) // nobody saw it, the program ending; it is not lost all the same
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return nResult;
}

int CMessageBoxPrompt::Show(const QString& text, const QString& caption, unsigned type)
{
    OwnDialog<QMessageBox> box(DialogParent(m_bridge));
    box->setWindowTitle(caption);
    box->setText(text);
    PrepareMessageBox(*box, type);
    RunModal(*box);
    return box ? MessageBoxAnswer(*box, type) : CGuiBridge::UnansweredBox(type);
}

bool CQtFileDialogs::GetOpenFileName(const FileDialogRequest& request, QString& path)
{
    OwnDialog<QFileDialog> dlg(DialogParent(m_bridge));
    Prepare(*dlg, request);
    dlg->setAcceptMode(QFileDialog::AcceptOpen);
    // A new name is accepted: the document creates the file.
    dlg->setFileMode(QFileDialog::AnyFile);
    dlg->setOption(QFileDialog::ReadOnly, false);
    if (RunModal(*dlg) != QDialog::Accepted || !dlg || dlg->selectedFiles().isEmpty())
        return false;
    path = WithDefaultExt(dlg->selectedFiles().first(), request.defaultExt);
    return true;
}

bool CQtFileDialogs::GetSaveFileName(const FileDialogRequest& request, QString& path)
{
    OwnDialog<QFileDialog> dlg(DialogParent(m_bridge));
    Prepare(*dlg, request);
    dlg->setAcceptMode(QFileDialog::AcceptSave);
    dlg->setFileMode(QFileDialog::AnyFile);
    dlg->setOption(QFileDialog::DontConfirmOverwrite, !request.bConfirmOverwrite);
    if (RunModal(*dlg) != QDialog::Accepted || !dlg || dlg->selectedFiles().isEmpty())
        return false;
    path = WithDefaultExt(dlg->selectedFiles().first(), request.defaultExt);
    return true;
}

} // namespace zorv
