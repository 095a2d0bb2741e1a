#pragma once
// Dialogs and message boxes of worker threads (the counter, the shape factor).
// Workers never make a widget: the user-interface thread makes the dialog,
// opens it with open(), owned by the main window and in front of the window
// that is active, and its end answers the worker, which waits meanwhile. When
// the program ends, Close() answers every waiting worker as cancelled and
// closes their dialogs.
#include "lib/uithreadcall.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QDialog;
class QMessageBox;

namespace zorv {

class CGuiBridge : public CUiThreadCall {
    Q_OBJECT
public:
    explicit CGuiBridge(QObject* parent = nullptr);

    // The window the dialogs are modal to; none makes them free-standing.
    void SetParentWindow(QWidget* pWindow) { m_pWindow = pWindow; }
    QWidget* GetParentWindow() const { return m_pWindow; }

    // Makes the dialog (on the user-interface thread, with the parent
    // window), opens it and returns its finished() result. onFinished, when
    // given, runs there before the worker goes on, while the dialog still
    // exists, so that the worker can take what was entered. The dialog is
    // deleted afterwards. nCancelled when the program ends first.
    int RunDialog(std::function<QDialog*(QWidget* pParent)> make,
                  std::function<void(QDialog* pDialog, int nResult)> onFinished = {}, int nCancelled = 2);

    // A message box with the buttons and icon of type (lib/prompt.h flags):
    // IDOK, IDCANCEL, IDYES or IDNO; a box closed without a choice, or the
    // program's end, answers as Escape would. pAnswered, when given, tells
    // whether the user chose.
    int MessageBox(const QString& text, const QString& caption, unsigned type, bool* pAnswered = nullptr);

    // The countdown dialog's modal form: IDOK when the time is up, IDCANCEL
    // when the user cancelled (or the program ended).
    int Wait(const QString& text, const QString& caption, int nSeconds);

    // The answer of a box closed without a choice.
    static int UnansweredBox(unsigned type);

private:
    QPointer<QWidget> m_pWindow;
};

// The icon and buttons of a message box type (lib/prompt.h flags), Escape
// pressing Cancel where there is one.
void PrepareMessageBox(QMessageBox& box, unsigned type);

// The bridge of the program (not owned); null before the application made one.
void SetGuiBridge(CGuiBridge* pBridge);
CGuiBridge* GuiBridge();

} // namespace zorv
