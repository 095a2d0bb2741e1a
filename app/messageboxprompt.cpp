#include "app/messageboxprompt.h"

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

CMessageBoxPrompt::CMessageBoxPrompt(QObject* parent)
    : QObject(parent)
{
}

CMessageBoxPrompt::~CMessageBoxPrompt() { Close(); }

int CMessageBoxPrompt::Unanswered(unsigned type, const QString& text)
{
    if (!text.isEmpty()) // nobody sees it now; it is not lost all the same
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    switch (type & 0xF) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

void CMessageBoxPrompt::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_pShared->mutex);
        m_pShared->bClosed = true;
    }
    m_pShared->cv.notify_all();
}

int CMessageBoxPrompt::Message(const QString& text, unsigned type, int nTextId)
{
    return MessageWithCaption(text, LoadText(IDS_APP_TITLE), type, nTextId);
}

int CMessageBoxPrompt::MessageWithCaption(const QString& text, const QString& caption, unsigned type, int)
{
    if (QThread::currentThread() == thread())
        return Show(text, caption, type);

    // Another thread: the box is shown by the user-interface thread, and this
    // one waits for the answer. What both sides share outlives either.
    struct Call {
        bool bDone = false;
        int nResult = IDCANCEL;
    };
    const std::shared_ptr<Shared> shared = m_pShared;
    const auto call = std::make_shared<Call>();
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->bClosed)
            return Unanswered(type, text);
    }
    QMetaObject::invokeMethod(
        this,
        [this, shared, call, text, caption, type] {
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                if (shared->bClosed)
                    return;
            }
            const int nResult = Show(text, caption, type);
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                call->bDone = true;
                call->nResult = nResult;
            }
            shared->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->cv.wait(lock, [&] { return call->bDone || shared->bClosed; });
    return call->bDone ? call->nResult : Unanswered(type, text);
}

int CMessageBoxPrompt::Show(const QString& text, const QString& caption, unsigned type)
{
    QMessageBox box(DialogParent());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (type & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (type & 0xF) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return Unanswered(type);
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
