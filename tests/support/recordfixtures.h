#pragma once
// Builders for record tests: sample records of each type, and little-endian
// byte strings assembled field by field from the file layout.
#include "records/listdataitem.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace zorv::test {

// A record of the type with nPoints points of distinct values, texts,
// times and levels set, and for type 4 nRaw raw samples.
CListDataItem MakeRecord(int nType, int nPoints, int nRaw = 0);

// A record of the type with nPoints points whose light level rises like an
// aggregation after the check point (point 24 or earlier) and whose mean
// radius swells and falls, both with a little noise; the levels at the check
// point and the water level match. A type-4 record gets 3200 raw samples per
// point. nSeed varies the shape and the noise.
CListDataItem MakeAggregation(int nType, int nPoints, int nSeed, float dose = 2.5f);

// Appends little-endian fields.
class Bytes {
public:
    Bytes& u8(uint8_t v);
    Bytes& u16(uint16_t v);
    Bytes& i32(int32_t v);
    Bytes& u32(uint32_t v);
    Bytes& f32(float v);
    Bytes& f64(double v);
    Bytes& raw(const QByteArray& a);
    Bytes& zeros(int n);
    // The archived string with the UTF-16 mark and the shortest length form.
    Bytes& str(const QString& s);
    const QByteArray& data() const { return m_data; }
    operator QByteArray() const { return m_data; }

private:
    QByteArray m_data;
};

// One record of an old-format measurement file, laid out field by field:
// the date, a block, the name and comment (bytes of the file's code page),
// an unused byte 0xAA, the point count, the channel and the two curves.
struct OldRecordSpec {
    QByteArray block;
    QByteArray name;
    QByteArray comment;
    std::vector<float> c1, c2;
    int nLengthDelta = 0; // added to the length the fields give
    int8_t nChannel = 2;
    uint8_t second = 5, minute = 4, hour = 3, day = 16, month = 12;
    uint16_t year = 1999;
};
QByteArray OldRecordBytes(const OldRecordSpec& s);

// The expected bytes of a record, built from the layout, not by the writer.
QByteArray ExpectedRecordBytes(const CListDataItem& r);

} // namespace zorv::test
