/*
 * Reads and writes PrintSettings through the settings store using two tables that pair each stored
 * key name with a member pointer. Read and Write walk a table and choose the integer or the text
 * call by which pointer is set. Load, Reload, LoadFont and Save hold the store's lock around the
 * walk; they differ in which tables they use and in the fallback for a missing key. Every read
 * ends in Clamp, so members stay inside the ranges the page layout works with.
 */
#include "output/printsettings.h"

#include "records/settingsstore.h"
#include "res/texts.h"

#include <algorithm>

namespace zorv {
namespace {

using namespace printkey;

const QString Section() { return QString::fromLatin1(kSection); }

// One stored value: an integer or a text member.
struct Key {
    // In every entry exactly one of pInt and pText is set; Read and Write test pInt to choose
    // between them.
    const char* name;
    int PrintSettings::*pInt;
    QString PrintSettings::*pText;
};

// The layout keys in the order OK writes them, then the font keys.
const Key kLayoutKeys[] = {
    {kLeftMargin, &PrintSettings::m_nLeftMargin, nullptr},
    {kRightMargin, &PrintSettings::m_nRightMargin, nullptr},
    {kTopMargin, &PrintSettings::m_nTopMargin, nullptr},
    {kBottomMargin, &PrintSettings::m_nBottomMargin, nullptr},
    {kPictureHeight, &PrintSettings::m_nPictureHeight, nullptr},
    {kColorMode, &PrintSettings::m_nColorMode, nullptr},
    {kGraphMode, &PrintSettings::m_nGraphMode, nullptr},
    {kThickness, &PrintSettings::m_nThickness, nullptr},
    {kSubtitle, nullptr, &PrintSettings::m_strSubtitle},
    {kHeader, nullptr, &PrintSettings::m_strHeader},
    {kOneAtATime, &PrintSettings::m_bOneAtATime, nullptr},
    {kPrintOnlyText, &PrintSettings::m_bPrintOnlyText, nullptr},
};
const Key kFontKeys[] = {
    {kFontHeight, &PrintSettings::m_nFontHeight, nullptr},
    {kFontWeight, &PrintSettings::m_nFontWeight, nullptr},
    {kFontItalic, &PrintSettings::m_bFontItalic, nullptr},
    {kFontCharset, &PrintSettings::m_nFontCharset, nullptr},
    {kFontName, nullptr, &PrintSettings::m_strFontName},
};

// Reads the keys; a missing key gives the value in fallback.
template <size_t N>
void Read(CSettingsStore& store, const Key (&keys)[N], PrintSettings& s, const PrintSettings& fallback)
{
    for (const Key& k : keys) {
        const QString name = QString::fromLatin1(k.name);
        if (k.pInt)
            s.*k.pInt = store.GetDeviceProfileInt(Section(), name, fallback.*k.pInt);
        else
            s.*k.pText = store.GetDeviceProfileString(Section(), name, fallback.*k.pText);
    }
}

template <size_t N>
bool Write(CSettingsStore& store, const Key (&keys)[N], const PrintSettings& s)
{
    bool ok = true;
    for (const Key& k : keys) {
        const QString name = QString::fromLatin1(k.name);
        // The &= keeps writing the remaining keys after a failure and still returns false at the
        // end.
        ok &= k.pInt ? store.WriteDeviceProfileInt(Section(), name, s.*k.pInt)
                     : store.WriteDeviceProfileString(Section(), name, s.*k.pText);
    }
    return ok;
}

} // namespace

void PrintSettings::Load(CSettingsStore& store)
{
    const PrintSettings defaults;
    std::lock_guard<std::recursive_mutex> lock(store.Lock()); // one suffix for all keys
    Read(store, kLayoutKeys, *this, defaults);
    Read(store, kFontKeys, *this, defaults);
    Clamp();
}

void PrintSettings::Reload(CSettingsStore& store)
{
    // A snapshot of the current values, used as the fallback for every key, so a missing key keeps
    // what was held.
    const PrintSettings held = *this;
    std::lock_guard<std::recursive_mutex> lock(store.Lock());
    Read(store, kLayoutKeys, *this, held);
    Read(store, kFontKeys, *this, held);
    Clamp();
}

void PrintSettings::LoadFont(CSettingsStore& store)
{
    const PrintSettings defaults;
    std::lock_guard<std::recursive_mutex> lock(store.Lock());
    // Only the font members are read; the layout members keep their values, though Clamp still
    // runs over all of them.
    Read(store, kFontKeys, *this, defaults);
    Clamp();
}

bool PrintSettings::Save(CSettingsStore& store, bool bFont) const
{
    std::lock_guard<std::recursive_mutex> lock(store.Lock());
    bool ok = true;
    if (bFont)
        ok &= Write(store, kFontKeys, *this);
    ok &= Write(store, kLayoutKeys, *this);
    return ok;
}

void PrintSettings::Clamp()
{
    for (int* margin : {&m_nLeftMargin, &m_nRightMargin, &m_nTopMargin, &m_nBottomMargin})
        *margin = std::clamp(*margin, kMinMargin, kMaxMargin);
    m_nPictureHeight = std::clamp(m_nPictureHeight, kMinPictureHeight, kMaxPictureHeight);
    // A mode out of range goes to the nearest one: a stored colour mode of 5 becomes
    // COLOR_COLORED, and −1 becomes COLOR_MONOCHROME.
    m_nColorMode = std::clamp(m_nColorMode, int(COLOR_MONOCHROME), int(COLOR_COLORED));
    m_nGraphMode = std::clamp(m_nGraphMode, int(GRAPH_LIGHT), int(GRAPH_BOTH));
    m_nThickness = std::clamp(m_nThickness, kMinThickness, kMaxThickness);
    // Any non-zero flag becomes 1, so a stored 7 reads back as 1.
    m_bOneAtATime = m_bOneAtATime != 0;
    m_bPrintOnlyText = m_bPrintOnlyText != 0;
    m_nFontHeight = std::clamp(m_nFontHeight, kMinFontHeight, kMaxFontHeight);
    m_nFontWeight = std::clamp(m_nFontWeight, kMinFontWeight, kMaxFontWeight);
    // m_nFontCharset is left exactly as read; it has no range here.
    m_bFontItalic = m_bFontItalic != 0;
}

QString PrintSettings::FontDescription() const
{
    // The format comes from the text resource and takes the face name and the point count; both
    // strings pass through UTF-8 bytes for asprintf.
    return QString::asprintf(LoadText(IDS_FONT_DESCRIPTION).toUtf8().constData(), m_strFontName.toUtf8().constData(),
                             m_nFontHeight);
}

} // namespace zorv
