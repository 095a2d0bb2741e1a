/*
 * Formats numbers with std::to_chars in fixed notation, which does not depend on the locale, and
 * picks the decimals for each axis-label kind.
 */
#include "lib/numbertext.h"

#include <charconv>

namespace zorv {

QString FormatFixed(double v, int nDecimals)
{
    // Room for the largest double written out in full.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, nDecimals);
    // An empty string results when to_chars reports an error, such as a buffer too small.
    return r.ec == std::errc() ? QString::fromLatin1(buf, r.ptr - buf) : QString();
}

QString FormatAxisLabel(int nLabelKind, double dValue)
{
    switch (nLabelKind) {
    case LABEL_RAW_RADIUS:
        return FormatFixed(dValue, 2);
    case LABEL_PERCENT:
        return FormatFixed(dValue, 0) + QLatin1Char('%');
    case LABEL_RELATIVE:
        return FormatFixed(dValue, 1);
    // Any other kind, including LABEL_RAW_LIGHT, uses no decimals.
    default:
        return FormatFixed(dValue, 0);
    }
}

} // namespace zorv
