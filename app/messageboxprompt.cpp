#include "app/messageboxprompt.h"

#include "channels/guibridge.h"
#include "res/texts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include <cstdio>

namespace zorv {
namespace {

constexpr int IDS_APP_TITLE = 57344;

QWidget* DialogParent()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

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
    QMessageBox box(DialogParent());
    box.setWindowTitle(caption);
    box.setText(text);
    PrepareMessageBox(box, type);
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return CGuiBridge::UnansweredBox(type);
    }
}

bool CQtFileDialogs::GetOpenFileName(const FileDialogRequest& request, QString& path)
{
    QFileDialog dlg(DialogParent());
    Prepare(dlg, request);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // A new name is accepted: the document creates the file.
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::ReadOnly, false);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    path = WithDefaultExt(dlg.selectedFiles().first(), request.defaultExt);
    return true;
}

bool CQtFileDialogs::GetSaveFileName(const FileDialogRequest& request, QString& path)
{
    QFileDialog dlg(DialogParent());
    Prepare(dlg, request);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.bConfirmOverwrite);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    path = WithDefaultExt(dlg.selectedFiles().first(), request.defaultExt);
    return true;
}

} // namespace zorv
