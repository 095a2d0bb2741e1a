#pragma once
// The recording settings of the four channels, stored per instrument under
// "Cuvettes": read once the instrument is known, written by the channel
// settings command, read by the channel windows and sent to the instrument.
namespace zorv {

class CSettingsStore;

struct CChannelSettings {
    static constexpr int kChannels = 4;

    int m_nRecordLen[kChannels] = {};      // seconds
    int m_nSndSgnlTime[kChannels] = {};    // seconds
    int m_nRandomization[kChannels] = {};  // stirring phase before the check point, seconds
    int m_nRPM[kChannels] = {};
    int m_nTemperature[kChannels] = {};    // degrees Celsius
    int m_bTemperatureOff[kChannels] = {};

    // Reads all four channels' keys, with the instrument's suffix when known.
    void Load(CSettingsStore& settings);
};

} // namespace zorv
