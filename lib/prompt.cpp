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
        switch (type & 0xF) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDNO;
        default:
            return IDOK;
        }
    }
};

StderrPrompt g_stderrPrompt;
std::atomic<IPrompt*> g_prompt{&g_stderrPrompt};

} // namespace

void SetPrompt(IPrompt* prompt) { g_prompt = prompt ? prompt : &g_stderrPrompt; }

IPrompt& Prompt() { return *g_prompt.load(); }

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
