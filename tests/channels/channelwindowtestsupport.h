#pragma once
// Helpers of the channel-window tests: the view's histories, the channel
// settings with chosen times, and a prompt that lets ticks run while a
// message is up, as a message box's loop does.
#include "channels/channelsettings.h"
#include "channels/recordsavedlg.h"
#include "records/listdataitem.h"
#include "tests/support/testprompt.h"

#include <QByteArray>

#include <cstring>

#include <functional>

namespace zorv::test {

struct TestHistories : IChannelHistories {
    TextHistory names[4], comments[4], inducers[4], units[4];
    NumberHistory concentrations[4];
    TextHistory& Names(int ch) override { return names[ch]; }
    TextHistory& Comments(int ch) override { return comments[ch]; }
    TextHistory& Inducers(int ch) override { return inducers[ch]; }
    TextHistory& Units(int ch) override { return units[ch]; }
    NumberHistory& Concentrations(int ch) override { return concentrations[ch]; }
};

inline CChannelSettings ChannelTimesOf(int nRecordLen, int nSndSgnlTime, int nRandomization)
{
    CChannelSettings s;
    for (int ch = 0; ch < CChannelSettings::kChannels; ++ch) {
        s.m_nRecordLen[ch] = nRecordLen;
        s.m_nSndSgnlTime[ch] = nSndSgnlTime;
        s.m_nRandomization[ch] = nRandomization;
        s.m_nRPM[ch] = 800;
        s.m_nTemperature[ch] = 37;
    }
    return s;
}

// Runs a hook while each message is "up", then answers as RecordingPrompt does.
class LoopingPrompt : public RecordingPrompt {
public:
    int Message(const QString& text, unsigned type, int nTextId) override
    {
        if (m_fnWhileUp && !m_bInside) {
            m_bInside = true;
            m_fnWhileUp();
            m_bInside = false;
        }
        return RecordingPrompt::Message(text, type, nTextId);
    }
    std::function<void()> m_fnWhileUp;

private:
    bool m_bInside = false;
};

inline QByteArray ParamBytes(const CListDataItem& r)
{
    return QByteArray(reinterpret_cast<const char*>(r.m_pParams), PARAM_WORDS * 4);
}

// The parameter block a measurement should carry.
inline QByteArray ExpectedMeasurementBlock(float fConcentration, const QString& inducer, const QString& unit)
{
    QByteArray b(PARAM_WORDS * 4, '\0');
    std::memcpy(b.data(), &fConcentration, 4);
    auto put = [&b](int nOffset, int nUnits, const QString& text) {
        for (int i = 0; i < text.size() && i < nUnits - 1; ++i) {
            const char16_t u = text.at(i).unicode();
            b[nOffset + 2 * i] = char(u & 0xFF);
            b[nOffset + 2 * i + 1] = char(u >> 8);
        }
    };
    put(PARAM_INDUCER_OFFSET, PARAM_INDUCER_UNITS, inducer);
    put(PARAM_UNIT_OFFSET, PARAM_UNIT_UNITS, unit);
    return b;
}

} // namespace zorv::test
