/*
 * Runs message boxes and wait dialogs through CUiThreadCall's Ask, with a process-wide atomic
 * pointer giving access to the bridge. RunDialog hands Ask a function that builds and opens the
 * dialog and reports its result through the Answer; that function returns another that rejects the
 * dialog if it is still open. MessageBox translates MB_ flags into QMessageBox icons and buttons,
 * and both MessageBox and Wait map results to fixed answers when none arrives.
 */
#include "channels/guibridge.h"

#include "channels/openbox.h"
#include "channels/waitdlg.h"
#include "dialogs/windowplacement.h"
#include "lib/prompt.h"

#include <QMessageBox>

#include <atomic>

namespace zorv {
namespace {

// The pointer is atomic so that setting and reading it from different threads does not race.
std::atomic<CGuiBridge*> g_pBridge{nullptr};

} // namespace

void PrepareMessageBox(QMessageBox& box, unsigned type)
{
    // The high nibble selects the icon; any other value shows none.
    switch (type & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // The low nibble selects the buttons; unknown values fall back to a lone OK.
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
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    // The second button, Cancel or No, in place of the first.
    if ((type & MB_DEFBUTTON2) && (type & 0xF) != MB_OK)
        box.setDefaultButton((type & 0xF) == MB_OKCANCEL ? QMessageBox::Cancel : QMessageBox::No);
}

void SetGuiBridge(CGuiBridge* pBridge) { g_pBridge = pBridge; }
CGuiBridge* GuiBridge() { return g_pBridge.load(); }

CGuiBridge::CGuiBridge(QObject* parent) : CUiThreadCall(parent) {}

// This is the answer used when the box was never answered: IDOK for MB_OK, IDNO for MB_YESNO and
// IDCANCEL otherwise.
int CGuiBridge::UnansweredBox(unsigned type)
{
    switch (type & 0xF) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

int CGuiBridge::RunDialog(std::function<QDialog*(QWidget*)> make,
                          std::function<void(QDialog*, int)> onFinished, int nCancelled)
{
    // The QPointer turns a window destroyed in the meantime into a null parent.
    QPointer<QWidget> window = m_pWindow;
    return Ask(
        [window, make = std::move(make), onFinished = std::move(onFinished),
         nCancelled](const Answer& answer) -> std::function<void()> {
            QDialog* pDialog = make(window.data());
            // Without a dialog the answer is nCancelled at once, and there is nothing to close.
            if (!pDialog) {
                answer(nCancelled);
                return {};
            }
            // In front of the window that was active, which is in front again afterwards.
            auto* pAsking = new CAskingWindow(*pDialog);
            // The asking-window helper lives exactly as long as the dialog.
            QObject::connect(pDialog, &QObject::destroyed, [pAsking] { delete pAsking; });
            QObject::connect(pDialog, &QDialog::finished, pDialog, [pDialog, pAsking, answer, onFinished](int nResult) {
                pAsking->Done();
                // The result is delivered only while the answer is still pending. onFinished runs
                // first so it can read the dialog before the answer is sent.
                if (answer.IsPending()) {
                    if (onFinished)
                        onFinished(pDialog, nResult);
                    answer(nResult);
                }
                // deleteLater is used because the dialog is still emitting its signal here.
                pDialog->deleteLater();
            });
            pDialog->open();
            QPointer<QDialog> guard(pDialog);
            // The returned function rejects the dialog only if it still exists.
            return [guard] {
                if (guard)
                    guard->reject();
            };
        },
        nCancelled);
}

int CGuiBridge::MessageBox(const QString& text, const QString& caption, unsigned type, bool* pAnswered)
{
    // The value -1 marks "no answer"; the onFinished callback fills it in from the box.
    int nAnswer = -1; // set only while this thread still waits
    RunDialog(
        [text, caption, type](QWidget* pParent) -> QDialog* {
            auto* box = new QMessageBox(pParent);
            box->setWindowTitle(caption);
            box->setText(text);
            PrepareMessageBox(*box, type);
            return box;
        },
        [&nAnswer, type](QDialog* pDialog, int) { nAnswer = MessageBoxAnswer(*static_cast<QMessageBox*>(pDialog), type); },
        IDCANCEL);
    if (pAnswered)
        *pAnswered = nAnswer >= 0;
    // For example, an unanswered MB_YESNO box returns IDNO.
    return nAnswer >= 0 ? nAnswer : UnansweredBox(type);
}

int CGuiBridge::Wait(const QString& text, const QString& caption, int nSeconds)
{
    const int nResult = RunDialog(
        [text, caption, nSeconds](QWidget* pParent) -> QDialog* {
            return new CWaitDlg(pParent, text, caption, nSeconds);
        },
        {}, IDCANCEL);
    // Any result other than IDOK, including an unanswered wait, becomes IDCANCEL.
    return nResult == IDOK ? IDOK : IDCANCEL;
}

} // namespace zorv
