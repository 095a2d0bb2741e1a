#pragma once
// The language of the user interface, chosen once at start-up.

namespace zorv {

constexpr int LANG_ENGLISH = 0x09;
constexpr int LANG_RUSSIAN = 0x19;
constexpr int SUBLANG_NEUTRAL = 0x00;
constexpr int SUBLANG_ENGLISH_US = 0x01;

// Selects the language of the program's texts: Russian for the primary
// language 0x19 (25), English for any other (the program calls it with (25, 0)
// or (9, 1)). The text language is process-wide, so worker threads may call it
// with the same choice. Dates and times keep the user's own locale, and
// neither Qt's default locale nor the C library's locale is touched.
void SetUILanguage(int nPrimaryLanguage, int nSubLanguage);

} // namespace zorv
