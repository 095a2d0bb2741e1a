#include "lib/parsenumber.h"

#include <QByteArray>
#include <QStringList>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace zorv {
namespace {

locale_t CLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Digits only, or digits with one point: the C conversion gives the exact value.
double DigitsToDouble(const QString& digits)
{
    QByteArray a = digits.toLatin1();
    return strtod_l(a.constData(), nullptr, CLocale());
}

} // namespace

bool ParseNumber(QString& text, float* pValue)
{
    if (text.isEmpty())
        return false;
    bool bSeparator = false;
    bool bDigit = false;
    for (QChar c : text) {
        if (c == QLatin1Char('.') || c == QLatin1Char(','))
            bSeparator = true;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            bDigit = true;
        else
            return false;
    }
    if (!bDigit)
        return false;
    // Too large for a float (39 digits and more): no number, like any other
    // text that does not parse, so that no infinite limit reaches a drawing.
    auto take = [pValue](double d) {
        const float f = static_cast<float>(d);
        if (!std::isfinite(f))
            return false;
        *pValue = f;
        return true;
    };
    if (!bSeparator)
        return take(DigitsToDouble(text));

    QString blanked = text;
    const bool bLeadingSeparator = blanked.front() == QLatin1Char('.') || blanked.front() == QLatin1Char(',');
    blanked.replace(QLatin1Char('.'), QLatin1Char(' '));
    blanked.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList parts = blanked.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    QString integer;
    QString fraction;
    if (parts.size() >= 2) {
        integer = parts[0];
        fraction = parts[1];
    } else if (bLeadingSeparator) {
        fraction = parts[0];
    } else {
        integer = parts[0];
    }
    // "I.F" read at once equals I + F x 10^-len(F) and copes with parts of any length.
    QString joined = (integer.isEmpty() ? QStringLiteral("0") : integer);
    if (!fraction.isEmpty())
        joined += QLatin1Char('.') + fraction;
    if (!take(DigitsToDouble(joined)))
        return false;
    text = blanked;
    return true;
}

double ParseDoubleC(const QString& text)
{
    QByteArray a = text.toUtf8();
    return strtod_l(a.constData(), nullptr, CLocale());
}

} // namespace zorv
