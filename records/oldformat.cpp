/*
 * Reads files of the older format, in which each record starts with a 16-bit little-endian length
 * of the bytes after it. IsOldFormatFile checks only the first record's length against the sum of
 * its fields. BuildIndex opens the file, keeps it open and walks the length fields to collect each
 * record's offset. ReadRecord, which needs that index, seeks to one offset and parses the record
 * into a COldRecord, bounding each field by the record's length and the file size.
 */
#include "records/oldformat.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace zorv {

namespace {

// The bytes that follow the length field when block, texts and curves are empty.
constexpr uint16_t kMinRecordLength = 16;

// Reads exactly n bytes; a short read is the end of the file.
bool ReadExact(QFile& f, void* p, qint64 n)
{
    // A zero-length read succeeds without touching the file.
    return n == 0 || f.read(static_cast<char*>(p), n) == n;
}

bool ReadU8(QFile& f, uint8_t& v) { return ReadExact(f, &v, 1); }

bool ReadU16(QFile& f, uint16_t& v)
{
    uchar b[2];
    if (!ReadExact(f, b, 2))
        return false;
    v = qFromLittleEndian<quint16>(b);
    return true;
}

bool SkipBytes(QFile& f, qint64 n)
{
    // Moving past the end fails here, so a too-large skip counts as a short file.
    if (n > f.size() - f.pos())
        return false;
    return f.seek(f.pos() + n);
}

} // namespace

void COldRecord::Free()
{
    delete[] pBlock;
    delete[] pName;
    delete[] pComment;
    delete[] pCurve1;
    delete[] pCurve2;
    pBlock = nullptr;
    pName = pComment = nullptr;
    pCurve1 = pCurve2 = nullptr;
    second = minute = hour = day = month = 0;
    year = 0;
    nBlockLength = nUnused = nChannel = 0;
    nPoints = 0;
}

bool IsOldFormatFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() == 0)
        return true;
    uint16_t nLength = 0, a = 0, k = 0, n = 0;
    uint8_t b = 0;
    if (!ReadU16(f, nLength) || !SkipBytes(f, 7) || !ReadU8(f, b) || !SkipBytes(f, b)
        || !ReadU16(f, a) || !SkipBytes(f, a) || !ReadU16(f, k) || !SkipBytes(f, k)
        || !SkipBytes(f, 1) || !ReadU16(f, n))
        return false;
    // Sum of the field sizes after the length word, compared modulo 65536 through the cast. With
    // no block, texts or points this is 7+1+2+2+1+2+1 = 16, which is kMinRecordLength.
    const uint32_t e = 7u + 1u + b + 2u + a + 2u + k + 1u + 2u + 8u * n + 1u;
    return static_cast<uint16_t>(e) == nLength;
}

bool COldRecordFile::BuildIndex(const QString& path)
{
    m_offsets.clear();
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    qint64 p = 0;
    uint16_t nLength = 0;
    // A length too short for the fixed fields is damage: the index ends there,
    // also so that a run of zero bytes cannot grow it without bound.
    while (m_file.seek(p) && ReadU16(m_file, nLength) && nLength >= kMinRecordLength) {
        m_offsets.push_back(p);
        // The next record starts behind this length word and its nLength bytes: a length of 16 at
        // offset 0 puts the next one at 18.
        p += qint64(nLength) + 2;
    }
    return true;
}

bool COldRecordFile::ReadRecord(int i, COldRecord& rec)
{
    rec.Free();
    if (i < 0 || i >= GetCount() || !m_file.isOpen())
        return false;
    COldRecord& r = rec;
    uint16_t nLength = 0, a = 0, k = 0;
    uint8_t dt[7];
    bool ok = m_file.seek(m_offsets[i]) && ReadU16(m_file, nLength);
    // Every field must lie within the record's own length and within the file.
    const qint64 nRecordEnd = std::min(m_file.pos() + nLength, m_file.size());
    auto fits = [&](qint64 n) { return n <= nRecordEnd - m_file.pos(); };
    // 8 is the seven date bytes plus the block length byte; the later check also covers the name's
    // length word.
    ok = ok && fits(8) && ReadExact(m_file, dt, 7) && ReadU8(m_file, r.nBlockLength)
        && fits(qint64(r.nBlockLength) + 2);
    if (ok && r.nBlockLength > 0) {
        r.pBlock = new uint8_t[r.nBlockLength];
        ok = ReadExact(m_file, r.pBlock, r.nBlockLength);
    }
    ok = ok && ReadU16(m_file, a) && fits(qint64(a) + 2);
    if (ok) {
        // One extra byte for the terminating zero, so pName is allocated even for an empty name.
        r.pName = new char[a + 1];
        r.pName[a] = 0;
        ok = ReadExact(m_file, r.pName, a);
    }
    ok = ok && ReadU16(m_file, k) && fits(qint64(k) + 3);
    if (ok) {
        r.pComment = new char[k + 1];
        r.pComment[k] = 0;
        ok = ReadExact(m_file, r.pComment, k);
    }
    // The channel byte plus two curves of 4-byte floats.
    ok = ok && ReadU8(m_file, r.nUnused) && ReadU16(m_file, r.nPoints) && fits(1 + qint64(r.nPoints) * 8)
        && ReadU8(m_file, r.nChannel);
    if (ok && r.nPoints > 0) {
        r.pCurve1 = new float[r.nPoints];
        r.pCurve2 = new float[r.nPoints];
        ok = ReadExact(m_file, r.pCurve1, qint64(r.nPoints) * 4)
            && ReadExact(m_file, r.pCurve2, qint64(r.nPoints) * 4);
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
            for (int j = 0; ok && j < r.nPoints; ++j) {
                r.pCurve1[j] = qFromLittleEndian(r.pCurve1[j]);
                r.pCurve2[j] = qFromLittleEndian(r.pCurve2[j]);
            }
        }
    }
    // Free releases whatever was allocated before the failure and empties the record.
    if (!ok) {
        rec.Free();
        return false;
    }
    r.second = dt[0];
    r.minute = dt[1];
    r.hour = dt[2];
    r.day = dt[3];
    r.month = dt[4];
    r.year = qFromLittleEndian<quint16>(dt + 5);
    return true;
}

} // namespace zorv
