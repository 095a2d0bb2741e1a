#pragma once
// File-name questions (open and save-as dialogs). The lower folders call
// these; the application fills in the platform's file dialogs, tests a fake.
#include <QString>

namespace zorv {

struct FileDialogRequest {
    QString title;       // empty: the dialog's own title
    QString folder;      // initial folder; empty: the dialog's choice
    QString defaultName; // file name offered at first; may be empty
    // Pairs of description and pattern separated by "|", ended by "||":
    // "Text files (*.txt)|*.txt|All files (*.*)|*.*||".
    QString filter;
    QString defaultExt;  // appended to a name typed without one; no dot
    // Save-as only: ask before an existing file is replaced.
    bool bConfirmOverwrite = false;
};

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // Asks for a file to open (a name that does not exist yet is accepted).
    // True with the chosen full path, false when cancelled.
    virtual bool GetOpenFileName(const FileDialogRequest& request, QString& path) = 0;
    // Asks for a file to save into. True with the chosen full path, false when
    // cancelled.
    virtual bool GetSaveFileName(const FileDialogRequest& request, QString& path) = 0;
};

// Sets the dialogs in use (not owned); null restores the default, which
// answers every question with "cancelled".
void SetFileDialogs(IFileDialogs* dialogs);
IFileDialogs& FileDialogs();

// The filter above in the form of Qt's file dialogs, entries separated by ";;":
// "Text files (*.txt);;All files (*.*)". A description that does not already
// name its pattern in parentheses gets it appended.
QString FileDialogFilterForQt(const QString& filter);

} // namespace zorv
