#pragma once
// Builders for record tests: sample records of each type, and little-endian
// byte strings assembled field by field from the file layout.
#include "records/listdataitem.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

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

// The expected bytes of a record, built from the layout, not by the writer.
QByteArray ExpectedRecordBytes(const CListDataItem& r);

} // namespace zorv::test
