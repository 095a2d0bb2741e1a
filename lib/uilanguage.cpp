#include "lib/uilanguage.h"

#include "res/texts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

namespace zorv {

void SetUILanguage(int nPrimaryLanguage, int /*nSubLanguage*/)
{
    const bool bRussian = nPrimaryLanguage == LANG_RUSSIAN;
    SetTextLanguageRussian(bRussian);

    // QLocale::setDefault is not thread-safe: only the user-interface thread sets it.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return;
    const QLocale system = QLocale::system();
    const QLocale::Language language = bRussian ? QLocale::Russian : QLocale::English;
    if (system.language() == language) {
        QLocale::setDefault(system);
        return;
    }
    const QLocale wanted(language, system.territory());
    if (wanted.language() == language && wanted.territory() == system.territory())
        QLocale::setDefault(wanted);
}

} // namespace zorv
