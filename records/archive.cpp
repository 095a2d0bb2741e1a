/*
 * Reads and writes a little-endian binary stream over either a QByteArray or an open QIODevice, in
 * one mode fixed at construction. Loading keeps a window of bytes in hand, m_pIn[m_nInPos,
 * m_nInEnd), which is the whole byte array or a block refilled from the device by Fill; the typed
 * readers, ReadSpan and Skip all take their bytes from that window. Storing appends to the byte
 * array directly, or gathers bytes in an output block that Flush and the destructor write through
 * DeviceWrite. Any failure sets m_bError, and every later read or write checks it first, so one
 * failure ends the whole stream.
 */
#include "records/archive.h"

#include "lib/codepage.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace zorv {

// A buffer size of zero or less falls back to 4096 bytes; the output block's capacity starts at
// the same size.
CArchive::CArchive(QIODevice* pDevice, Mode mode, int nBufSize)
    : m_mode(mode), m_pDevice(pDevice), m_nBufSize(nBufSize > 0 ? nBufSize : 4096)
{
    m_nOutCap = m_nBufSize;
    // A null or closed device leaves the archive in error from the start, so every later call
    // fails or does nothing.
    if (!m_pDevice || !m_pDevice->isOpen()) {
        m_bError = true;
        return;
    }
    // One size query for the whole load, not one per block.
    if (mode == load && !m_pDevice->isSequential())
        m_nDeviceLeft = qMax<qint64>(0, m_pDevice->size() - m_pDevice->pos());
}

// Loading reads its own QByteArray taken from *pBuffer, so the window stays valid whatever later
// happens to *pBuffer; storing keeps the pointer and appends to it.
CArchive::CArchive(QByteArray* pBuffer, Mode mode) : m_mode(mode)
{
    if (!pBuffer) {
        m_bError = true;
    } else if (mode == store) {
        m_pOut = pBuffer;
    } else {
        m_bytes = *pBuffer;
        m_pIn = m_bytes.constData();
        m_nInEnd = m_bytes.size();
    }
}

CArchive::CArchive(const QByteArray& bytes)
    : m_mode(load), m_bytes(bytes), m_pIn(m_bytes.constData()), m_nInEnd(m_bytes.size())
{
}

CArchive::~CArchive()
{
    // The result of this Flush is lost, so a write failure is seen only through Flush or HasError
    // before destruction.
    if (m_mode == store)
        Flush();
}

qint64 CArchive::DeviceLeft() const
{
    if (!m_pDevice)
        return 0;
    // A sequential device has no fixed size, so what it has ready now stands in; a random-access
    // one uses the count taken at construction, reduced by each read.
    if (m_pDevice->isSequential())
        return m_pDevice->bytesAvailable();
    return m_nDeviceLeft;
}

qint64 CArchive::BytesRemaining() const
{
    if (m_bError || m_mode != load)
        return 0;
    // Bytes still unread in hand plus bytes still on the device: 100 unread in the block and 900
    // on the device give 1000.
    return m_nInEnd - m_nInPos + DeviceLeft();
}

qint64 CArchive::Tell() const
{
    if (m_mode != load)
        return 0;
    const qint64 nInHand = m_nInEnd - m_nInPos;
    // For a device, pos() is already past the whole block, so the unread part of the block is
    // taken off: pos 4096 with 96 bytes unread gives 4000.
    return m_pDevice ? m_pDevice->pos() - nInHand : m_nInPos;
}

bool CArchive::CheckCount(qint64 nCount, qint64 nSize)
{
    // Dividing the remaining bytes, rather than multiplying the count, cannot overflow on a
    // damaged count: 10 items of 24 bytes against 239 remaining gives 239 / 24 = 9, fewer than 10,
    // so the check fails.
    if (m_bError || nCount < 0 || nSize <= 0 || nCount > BytesRemaining() / nSize) {
        m_bError = true;
        return false;
    }
    return true;
}

