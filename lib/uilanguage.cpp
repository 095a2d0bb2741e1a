/*
 * Only the primary language decides between Russian and English texts; the sublanguage is ignored.
 */
#include "lib/uilanguage.h"

#include "res/texts.h"

namespace zorv {

void SetUILanguage(int nPrimaryLanguage, int /*nSubLanguage*/)
{
    SetTextLanguageRussian(nPrimaryLanguage == LANG_RUSSIAN);
}

} // namespace zorv
