#include "tests/support/recordfixtures.h"

#include <cstring>

namespace zorv::test {

CListDataItem MakeRecord(int nType, int nPoints, int nRaw)
{
    CListDataItem r;
    r.m_nType = nType;
    r.m_strName = QString::fromUtf8("Запись %1").arg(nType);
    r.m_strComment = QStringLiteral("comment");
    r.m_nFrequency = 4;
    r.ClearParams();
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
    r.SetCurves(
        r.m_nChannel, [](int c, int i) { return 1000.0 + i + c; }, 1000.0 + nPoints, 1000.0,
        [](int, int i) { return 1000.5 + i; }, 1000.5 + nPoints, 1000.5,
        [](int, int i) { return -0.25 * i; }, 0.0, -0.25 * nPoints, nPoints);
    r.m_dCheckLightLevel = 1001.0;
    r.m_dWaterLevel = 3000.0;
    r.m_dCheckMeanRadius = 1.5;
    r.m_bCalibrated = 1;
    r.m_nCheckPoint = nPoints / 2;
    if (nType == 4 && nRaw > 0) {
        QByteArray tmp(nRaw * 2, Qt::Uninitialized);
        auto* p = reinterpret_cast<uint16_t*>(tmp.data());
        for (int i = 0; i < nRaw; ++i)
            p[i] = static_cast<uint16_t>(60000 + i);
        r.SetRawData(p, nRaw);
    }
    return r;
}

Bytes& Bytes::u8(uint8_t v)
{
    m_data.append(static_cast<char>(v));
    return *this;
}
Bytes& Bytes::u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
Bytes& Bytes::u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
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