bool CArchive::Fill(qint64 n)
{
    if (m_bError || m_mode != load || n < 0) {
        m_bError = true;
        return false;
    }
    const qint64 have = m_nInEnd - m_nInPos;
    if (have >= n)
        return true;
    const qint64 nDevice = DeviceLeft();
    // Asking for more than the block and the device together can give fails before any read, so a
    // damaged length never allocates a huge block.
    if (!m_pDevice || n > have + nDevice) {
        m_bError = true;
        return false;
    }
    // The block holds what is unread and as much more as it can take; it is
    // no larger than the input needs.
    const qint64 target = qMax(n, qMin<qint64>(m_nBufSize, have + nDevice));
    // With a 4096-byte buffer, 10 bytes in hand, 100 on the device and n = 20, target is max(20,
    // min(4096, 110)) = 110; a new block is made only when the present one is smaller than that,
    // and the unread bytes are copied into it.
    if (target > m_nBlockSize) {
        std::unique_ptr<char[]> p(new char[static_cast<size_t>(target)]);
        if (have > 0)
            std::memcpy(p.get(), m_pIn + m_nInPos, static_cast<size_t>(have));
        m_pBlock = std::move(p);
        m_nBlockSize = target;
    } else if (have > 0) {
        // The unread bytes move to the front of the same block they sit in, so the regions can
        // overlap and memmove is needed.
        std::memmove(m_pBlock.get(), m_pIn + m_nInPos, static_cast<size_t>(have));
    }
    m_pIn = m_pBlock.get();
    m_nInPos = 0;
    m_nInEnd = have;
    // A device may return fewer bytes than asked, so reading loops until the target is reached or
    // the device gives nothing more.
    while (m_nInEnd < target) {
        const qint64 got = m_pDevice->read(m_pBlock.get() + m_nInEnd, target - m_nInEnd);
        if (got <= 0)
            break;
        m_nInEnd += got;
        m_nDeviceLeft -= got;
    }
    // Stopping short of the target is fine as long as the n bytes asked for are in hand.
    if (m_nInEnd < n) {
        m_bError = true;
        return false;
    }
    return true;
}

bool CArchive::ReadBytes(void* p, qint64 n)
{
    if (m_bError || n < 0) {
        m_bError = true;
        return false;
    }
    if (n == 0)
        return true;
    const qint64 have = m_nInEnd - m_nInPos;
    // When what is missing from the block is at least a whole buffer, the bytes in hand are copied
    // out first and the rest is read straight into the caller's memory, bypassing the block;
    // smaller reads go through Fill.
    if (m_pDevice && n - have >= m_nBufSize) {
        // A large block: straight from the device into its place.
        if (n - have > DeviceLeft()) {
            m_bError = true;
            return false;
        }
        char* dst = static_cast<char*>(p);
        if (have > 0)
            std::memcpy(dst, m_pIn + m_nInPos, static_cast<size_t>(have));
        // The block is now empty and is refilled from the device's new position on the next small
        // read.
        m_nInPos = m_nInEnd = 0;
        qint64 done = have;
        while (done < n) {
            const qint64 got = m_pDevice->read(dst + done, n - done);
            if (got <= 0) {
                m_bError = true;
                return false;
            }
            done += got;
            m_nDeviceLeft -= got;
        }
        return true;
    }
    // Fill leaves at least n bytes in hand or sets the error flag.
    if (!Fill(n))
        return false;
    std::memcpy(p, m_pIn + m_nInPos, static_cast<size_t>(n));
    m_nInPos += n;
    return true;
}

const char* CArchive::ReadSpan(qint64 nItemSize, qint64 nMaxItems, qint64& nItems)
{
    nItems = 0;
    if (m_bError || nItemSize <= 0 || nMaxItems <= 0) {
        m_bError = true;
        return nullptr;
    }
    // The block is refilled only when not even one whole item is in hand, so consecutive calls
    // drain the block before reading again.
    if (m_nInEnd - m_nInPos < nItemSize && !Fill(nItemSize))
        return nullptr;
    // With 4096 bytes in hand and 24-byte items, 170 items (4080 bytes) are returned, leaving 16
    // bytes that the next call moves to the front of the block before reading more.
    nItems = qMin((m_nInEnd - m_nInPos) / nItemSize, nMaxItems);
    const char* p = m_pIn + m_nInPos;
    m_nInPos += nItems * nItemSize;
    return p;
}

bool CArchive::Skip(qint64 n)
{
    // The bound from BytesRemaining ensures the device part below can be passed over in full; with
    // no device, anything beyond the bytes in hand already fails here.
    if (m_bError || n < 0 || n > BytesRemaining()) {
        m_bError = true;
        return false;
    }
    const qint64 have = m_nInEnd - m_nInPos;
    if (n <= have) {
        m_nInPos += n;
        return true;
    }
    n -= have;
    // The block is emptied and the rest of the skip is done on the device itself.
    m_nInPos = m_nInEnd = 0;
    // A sequential device can only read past bytes; a random-access one seeks and keeps its
    // remaining count in step.
    if (m_pDevice->isSequential()) {
        if (m_pDevice->skip(n) != n) {
            m_bError = true;
            return false;
        }
    } else {
        if (!m_pDevice->seek(m_pDevice->pos() + n)) {
            m_bError = true;
            return false;
        }
        m_nDeviceLeft -= n;
    }
    return true;
}

