/*
 * Fills the four channels' recording settings from the store's per-device profile values, reading
 * each key with the channel index; the supervision's LoadChannelSettings step calls it once the
 * instrument's settings are taken up.
 */
#include "session/channelsettings.h"

#include "records/settingsstore.h"

namespace zorv {

void CChannelSettings::Load(CSettingsStore& s)
{
    for (int ch = 0; ch < kChannels; ++ch) {
        m_nRecordLen[ch] = s.GetDeviceProfileInt(profile::RecordLen, ch);
        m_nSndSgnlTime[ch] = s.GetDeviceProfileInt(profile::SndSgnlTime, ch);
        m_nRandomization[ch] = s.GetDeviceProfileInt(profile::Randomization, ch);
        m_nRPM[ch] = s.GetDeviceProfileInt(profile::RPM, ch);
        m_nTemperature[ch] = s.GetDeviceProfileInt(profile::Temperature, ch);
        m_bTemperatureOff[ch] = s.GetDeviceProfileInt(profile::TemperatureOff, ch);
    }
}

} // namespace zorv
