/*
 * Looks texts up by numeric id: every entry gathered into one array is indexed once into a hash
 * map, and each lookup picks the English or Russian UTF-8 string, by the given language or by the
 * atomic flag that holds the chosen one.
 */
#include "res/texts.h"

#include <atomic>
#include <unordered_map>

namespace zorv {
namespace {

// Each subsystem keeps its texts in a file of its own so that they can grow apart.
const TextEntry kTexts[] = {
#include "res/texts_records.inc"
#include "res/texts_settings.inc"
#include "res/texts_document.inc"
#include "res/texts_instrument.inc"
#include "res/texts_app.inc"
#include "res/texts_channels.inc"
#include "res/texts_channelwnd.inc"
#include "res/texts_view.inc"
#include "res/texts_output.inc"
#include "res/texts_procedures.inc"
#include "res/texts_willebrand.inc"
    {0, "", ""},
};

const std::unordered_map<int, const TextEntry*>& Table()
{
    // Built on the first call only; emplace keeps the first entry of an id, so a later duplicate
    // is ignored, and the closing id 0 entry is skipped.
    static const std::unordered_map<int, const TextEntry*> table = [] {
        std::unordered_map<int, const TextEntry*> t;
        for (const TextEntry& e : kTexts)
            if (e.id != 0)
                t.emplace(e.id, &e);
        return t;
    }();
    return table;
}

std::atomic<bool> g_russian{false};

} // namespace

void SetTextLanguageRussian(bool russian) { g_russian = russian; }
bool IsTextLanguageRussian() { return g_russian; }

QString LoadText(int id, bool russian)
{
    const auto& t = Table();
    auto it = t.find(id);
    if (it == t.end())
        return QString();
    return QString::fromUtf8(russian ? it->second->russian : it->second->english);
}

QString LoadText(int id) { return LoadText(id, g_russian); }

bool HasText(int id) { return Table().count(id) != 0; }

std::vector<int> DuplicateTextIds()
{
    std::unordered_map<int, int> seen;
    std::vector<int> out;
    for (const TextEntry& e : kTexts)
        if (e.id != 0 && ++seen[e.id] == 2)
            out.push_back(e.id);
    return out;
}

} // namespace zorv
