/*
 * Builds records and byte strings for record tests. MakeRecord and MakeAggregation fill a
 * CListDataItem with fixed texts and times and with generated curves; MakeAggregation starts from
 * MakeRecord with no points and then replaces the name, channel, curves and levels. OldRecordBytes
 * and ExpectedRecordBytes assemble bytes field by field through the Bytes appender, which writes
 * every multi-byte field low byte first and copies floats bit for bit. A test can therefore feed a
 * reader, or check a writer, against bytes that were never produced by the code under test.
 */
#include "tests/support/recordfixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace zorv::test {

QByteArray OldRecordBytes(const OldRecordSpec& s)
{
    const int n = int(s.c1.size());
    // L counts 16 bytes of fixed fields after the two-byte length itself, plus the three texts and
    // 8 bytes per point (one float in each curve). For example, empty texts and 3 points give 40.
    // nLengthDelta lets a test write a length that disagrees with the fields.
    const int L = 16 + s.block.size() + s.name.size() + s.comment.size() + 8 * n + s.nLengthDelta;
    Bytes b;
    b.u16(uint16_t(L)).u8(s.second).u8(s.minute).u8(s.hour).u8(s.day).u8(s.month).u16(s.year);
    b.u8(uint8_t(s.block.size())).raw(s.block);
    b.u16(uint16_t(s.name.size())).raw(s.name);
    b.u16(uint16_t(s.comment.size())).raw(s.comment);
    // The point count and the 8-bytes-per-point term in L both come from c1 alone.
    b.u8(0xAA).u16(uint16_t(n)).u8(uint8_t(s.nChannel));
    for (float f : s.c1)
        b.f32(f);
    for (float f : s.c2)
        b.f32(f);
    return b;
}

CListDataItem MakeRecord(int nType, int nPoints, int nRaw)
{
    CListDataItem r;
    r.m_nType = nType;
    r.m_strName = QString::fromUtf8("Запись %1").arg(nType);
    r.m_strComment = QStringLiteral("comment");
    r.m_nFrequency = 4;
    r.ClearParams();
    // Types 0 and 4 get a dose, inducer and unit. Every other type gets plain values written into
    // words 0 and 255 of the parameters instead.
    if (nType == 0 || nType == 4) {
        r.SetDose(2.5f);
        r.SetInducer(QStringLiteral("ADP"));
        r.SetUnit(QString::fromUtf8("мкМ"));
    } else {
        r.m_pParams[0] = 100 + nType;
        r.m_pParams[255] = -7;
    }
    r.m_strCalibration = QStringLiteral("01.02.2026 10:00");
    r.m_strDate = QStringLiteral("16.12.2026 08:30:05");
    r.m_timeRecord = {8, 30, 5, 16, 12, 2026};
    r.m_timeCalibration = {10, 0, 0, 1, 2, 2026};
    r.m_nModel = 3;
    r.m_nSerialNumber = 1234;
    r.m_nChannel = nType % 4;
    // Each curve is passed as a function of (c, i), then its larger bound, then its smaller one,
    // and finally the point count. The third curve falls by 0.25 per point, so with nPoints 8 its
    // bounds are 0 and -2.
    r.SetCurves(
        r.m_nChannel, [](int c, int i) { return 1000.0 + i + c; }, 1000.0 + nPoints, 1000.0,
        [](int, int i) { return 1000.5 + i; }, 1000.5 + nPoints, 1000.5,
        [](int, int i) { return -0.25 * i; }, 0.0, -0.25 * nPoints, nPoints);
    r.m_dCheckLightLevel = 1001.0;
    r.m_dWaterLevel = 3000.0;
    r.m_dCheckMeanRadius = 1.5;
    r.m_bCalibrated = 1;
    // The check point sits at the middle: 10 points give 5.
    r.m_nCheckPoint = nPoints / 2;
    // Raw samples are added only for type 4 with nRaw above zero; their values are 60000 plus the
    // sample index.
    if (nType == 4 && nRaw > 0) {
        QByteArray tmp(nRaw * 2, Qt::Uninitialized);
        auto* p = reinterpret_cast<uint16_t*>(tmp.data());
        for (int i = 0; i < nRaw; ++i)
            p[i] = static_cast<uint16_t>(60000 + i);
        r.SetRawData(p, nRaw);
    }
    return r;
}

