/*
 * Runs the steps in order. Actions run at once inside Run's loop, while a prompt or countdown is
 * opened without blocking and Run returns. The dialog's answer reaches OnAnswer, which either
 * resumes Run at the next index or ends the run through the cancel callback. m_nStep names the
 * step whose answer is awaited.
 */
#include "channels/willebrandguide.h"

#include "channels/openbox.h"
#include "channels/waitdlg.h"
#include "lib/prompt.h"

#include <QMessageBox>

namespace zorv {

CGuidedSteps::CGuidedSteps(QWidget* pWindow) : m_pWindow(pWindow) {}

CGuidedSteps::~CGuidedSteps()
{
    // A step left open goes without answering.
    if (QDialog* d = m_pDialog.data()) {
        // Disconnecting first means nothing the dialog sends while it is being deleted calls back
        // into these steps.
        d->disconnect();
        delete d;
    }
}

void CGuidedSteps::AddBox(const QString& text, const QString& caption)
{
    m_steps.push_back({Step::Box, text, caption, 0, {}});
}

void CGuidedSteps::AddWait(const QString& text, const QString& caption, int nSeconds)
{
    m_steps.push_back({Step::Wait, text, caption, nSeconds, {}});
}

void CGuidedSteps::AddAction(std::function<void()> fn) { m_steps.push_back({Step::Action, {}, {}, 0, std::move(fn)}); }

void CGuidedSteps::Start(std::function<void(int)> onCancel)
{
    m_fnCancel = std::move(onCancel);
    Run(0);
}

void CGuidedSteps::Run(int nStep)
{
    // An action may close the window, and this object with it.
    const QPointer<CGuidedSteps> self(this);
    for (; self && nStep < int(m_steps.size()); ++nStep) {
        m_nStep = nStep;
        const Step& s = m_steps[size_t(nStep)];
        if (s.kind == Step::Action) {
            if (s.fn)
                s.fn();
            continue;
        }
        if (s.kind == Step::Box) {
            m_pDialog = OpenMessageBox(m_pWindow, s.text, s.caption, MB_OKCANCEL,
                                       [this, nStep](int nAnswer) { OnAnswer(nStep, nAnswer == IDOK); });
        } else {
            auto* pWait = new CWaitDlg(m_pWindow, s.text, s.caption, s.nSeconds);
            connect(pWait, &QDialog::finished, this, [this, pWait, nStep](int nResult) {
                pWait->deleteLater();
                OnAnswer(nStep, nResult == IDOK);
            });
            m_pDialog = pWait;
            pWait->open();
        }
        return;
    }
    // Reached when the list is used up, also when the last step is an action; self is checked
    // again because that action may have destroyed this object.
    if (self)
        m_nStep = -1;
}

void CGuidedSteps::OnAnswer(int nStep, bool bGoOn)
{
    // An answer that is not for the current step is dropped, for example from a dialog left over
    // after the run ended with m_nStep at -1.
    if (nStep != m_nStep)
        return;
    m_pDialog = nullptr;
    if (bGoOn) {
        Run(nStep + 1);
        return;
    }
    m_nStep = -1;
    if (m_fnCancel)
        m_fnCancel(nStep);
}

} // namespace zorv
