/*
 * Holds the process-wide IFileDialogs in an atomic pointer, by default one that cancels every
 * question. Also converts '|'-separated filters into Qt's ';;' form.
 */
#include "lib/filedialogs.h"

#include <QStringList>

#include <atomic>

namespace zorv {
namespace {

class CancellingDialogs final : public IFileDialogs {
public:
    bool GetOpenFileName(const FileDialogRequest&, QString&) override { return false; }
    bool GetSaveFileName(const FileDialogRequest&, QString&) override { return false; }
};

CancellingDialogs g_cancelling;
std::atomic<IFileDialogs*> g_dialogs{&g_cancelling};

} // namespace

void SetFileDialogs(IFileDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_cancelling; }

IFileDialogs& FileDialogs() { return *g_dialogs.load(); }

QString FileDialogFilterForQt(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are read as description-pattern pairs; a trailing unpaired part is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& desc = parts[i];
        if (desc.isEmpty())
            break; // the closing "||"
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces: for example, "*.txt;*.csv" becomes "*.txt *.csv".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already contains the same parenthesised patterns is kept as it is.
        if (desc.contains(QLatin1Char('(') + patterns + QLatin1Char(')')))
            entries << desc;
        else
            entries << desc + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace zorv