bool CArchive::ReadByte(uint8_t& v) { return ReadBytes(&v, 1); }

bool CArchive::ReadUInt16(uint16_t& v)
{
    uchar b[2];
    if (!ReadBytes(b, 2))
        return false;
    v = qFromLittleEndian<quint16>(b);
    return true;
}

bool CArchive::ReadInt32(int32_t& v)
{
    uchar b[4];
    if (!ReadBytes(b, 4))
        return false;
    v = qFromLittleEndian<qint32>(b);
    return true;
}

bool CArchive::ReadUInt32(uint32_t& v)
{
    uchar b[4];
    if (!ReadBytes(b, 4))
        return false;
    v = qFromLittleEndian<quint32>(b);
    return true;
}

bool CArchive::ReadFloat(float& v)
{
    uint32_t u;
    if (!ReadUInt32(u))
        return false;
    // The four bytes are the float's bit pattern, copied rather than converted.
    std::memcpy(&v, &u, 4);
    return true;
}

bool CArchive::ReadDouble(double& v)
{
    uchar b[8];
    if (!ReadBytes(b, 8))
        return false;
    const quint64 u = qFromLittleEndian<quint64>(b);
    std::memcpy(&v, &u, 8);
    return true;
}

bool CArchive::ReadLength(bool& bUnicode, qint64& nLen)
{
    // The length forms, each optionally behind the mark 0xFF 0xFFFE.
    bUnicode = false;
    // Loops at most twice, since the mark 0xFF 0xFFFE is taken once, before one length form: a
    // byte below 0xFF; 0xFF and a 16-bit value below 0xFFFF; or 0xFF 0xFFFF and a 32-bit value.
    // The bytes FF FE FF 05 read as the mark then a length of 5 UTF-16 units.
    for (;;) {
        uint8_t b;
        if (!ReadByte(b))
            return false;
        if (b < 0xFF) {
            nLen = b;
            break;
        }
        uint16_t w;
        if (!ReadUInt16(w))
            return false;
        // A second 0xFFFE after the mark falls through and is read as the length 65534.
        if (w == 0xFFFE && !bUnicode) {
            bUnicode = true;
            continue;
        }
        if (w < 0xFFFF) { // behind the mark, 0xFFFE is a length
            nLen = w;
            break;
        }
        uint32_t d;
        if (!ReadUInt32(d))
            return false;
        nLen = d;
        break;
    }
    // The length is checked against what remains, at two bytes per unit for UTF-16 text, before
    // any string is allocated.
    return CheckCount(nLen, bUnicode ? 2 : 1);
}

bool CArchive::ReadString(QString& s)
{
    bool bUnicode = false;
    qint64 nLen = 0;
    if (!ReadLength(bUnicode, nLen))
        return false;
    if (bUnicode) {
        // The UTF-16 units are read straight into the string's own storage.
        QString t(static_cast<qsizetype>(nLen), Qt::Uninitialized);
        if (!ReadBytes(t.data(), nLen * 2))
            return false;
        // The file holds little-endian units, so only a big-endian host swaps them after reading.
        if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
            for (QChar& c : t)
                c = QChar(qFromLittleEndian<quint16>(c.unicode()));
        }
        s = std::move(t);
    } else {
        QByteArray a(static_cast<qsizetype>(nLen), Qt::Uninitialized);
        if (!ReadBytes(a.data(), nLen))
            return false;
        // 8-bit text has no mark and is converted by FromAnsi.
        s = FromAnsi(a);
    }
    return true;
}

bool CArchive::SkipString()
{
    bool bUnicode = false;
    qint64 nLen = 0;
    // The skipped byte count is the length in units, doubled for UTF-16 text.
    return ReadLength(bUnicode, nLen) && Skip(bUnicode ? nLen * 2 : nLen);
}

bool CArchive::DeviceWrite(const char* p, qint64 n)
{
    // A partial write counts as a failure; the running total and the callback follow only whole
    // writes.
    if (m_pDevice->write(p, n) != n) {
        m_bError = true;
        return false;
    }
    m_nWritten += n;
    if (m_afterWrite)
        m_afterWrite(m_nWritten);
    return true;
}

