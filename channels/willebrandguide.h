#pragma once
// The guided start of the von Willebrand windows: prompts and timed waits one
// after another, each opened with open() and going on from its answer, so
// that no step stops the event loop. The window's own steps run between them.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace zorv {

class CGuidedSteps : public QObject {
    Q_OBJECT
public:
    // The prompts and waits are modal to the window given.
    explicit CGuidedSteps(QWidget* pWindow);
    ~CGuidedSteps() override;

    // A prompt with OK and Cancel; OK goes on.
    void AddBox(const QString& text, const QString& caption);
    // The countdown of nSeconds; its end goes on.
    void AddWait(const QString& text, const QString& caption, int nSeconds);
    // A step of the window's own, which goes on at once.
    void AddAction(std::function<void()> fn);

    // Runs the steps from the first. Cancel in a prompt or wait (Escape and
    // the close box too) ends the run with onCancel and that step's index.
    void Start(std::function<void(int nStep)> onCancel);
    // The prompt or wait open now, else null.
    QDialog* GetDialog() const { return m_pDialog; }
    // The index of the step that runs now, -1 before and after the run.
    int GetStep() const { return m_nStep; }
    bool IsRunning() const { return m_nStep >= 0; }

private:
    struct Step {
        enum Kind { Box, Wait, Action } kind;
        QString text;
        QString caption;
        int nSeconds = 0;
        std::function<void()> fn;
    };
    void Run(int nStep);
    void OnAnswer(int nStep, bool bGoOn);

    QPointer<QWidget> m_pWindow;
    std::vector<Step> m_steps;
    std::function<void(int)> m_fnCancel;
    QPointer<QDialog> m_pDialog;
    int m_nStep = -1;
};

} // namespace zorv
