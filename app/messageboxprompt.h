#pragma once
// Messages and questions of the lower folders as message boxes, shown on the
// user-interface thread whichever thread asks; file names through the file
// dialogs. On the user-interface thread they run modally (RunModal), owned by
// the main window: never a child of a window that may close while they are
// up, such as a channel window or its record-save dialog. They stand in front
// of the window that asked all the same, which is in front again with the
// focus when they have gone.
#include "lib/filedialogs.h"
#include "lib/prompt.h"

#include <QObject>

namespace zorv {

class CGuiBridge;

class CMessageBoxPrompt : public QObject, public IPrompt {
    Q_OBJECT
public:
    // Questions of other threads go through the bridge (not owned), which
    // answers them as a box closed without a choice once the program ends.
    explicit CMessageBoxPrompt(CGuiBridge& bridge, QObject* parent = nullptr);
    // Another thread waits until the user has answered.
    int Message(const QString& text, unsigned type, int nTextId) override;
    int MessageWithCaption(const QString& text, const QString& caption, unsigned type, int nTextId) override;

private:
    int Show(const QString& text, const QString& caption, unsigned type);

    CGuiBridge& m_bridge;
};

class CQtFileDialogs : public IFileDialogs {
public:
    // The bridge (not owned) knows the main window.
    explicit CQtFileDialogs(CGuiBridge& bridge) : m_bridge(bridge) {}
    bool GetOpenFileName(const FileDialogRequest& request, QString& path) override;
    bool GetSaveFileName(const FileDialogRequest& request, QString& path) override;

private:
    CGuiBridge& m_bridge;
};

} // namespace zorv
