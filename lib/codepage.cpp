/*
 * Converts between Qt strings and single-byte ANSI text one character at a time through iconv.
 * Each character that cannot be converted is replaced on its own instead of failing the whole
 * text. Each call opens its own converter, and when iconv cannot open the code page only ASCII
 * passes through.
 */
#include "lib/codepage.h"

#include <QList>

#include <cerrno>
#include <iconv.h>

namespace zorv {
namespace {

const char kAnsiCodePage[] = "WINDOWS-1251";

// iconv's descriptor is per conversion: each call opens its own, so threads share nothing.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Ok())
            iconv_close(m_cd);
    }
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts one unit; false when the target has no such character.
    bool Convert(const char* in, size_t nIn, char* out, size_t nOut, size_t* pWritten)
    {
        char* pIn = const_cast<char*>(in);
        char* pOut = out;
        size_t inLeft = nIn;
        size_t outLeft = nOut;
        // Resets the conversion state so that an earlier failed unit leaves nothing behind.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(m_cd, &pIn, &inLeft, &pOut, &outLeft);
        *pWritten = nOut - outLeft;
        // Fails on an iconv error or when input is left unconsumed.
        return r != static_cast<size_t>(-1) && inLeft == 0;
    }

private:
    iconv_t m_cd;
};

} // namespace

QByteArray ToAnsi(const QString& text)
{
    QByteArray out;
    const QList<uint> ucs4 = text.toUcs4();
    out.reserve(ucs4.size());
    Converter conv(kAnsiCodePage, "UTF-32LE");
    for (uint c : ucs4) {
        // Each code point is fed as four little-endian bytes to match the UTF-32LE source; for
        // example, U+0410 becomes 10 04 00 00.
        const char in[4] = {char(c & 0xFF), char((c >> 8) & 0xFF), char((c >> 16) & 0xFF), char((c >> 24) & 0xFF)};
        char b[4];
        size_t n = 0;
        // Only a one-byte result is kept and anything else becomes '?', so the output has one byte
        // per code point.
        if (conv.Ok() && conv.Convert(in, 4, b, sizeof b, &n) && n == 1)
            out.append(b[0]);
        else if (!conv.Ok() && c < 0x80)
            out.append(char(c)); // no converter: at least ASCII survives
        else
            out.append('?');
    }
    return out;
}

QString FromAnsi(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    Converter conv("UTF-32LE", kAnsiCodePage);
    for (char byte : bytes) {
        unsigned char u[4];
        size_t n = 0;
        const unsigned char b = static_cast<unsigned char>(byte);
        // A byte is accepted only when it yields exactly four output bytes, which are reassembled
        // little-endian into one code point.
        if (conv.Ok() && conv.Convert(&byte, 1, reinterpret_cast<char*>(u), sizeof u, &n) && n == 4) {
            char32_t c = u[0] | (u[1] << 8) | (u[2] << 16) | (char32_t(u[3]) << 24);
            out.append(QString::fromUcs4(&c, 1));
        } else if (!conv.Ok() && b < 0x80) {
            out.append(QChar(b));
        } else {
            // Any byte that fails conversion becomes U+FFFD, including bytes of 0x80 and above
            // when there is no converter.
            out.append(QChar(0xFFFD));
        }
    }
    return out;
}

} // namespace zorv
