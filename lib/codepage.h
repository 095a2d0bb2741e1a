#pragma once
// The ANSI code page of the files the program exchanges: Windows-1251, that of
// the Russian installations the files come from. Only these two functions know it.
#include <QByteArray>
#include <QString>

namespace zorv {

// One byte per character; a character the code page lacks becomes '?'.
QByteArray ToAnsi(const QString& text);
// Every byte becomes one character; the one undefined byte becomes U+FFFD.
QString FromAnsi(const QByteArray& bytes);

} // namespace zorv
