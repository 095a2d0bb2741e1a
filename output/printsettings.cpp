#include "output/printsettings.h"

#include "records/settingsstore.h"
#include "res/texts.h"

#include <algorithm>

namespace zorv {
namespace {

using namespace printkey;

const QString Section() { return QString::fromLatin1(kSection); }

void ReadInt(CSettingsStore& store, const char* key, int& value, int def)
{
    value = store.GetDeviceProfileInt(Section(), QString::fromLatin1(key), def);
}

void ReadString(CSettingsStore& store, const char* key, QString& value, const QString& def)
{
    value = store.GetDeviceProfileString(Section(), QString::fromLatin1(key), def);
}

// Reads every key of the section; a missing key gives the value in fallback.
void ReadAll(CSettingsStore& store, PrintSettings& s, const PrintSettings& fallback)
{
    ReadInt(store, kLeftMargin, s.m_nLeftMargin, fallback.m_nLeftMargin);
    ReadInt(store, kRightMargin, s.m_nRightMargin, fallback.m_nRightMargin);
    ReadInt(store, kTopMargin, s.m_nTopMargin, fallback.m_nTopMargin);
    ReadInt(store, kBottomMargin, s.m_nBottomMargin, fallback.m_nBottomMargin);
    ReadInt(store, kPictureHeight, s.m_nPictureHeight, fallback.m_nPictureHeight);
    ReadInt(store, kColorMode, s.m_nColorMode, fallback.m_nColorMode);
    ReadInt(store, kGraphMode, s.m_nGraphMode, fallback.m_nGraphMode);
    ReadInt(store, kThickness, s.m_nThickness, fallback.m_nThickness);
    ReadString(store, kSubtitle, s.m_strSubtitle, fallback.m_strSubtitle);
    ReadString(store, kHeader, s.m_strHeader, fallback.m_strHeader);
    ReadInt(store, kOneAtATime, s.m_bOneAtATime, fallback.m_bOneAtATime);
    ReadInt(store, kPrintOnlyText, s.m_bPrintOnlyText, fallback.m_bPrintOnlyText);
}

void ReadFont(CSettingsStore& store, PrintSettings& s, const PrintSettings& fallback)
{
    ReadInt(store, kFontHeight, s.m_nFontHeight, fallback.m_nFontHeight);
    ReadInt(store, kFontWeight, s.m_nFontWeight, fallback.m_nFontWeight);
    ReadInt(store, kFontItalic, s.m_bFontItalic, fallback.m_bFontItalic);
    ReadInt(store, kFontCharset, s.m_nFontCharset, fallback.m_nFontCharset);
    ReadString(store, kFontName, s.m_strFontName, fallback.m_strFontName);
}

} // namespace

void PrintSettings::Load(CSettingsStore& store)
{
    const PrintSettings defaults;
    std::lock_guard<std::recursive_mutex> lock(store.Lock()); // one suffix for all keys
    ReadAll(store, *this, defaults);
    ReadFont(store, *this, defaults);
    Clamp();
}

void PrintSettings::Reload(CSettingsStore& store)
{
    const PrintSettings held = *this;
    std::lock_guard<std::recursive_mutex> lock(store.Lock());
    ReadAll(store, *this, held);
    ReadFont(store, *this, held);
    Clamp();
}

void PrintSettings::LoadFont(CSettingsStore& store)
{
    const PrintSettings defaults;
    std::lock_guard<std::recursive_mutex> lock(store.Lock());
    ReadFont(store, *this, defaults);
    Clamp();
}

bool PrintSettings::Save(CSettingsStore& store, bool bFont) const
{
    const QString section = Section();
    auto writeInt = [&](const char* key, int v) {
        return store.WriteDeviceProfileInt(section, QString::fromLatin1(key), v);
    };
    auto writeString = [&](const char* key, const QString& v) {
        return store.WriteDeviceProfileString(section, QString::fromLatin1(key), v);
    };
    std::lock_guard<std::recursive_mutex> lock(store.Lock());
    bool ok = true;
    if (bFont) {
        ok &= writeInt(kFontHeight, m_nFontHeight);
        ok &= writeInt(kFontWeight, m_nFontWeight);
        ok &= writeInt(kFontItalic, m_bFontItalic);
        ok &= writeInt(kFontCharset, m_nFontCharset);
        ok &= writeString(kFontName, m_strFontName);
    }
    ok &= writeInt(kLeftMargin, m_nLeftMargin);
    ok &= writeInt(kRightMargin, m_nRightMargin);
    ok &= writeInt(kTopMargin, m_nTopMargin);
    ok &= writeInt(kBottomMargin, m_nBottomMargin);
    ok &= writeInt(kPictureHeight, m_nPictureHeight);
    ok &= writeInt(kColorMode, m_nColorMode);
    ok &= writeInt(kGraphMode, m_nGraphMode);
    ok &= writeInt(kThickness, m_nThickness);
    ok &= writeString(kSubtitle, m_strSubtitle);
    ok &= writeString(kHeader, m_strHeader);
    ok &= writeInt(kOneAtATime, m_bOneAtATime);
    ok &= writeInt(kPrintOnlyText, m_bPrintOnlyText);
    return ok;
}

void PrintSettings::Clamp()
{
    for (int* margin : {&m_nLeftMargin, &m_nRightMargin, &m_nTopMargin, &m_nBottomMargin})
        *margin = std::clamp(*margin, kMinMargin, kMaxMargin);
    m_nPictureHeight = std::clamp(m_nPictureHeight, kMinPictureHeight, kMaxPictureHeight);
    m_nColorMode = std::clamp(m_nColorMode, int(COLOR_MONOCHROME), int(COLOR_COLORED));
    m_nGraphMode = std::clamp(m_nGraphMode, int(GRAPH_LIGHT), int(GRAPH_BOTH));
    m_nThickness = std::clamp(m_nThickness, kMinThickness, kMaxThickness);
    m_bOneAtATime = m_bOneAtATime != 0;
    m_bPrintOnlyText = m_bPrintOnlyText != 0;
    m_nFontHeight = std::clamp(m_nFontHeight, kMinFontHeight, kMaxFontHeight);
    m_nFontWeight = std::clamp(m_nFontWeight, kMinFontWeight, kMaxFontWeight);
    m_bFontItalic = m_bFontItalic != 0;
}

QString PrintSettings::FontDescription() const
{
    constexpr int IDS_FONT_DESCRIPTION = 21526;
    return QString::asprintf(LoadText(IDS_FONT_DESCRIPTION).toUtf8().constData(), m_strFontName.toUtf8().constData(),
                             m_nFontHeight);
}

} // namespace zorv
