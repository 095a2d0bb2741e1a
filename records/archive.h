#pragma once
// Little-endian binary archive of the document file: a writer or a reader over
// a byte array or an open device. Reads never run past the bytes that remain;
// a short or damaged input sets the archive's error flag, after which every
// further read fails and every write is dropped.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QIODevice;

namespace zorv {

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Over an open device, with a buffer of nBufSize bytes. A storing archive
    // writes its buffer whenever it is full, on Flush and on destruction, so
    // the device sees writes of the buffer's size. A loading archive reads
    // the device in blocks of the buffer's size from its present position;
    // the device's size is taken once, so it must not change while loading.
    CArchive(QIODevice* pDevice, Mode mode, int nBufSize = 4096);
    // Storing: appends to *pBuffer. Loading: reads *pBuffer from its start.
    CArchive(QByteArray* pBuffer, Mode mode);
    // Loading from bytes (shared, not copied).
    explicit CArchive(const QByteArray& bytes);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    // A read ran short, a count or length was damaged, or a write failed.
    bool HasError() const { return m_bError; }
    void SetError() { m_bError = true; }

    // Loading: the bytes that can still be read (0 after an error).
    qint64 BytesRemaining() const;
    // Loading: the offset in the input (the device's own offset for a device)
    // of the next byte to be read.
    qint64 Tell() const;
    // Loading: false (and the error flag set) unless nCount items of nSize
    // bytes each can still be read; a negative count is an error too.
    bool CheckCount(qint64 nCount, qint64 nSize);

    // Storing: writes the buffered bytes to the device; false on a write error.
    bool Flush();
    // Storing to a device: fn is called after every write that the device
    // took whole, with the number of bytes this archive has written to it.
    void SetAfterWrite(std::function<void(qint64 nWritten)> fn) { m_afterWrite = std::move(fn); }

    void WriteByte(uint8_t v);
    void WriteUInt16(uint16_t v);
    void WriteInt32(int32_t v);
    void WriteUInt32(uint32_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteBytes(const void* p, qint64 n);
    // The archived string: 0xFF, 0xFFFE, the length form, the UTF-16 code units.
    void WriteString(const QString& s);
    // Storing in place: room for the next whole items of nItemSize bytes,
    // between 1 and nMaxItems of them as the buffer has room (nItems says how
    // many), counted as written; the caller fills all nItems * nItemSize bytes
    // before the next call on the archive. Null after an error. Lets large
    // arrays be laid out straight into the write block.
    char* WriteSpan(qint64 nItemSize, qint64 nMaxItems, qint64& nItems);

    // Each returns false, leaving the target unchanged, on a short input.
    bool ReadByte(uint8_t& v);
    bool ReadUInt16(uint16_t& v);
    bool ReadInt32(int32_t& v);
    bool ReadUInt32(uint32_t& v);
    bool ReadFloat(float& v);
    bool ReadDouble(double& v);
    bool ReadBytes(void* p, qint64 n);
    bool Skip(qint64 n);
    // Loading in place: the next whole items of nItemSize bytes, between 1 and
    // nMaxItems of them as the buffer holds them (nItems says how many), are
    // consumed and returned as a pointer into the archive's buffer, valid
    // until the next read. Null, with the error flag set, when not even one
    // item is left. Lets large arrays be filled straight from the read block.
    const char* ReadSpan(qint64 nItemSize, qint64 nMaxItems, qint64& nItems);
    // Accepts every length form, with the UTF-16 mark or without it (8-bit
    // text of the Windows code page 1251, converted).
    bool ReadString(QString& s);
    // Passes over an archived string as ReadString would read it.
    bool SkipString();

private:
    bool Fill(qint64 n);
    qint64 DeviceLeft() const;
    bool ReadLength(bool& bUnicode, qint64& nLen);
    void Put(const void* p, qint64 n);
    bool DeviceWrite(const char* p, qint64 n);

    Mode m_mode;
    bool m_bError = false;
    QIODevice* m_pDevice = nullptr;
    QByteArray* m_pOut = nullptr;   // storing into a byte array
    // Loading: the bytes in hand are m_pIn[m_nInPos, m_nInEnd); they are the
    // whole input when loading from bytes, else the device's read block.
    QByteArray m_bytes;
    std::unique_ptr<char[]> m_pBlock;
    qint64 m_nBlockSize = 0;
    const char* m_pIn = nullptr;
    qint64 m_nInPos = 0;
    qint64 m_nInEnd = 0;
    qint64 m_nDeviceLeft = 0;       // loading: device bytes not yet in hand
    // Storing to a device: m_pOutBlock[0, m_nOutPos) waits to be written; the
    // block, made on the first buffered write, holds m_nOutCap bytes, the
    // buffer's size or more when one item of a span is larger.
    std::unique_ptr<char[]> m_pOutBlock;
    qint64 m_nOutPos = 0;
    qint64 m_nOutCap = 0;
    qint64 m_nWritten = 0;
    std::function<void(qint64)> m_afterWrite;
    int m_nBufSize = 4096;
};

} // namespace zorv