void CArchive::Put(const void* p, qint64 n)
{
    if (m_bError || m_mode != store || n <= 0)
        return;
    if (m_pOut) {
        m_pOut->append(static_cast<const char*>(p), static_cast<qsizetype>(n));
        return;
    }
    // The block is filled up before it is written, so every write but the
    // last is a whole block.
    const char* src = static_cast<const char*>(p);
    while (n > 0) {
        // A full block is written out before more bytes are taken in.
        if (m_nOutPos == m_nOutCap && !Flush())
            return;
        // When the block is empty and the data fill at least a whole block, they go out in one
        // direct write instead of being copied.
        if (m_nOutPos == 0 && n >= m_nOutCap) {
            DeviceWrite(src, n);
            return;
        }
        if (!m_pOutBlock)
            m_pOutBlock.reset(new char[static_cast<size_t>(m_nOutCap)]);
        // Copies what fits: 100 bytes into a 4096-byte block holding 4050 copies 46 now, then
        // loops for the other 54 after a flush.
        const qint64 take = qMin(n, m_nOutCap - m_nOutPos);
        std::memcpy(m_pOutBlock.get() + m_nOutPos, src, static_cast<size_t>(take));
        m_nOutPos += take;
        src += take;
        n -= take;
    }
}

char* CArchive::WriteSpan(qint64 nItemSize, qint64 nMaxItems, qint64& nItems)
{
    nItems = 0;
    // The product nMaxItems * nItemSize must fit in 64 bits, as it sizes the byte array below.
    if (m_bError || m_mode != store || nItemSize <= 0 || nMaxItems <= 0 ||
        nMaxItems > INT64_MAX / nItemSize) {
        m_bError = true;
        return nullptr;
    }
    if (m_pOut) {
        const qsizetype at = m_pOut->size();
        // The byte array grows by the whole request at once, so every asked-for item is given.
        m_pOut->resize(at + static_cast<qsizetype>(nMaxItems * nItemSize));
        nItems = nMaxItems;
        return m_pOut->data() + at;
    }
    // With less than one item of room left, the pending bytes go out first.
    if (m_nOutCap - m_nOutPos < nItemSize && !Flush())
        return nullptr;
    // The block is too small for one item only when the flush above has just emptied it, so
    // replacing it loses no data.
    if (!m_pOutBlock || m_nOutCap < nItemSize) {
        m_nOutCap = qMax(m_nOutCap, nItemSize);
        m_pOutBlock.reset(new char[static_cast<size_t>(m_nOutCap)]);
    }
    // The items counted here are taken as written; the caller fills them before the next call, and
    // Flush writes them with the rest.
    nItems = qMin((m_nOutCap - m_nOutPos) / nItemSize, nMaxItems);
    char* p = m_pOutBlock.get() + m_nOutPos;
    m_nOutPos += nItems * nItemSize;
    return p;
}

bool CArchive::Flush()
{
    if (m_mode != store)
        return !m_bError;
    // After an error the pending bytes are not written, and in every case they are dropped, so a
    // later Flush never repeats them.
    if (m_pDevice && m_nOutPos > 0 && !m_bError)
        DeviceWrite(m_pOutBlock.get(), m_nOutPos);
    m_nOutPos = 0;
    return !m_bError;
}

void CArchive::WriteBytes(const void* p, qint64 n) { Put(p, n); }
void CArchive::WriteByte(uint8_t v) { Put(&v, 1); }

void CArchive::WriteUInt16(uint16_t v)
{
    uchar b[2];
    qToLittleEndian<quint16>(v, b);
    Put(b, 2);
}

void CArchive::WriteInt32(int32_t v)
{
    uchar b[4];
    qToLittleEndian<qint32>(v, b);
    Put(b, 4);
}

void CArchive::WriteUInt32(uint32_t v)
{
    uchar b[4];
    qToLittleEndian<quint32>(v, b);
    Put(b, 4);
}

void CArchive::WriteFloat(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    WriteUInt32(u);
}

void CArchive::WriteDouble(double v)
{
    quint64 u;
    std::memcpy(&u, &v, 8);
    uchar b[8];
    qToLittleEndian<quint64>(u, b);
    Put(b, 8);
}

void CArchive::WriteString(const QString& s)
{
    // Every string is written with the UTF-16 mark, then the shortest length form: 300 units gives
    // 0xFF then 0x012C; a length of 0xFFFE or more takes the 32-bit form.
    WriteByte(0xFF);
    WriteUInt16(0xFFFE);
    const qint64 n = s.size();
    if (n < 0xFF) {
        WriteByte(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteUInt16(static_cast<uint16_t>(n));
    } else {
        WriteByte(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(static_cast<uint32_t>(n));
    }
    // On a little-endian host the string's units are already in file order and go out as one
    // block.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        Put(s.constData(), n * 2);
    } else {
        for (QChar c : s)
            WriteUInt16(c.unicode());
    }
}

} // namespace zorv
