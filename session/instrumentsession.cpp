/*
 * Wires the session's parts together: the supervisor gets this session as its view, the water
 * calibration's menu reports become the same signal as the supervisor's, timer ticks reach the
 * supervisor unless it is held, and the record-save histories are kept per channel.
 */
#include "session/instrumentsession.h"

#include <algorithm>

namespace zorv {
namespace {

// Clamping means channel 7 gets the histories of channel 3 and channel -1 those of channel 0.
int ChannelIndex(int nChannel) { return std::clamp(nChannel, 0, CChannelSettings::kChannels - 1); }

} // namespace

CInstrumentSession::CInstrumentSession(CChannelOccupancy& occupancy, CMeasurementEngine& engine,
                                       CSettingsStore& settings, QObject* parent)
    : QObject(parent), m_occupancy(occupancy), m_engine(engine),
      m_supervisor(*this, nullptr, occupancy, engine, settings), m_water(occupancy, engine, settings)
{
    // A stored calibration puts Start in the channel's menu, as the supervision's does.
    m_water.SetMenuCalibratedHandler([this](int ch, bool b) { emit channelMenuCalibrated(ch, b); });
}

void CInstrumentSession::OnTimer1()
{
    if (!m_bSupervisionHeld)
        m_supervisor.OnTimer1();
}

void CInstrumentSession::OnTimer2()
{
    if (!m_bSupervisionHeld)
        m_supervisor.OnTimer2();
}

TextHistory& CInstrumentSession::Names(int nChannel) { return m_setNames[ChannelIndex(nChannel)]; }
TextHistory& CInstrumentSession::Comments(int nChannel) { return m_setComments[ChannelIndex(nChannel)]; }
TextHistory& CInstrumentSession::Inducers(int nChannel) { return m_setInducers[ChannelIndex(nChannel)]; }
TextHistory& CInstrumentSession::Units(int nChannel) { return m_setUnits[ChannelIndex(nChannel)]; }
NumberHistory& CInstrumentSession::Concentrations(int nChannel) { return m_setConcentrations[ChannelIndex(nChannel)]; }

} // namespace zorv
