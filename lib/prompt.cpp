/*
 * Routes every message to the prompt set by SetPrompt or, while none is set, to a prompt that
 * prints the text to stderr and picks an answer itself. The id-based helpers load the text by id
 * and pass that id on as nTextId.
 */
#include "lib/prompt.h"

#include "res/texts.h"

#include <atomic>
#include <cstdio>

namespace zorv {
namespace {

class StderrPrompt final : public IPrompt {
public:
    int Message(const QString& text, unsigned type, int) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        // The low four bits hold the buttons: MB_YESNO | MB_ICONQUESTION (0x24) gives 4 and so
        // IDNO, while MB_OKCANCEL falls through to IDOK.
        switch (type & 0xF) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDNO;
        default:
            return IDOK;
        }
    }
};

// Never destroyed, so that messages during static destruction still have a place to go.
IPrompt* DefaultPrompt()
{
    static IPrompt* const prompt = new StderrPrompt;
    return prompt;
}

std::atomic<IPrompt*> g_prompt{nullptr};

} // namespace

void SetPrompt(IPrompt* prompt) { g_prompt = prompt; }

IPrompt& Prompt()
{
    IPrompt* p = g_prompt.load();
    return p ? *p : *DefaultPrompt();
}

int AfxMessageBox(const QString& text, unsigned type) { return Prompt().Message(text, type, 0); }

int AfxMessageBox(int nIdPrompt, unsigned type)
{
    return Prompt().Message(LoadText(nIdPrompt), type, nIdPrompt);
}

int MessageBoxWithCaption(int nIdPrompt, int nIdCaption, unsigned type)
{
    return Prompt().MessageWithCaption(LoadText(nIdPrompt), LoadText(nIdCaption), type, nIdPrompt);
}

} // namespace zorv
