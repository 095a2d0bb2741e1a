/*
 * Moves the three slope half-intervals between the struct and the settings store as device-profile
 * integers. Load and Save pair the same three keys with the same fields.
 */
#include "view/slopesettings.h"

#include "records/settingsstore.h"

namespace zorv {

void CSlopeSettings::Load(CSettingsStore& s)
{
    // Each field takes whatever the store returns, so the struct's defaults hold only until the
    // first Load.
    m_nSlopeHalfInterval = s.GetDeviceProfileInt(profile::SlopeHalfInterval);
    m_nWillebrandHalf1 = s.GetDeviceProfileInt(profile::FirstSlopeHalfInterval);
    m_nWillebrandHalf2 = s.GetDeviceProfileInt(profile::SecondSlopeHalfInterval);
}

void CSlopeSettings::Save(CSettingsStore& s) const
{
    s.WriteDeviceProfileInt(profile::SlopeHalfInterval, 0, m_nSlopeHalfInterval);
    s.WriteDeviceProfileInt(profile::FirstSlopeHalfInterval, 0, m_nWillebrandHalf1);
    s.WriteDeviceProfileInt(profile::SecondSlopeHalfInterval, 0, m_nWillebrandHalf2);
}

} // namespace zorv
