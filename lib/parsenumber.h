#pragma once
// Numbers typed by the user or stored as text.
#include <QString>

namespace zorv {

// Parses a non-negative decimal number made only of the characters
// "0123456789.,". Without a separator the whole text is the number. With one,
// every "." and "," of the text is replaced by a blank (the caller's text
// changes) and the first two blank-separated parts are the integer and the
// fraction part; further parts are ignored (1.2.3 gives 1.2). A lone part
// after a leading separator is the fraction (.5 gives 0.5), one before a
// trailing separator the integer (12. gives 12). False, with text and value
// untouched, for an empty text, a forbidden character, a text without digits
// or a number too large for a float.
bool ParseNumber(QString& text, float* pValue);

// The leading number of the text as the C library reads a double (blanks,
// sign, digits, point, exponent), always in the C locale; 0 when there is none.
double ParseDoubleC(const QString& text);

} // namespace zorv