CListDataItem MakeAggregation(int nType, int nPoints, int nSeed, float dose)
{
    CListDataItem r = MakeRecord(nType, 0);
    if (nType == RECORD_MEASUREMENT || nType == RECORD_RAW_MEASUREMENT)
        r.SetDose(dose);
    r.m_strName = QStringLiteral("ADP %1").arg(nSeed);
    r.m_nChannel = nSeed % 4;
    // c is the check point: a quarter of the points, but never more than 24. For example, 40
    // points give 10 and 200 give 24.
    const int c = std::min(24, nPoints / 4);
    const double base = 2000 + 37 * nSeed, water = 3000 + 11 * nSeed;
    const double amplitude = 0.3 + 0.1 * (nSeed % 5);
    // tau sets how fast the rise happens and is never below 10. For example, 200 points with seed
    // 0 give (200 - 24) / 4 = 44.
    const double tau = std::max(10.0, (nPoints - c) / (4.0 + nSeed % 3));
    std::vector<double> light(size_t(std::max(0, nPoints))), radius(light.size());
    // This linear congruential generator is seeded from nSeed, so a given seed gives the same
    // noise on every run. next() keeps the top 24 bits, giving values in [-0.5, 0.5).
    uint32_t noise = 12345u + uint32_t(nSeed) * 7919u;
    auto next = [&noise] {
        noise = noise * 1664525u + 1013904223u;
        return double(noise >> 8) / double(1u << 24) - 0.5;
    };
    for (int i = 0; i < nPoints; ++i) {
        // Up to point c, t is 0, so rise is 0 and the light stays at base plus noise. After that
        // it approaches base + amplitude * (water - base). For seed 0 that is 2000 + 0.3 * 1000 =
        // 2300, with noise of ±3.
        const double t = std::max(0, i - c) / tau;
        const double rise = 1 - std::exp(-t * t);
        light[size_t(i)] = base + amplitude * (water - base) * rise + 6 * next();
        // t * exp(1 - t) peaks at 1 when t = 1, so for seed 0 the radius swells to about 2.5 and
        // then falls back.
        radius[size_t(i)] = 1.0 + 1.5 * t * std::exp(1 - t) * (1 + 0.02 * nSeed) + 0.03 * next();
    }
    auto [lMin, lMax] = std::minmax_element(light.begin(), light.end());
    auto [rMin, rMax] = std::minmax_element(radius.begin(), radius.end());
    // With no points, minmax_element would return end iterators that cannot be dereferenced, so
    // zeros are passed as bounds instead.
    const bool bAny = nPoints > 0;
    r.SetCurves(
        r.m_nChannel, [&](int, int i) { return light[size_t(i)]; }, bAny ? *lMax : 0, bAny ? *lMin : 0,
        [&](int, int i) { return light[size_t(i)]; }, bAny ? *lMax : 0, bAny ? *lMin : 0,
        [&](int, int i) { return radius[size_t(i)]; }, bAny ? *rMax : 0, bAny ? *rMin : 0, std::max(0, nPoints));
    r.m_nCheckPoint = nPoints > 0 ? c : 0;
    // The check levels are taken at point c - 1, the last point before the rise. When c is 0 they
    // fall back to base and 1.0.
    r.m_dCheckLightLevel = bAny && c > 0 ? light[size_t(c - 1)] : base;
    r.m_dCheckMeanRadius = bAny && c > 0 ? radius[size_t(c - 1)] : 1.0;
    r.m_dWaterLevel = water;
    if (nType == RECORD_RAW_MEASUREMENT) {
        // 3200 raw samples per point around its light level, with a
        // fluctuation: the raw display then spans the graph's width.
        std::vector<uint16_t> raw(size_t(std::max(0, nPoints)) * 3200);
        // k / 3200 maps each sample to its point, and the added noise stays within ±20 of that
        // point's light level.
        for (size_t k = 0; k < raw.size(); ++k)
            raw[k] = uint16_t(light[k / 3200] + 40 * next());
        r.SetRawData(raw.data(), int(raw.size()));
    }
    return r;
}

