#pragma once
// The program's texts, keyed by their numeric ids, English and Russian side by side;
// res/textids.h names each id once, and the code uses those names.
#include "res/textids.h"

#include <QString>

#include <vector>

namespace zorv {

struct TextEntry {
    int id;
    const char* english; // UTF-8
    const char* russian; // UTF-8
};

// The language of the texts; chosen once at start-up.
void SetTextLanguageRussian(bool russian);
bool IsTextLanguageRussian();

// The text of an id in the chosen language; an empty string for an unknown id.
QString LoadText(int id);
QString LoadText(int id, bool russian);
bool HasText(int id);

// Ids that stand more than once in the table (the first entry would win).
std::vector<int> DuplicateTextIds();

} // namespace zorv
