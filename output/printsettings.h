#pragma once
// The settings of the printed page: margins, picture height, colour and graph
// modes, line thickness, header and subtitle with their macros, the two
// special layouts and the printer font. Kept in the profile section "Print"
// of the current instrument (the settings store appends its suffix).
#include <QString>

namespace zorv {

class CSettingsStore;

namespace printkey {
// The stored names, spelling and case as the profiles hold them.
inline constexpr const char* kSection = "Print";
inline constexpr const char* kLeftMargin = "Left Margin";
inline constexpr const char* kRightMargin = "Right Margin";
inline constexpr const char* kTopMargin = "Top Margin";
inline constexpr const char* kBottomMargin = "Bottom Margin";
inline constexpr const char* kPictureHeight = "Picture's heigth";
inline constexpr const char* kColorMode = "Color Mode";
inline constexpr const char* kGraphMode = "Graph Mode";
inline constexpr const char* kThickness = "Thickness";
inline constexpr const char* kSubtitle = "Subtitle";
inline constexpr const char* kHeader = "Header";
inline constexpr const char* kOneAtATime = "One at a time";
inline constexpr const char* kPrintOnlyText = "Print only text";
inline constexpr const char* kFontHeight = "Font Heigth";
inline constexpr const char* kFontWeight = "Font Weight";
inline constexpr const char* kFontItalic = "Font Italic";
inline constexpr const char* kFontCharset = "Font Charset";
inline constexpr const char* kFontName = "Font Name";
} // namespace printkey

// Ranges the page layout can work with; stored values outside are clamped.
inline constexpr int kMinMargin = 0, kMaxMargin = 100;               // mm
inline constexpr int kMinPictureHeight = 1, kMaxPictureHeight = 1000; // mm
inline constexpr int kMinThickness = 0, kMaxThickness = 100;
inline constexpr int kMinFontHeight = 1, kMaxFontHeight = 1638;       // points
inline constexpr int kMinFontWeight = 1, kMaxFontWeight = 1000;

enum : int { COLOR_MONOCHROME = 0, COLOR_COLORED = 1 };
enum : int { GRAPH_LIGHT = 0, GRAPH_RADIUS = 1, GRAPH_BOTH = 2 };

struct PrintSettings {
    int m_nLeftMargin = 10;
    int m_nRightMargin = 10;
    int m_nTopMargin = 10;
    int m_nBottomMargin = 10;
    int m_nPictureHeight = 70;
    int m_nColorMode = COLOR_MONOCHROME;
    int m_nThickness = 0; // 100 stands for 0.5 mm, 0 for one device dot
    QString m_strSubtitle = QStringLiteral("&N &C");
    QString m_strHeader = QStringLiteral("&P");
    int m_bOneAtATime = 0;
    int m_bPrintOnlyText = 0;
    int m_nGraphMode = GRAPH_LIGHT;
    int m_nFontHeight = 10; // points
    int m_nFontWeight = 400;
    int m_bFontItalic = 0;
    int m_nFontCharset = 204; // kept as stored; the fonts here carry no character set
    QString m_strFontName = QStringLiteral("Arial");

    // Every key; a missing key gives its default.
    void Load(CSettingsStore& store);
    // Every key again (after the instrument became known); a missing key
    // keeps the value held.
    void Reload(CSettingsStore& store);
    // The five font keys; a missing key gives its default.
    void LoadFont(CSettingsStore& store);
    // The font keys first when bFont, then the twelve layout keys. False
    // when a write failed.
    bool Save(CSettingsStore& store, bool bFont) const;

    // Values outside their ranges are taken to the nearest bound; the flags become 0 or 1.
    void Clamp();

    // "<face>, <points> пт", as the dialog shows the font.
    QString FontDescription() const;

    bool operator==(const PrintSettings&) const = default;
};

} // namespace zorv