Bytes& Bytes::u8(uint8_t v)
{
    m_data.append(static_cast<char>(v));
    return *this;
}
// Low byte first: u16(0x1234) appends 0x34 and then 0x12.
Bytes& Bytes::u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
Bytes& Bytes::u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
// The bits go out unchanged as two's complement, so -1 becomes four 0xFF bytes.
Bytes& Bytes::i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
Bytes& Bytes::f32(float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u32(u);
}
Bytes& Bytes::f64(double v)
{
    uint64_t u;
    std::memcpy(&u, &v, 8);
    // The low 32 bits go first, which makes all eight bytes little-endian.
    return u32(static_cast<uint32_t>(u)).u32(static_cast<uint32_t>(u >> 32));
}
Bytes& Bytes::raw(const QByteArray& a)
{
    m_data.append(a);
    return *this;
}
Bytes& Bytes::zeros(int n)
{
    m_data.append(QByteArray(n, '\0'));
    return *this;
}
Bytes& Bytes::str(const QString& s)
{
    // The 0xFF, 0xFFFE mark comes first. The length, in UTF-16 units, follows in the shortest
    // form: one byte below 255; otherwise 0xFF then a u16 below 0xFFFE; otherwise 0xFF, 0xFFFF and
    // a u32. For example, 300 units give FF 2C 01.
    u8(0xFF).u16(0xFFFE);
    const qsizetype n = s.size();
    if (n < 0xFF)
        u8(static_cast<uint8_t>(n));
    else if (n < 0xFFFE)
        u8(0xFF).u16(static_cast<uint16_t>(n));
    else
        u8(0xFF).u16(0xFFFF).u32(static_cast<uint32_t>(n));
    for (QChar c : s)
        u16(c.unicode());
    return *this;
}

QByteArray ExpectedRecordBytes(const CListDataItem& r)
{
    Bytes b;
    b.i32(r.m_nType).str(r.m_strName).str(r.m_strComment).i32(r.m_nFrequency);
    // A record with no parameter block still writes PARAM_WORDS zero words.
    for (int w = 0; w < PARAM_WORDS; ++w)
        b.i32(r.m_pParams ? r.m_pParams[w] : 0);
    b.str(r.m_strCalibration).str(r.m_strDate);
    for (const RecordTime* t : {&r.m_timeRecord, &r.m_timeCalibration})
        b.u32(t->year).u8(t->month).u8(t->day).u8(t->hour).u8(t->minute).u8(t->second);
    b.i32(r.m_nModel).i32(r.m_nSerialNumber).i32(r.m_nChannel);
    b.f64(r.m_dMaxMeanLevel).f64(r.m_dMinMeanLevel);
    b.f64(r.m_dMaxLightLevel).f64(r.m_dMinLightLevel);
    b.f64(r.m_dMaxMeanRadius).f64(r.m_dMinMeanRadius);
    b.i32(r.m_nPoints);
    b.f64(r.m_dCheckLightLevel).f64(r.m_dWaterLevel).f64(r.m_dCheckMeanRadius);
    b.i32(r.m_bCalibrated).i32(r.m_nCheckPoint);
    // Each point's three values are written together (mean, light, radius) rather than curve after
    // curve. The raw block follows only for type 4.
    for (int i = 0; i < r.m_nPoints; ++i)
        b.f64(r.m_pMeanLevel[i]).f64(r.m_pLightLevel[i]).f64(r.m_pMeanRadius[i]);
    if (r.m_nType == 4) {
        b.i32(r.m_nRawCount);
        for (int i = 0; i < r.m_nRawCount; ++i)
            b.u16(r.m_pDeviceRawData[i]);
    }
    return b;
}

} // namespace zorv::test
