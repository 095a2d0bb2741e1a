#pragma once
// Messages and questions of the lower folders as message boxes, shown on the
// user-interface thread whichever thread asks; file names through the file
// dialogs.
#include "lib/filedialogs.h"
#include "lib/prompt.h"

#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace zorv {

class CMessageBoxPrompt : public QObject, public IPrompt {
    Q_OBJECT
public:
    explicit CMessageBoxPrompt(QObject* parent = nullptr);
    ~CMessageBoxPrompt() override;
    // Another thread waits until the user has answered.
    int Message(const QString& text, unsigned type, int nTextId) override;
    int MessageWithCaption(const QString& text, const QString& caption, unsigned type, int nTextId) override;

    // The user-interface thread handles no more events (the program ends):
    // questions from other threads, and those still waiting, are answered
    // as a box closed without an answer, so no thread waits for ever on a
    // thread that may itself be waiting for it.
    void Close();

    // The answer of a box closed without a choice; a text given goes to the
    // standard error stream.
    static int Unanswered(unsigned type, const QString& text = QString());

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable cv;
        bool bClosed = false;
    };

    int Show(const QString& text, const QString& caption, unsigned type);

    std::shared_ptr<Shared> m_pShared = std::make_shared<Shared>();
};

class CQtFileDialogs : public IFileDialogs {
public:
    bool GetOpenFileName(const FileDialogRequest& request, QString& path) override;
    bool GetSaveFileName(const FileDialogRequest& request, QString& path) override;
};

} // namespace zorv
