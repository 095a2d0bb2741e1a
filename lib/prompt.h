#pragma once
// Messages and questions to the user. The lower folders call these; the
// application fills in message boxes, tests fill in a recorder.
#include <QString>

namespace zorv {

// Button and icon flags, with the platform's values.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    // The second button is the default one (Cancel, or No), not the first.
    MB_DEFBUTTON2 = 0x100,
};

// Answers, with the platform's values.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // Shows the text with the buttons and icon of type and returns the answer.
    // May be called from any thread; the implementation shows it on the
    // user-interface thread. nTextId is the text's id, or 0 for a composed text.
    virtual int Message(const QString& text, unsigned type, int nTextId) = 0;
    // The same with a caption of its own in place of the application title.
    virtual int MessageWithCaption(const QString& text, const QString& caption, unsigned type, int nTextId)
    {
        (void)caption;
        return Message(text, type, nTextId);
    }
};

// Sets the prompt in use (not owned); null restores the default, which writes
// the text to the standard error stream and answers IDOK, or IDNO for Yes/No.
void SetPrompt(IPrompt* prompt);
IPrompt& Prompt();

int AfxMessageBox(const QString& text, unsigned type = MB_OK);
// The text of the id in the chosen language.
int AfxMessageBox(int nIdPrompt, unsigned type = MB_OK);
// The text of nIdPrompt under the caption of nIdCaption.
int MessageBoxWithCaption(int nIdPrompt, int nIdCaption, unsigned type);

} // namespace zorv
