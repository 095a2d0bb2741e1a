/*
 * Runs one water calibration per channel. CalibrateWithWater claims the channel (unless the given
 * holder already has it), sets the engine's water-calibration state and opens the channel's
 * dialog. The dialog's callback leads to Finish, which stores the level on OK, sets the channel
 * idle and releases any claim of its own. Dialogs still up when replaced or destroyed are
 * discarded, and their claims freed.
 */
#include "session/watercalibration.h"

#include "instrument/measurementengine.h"
#include "lib/prompt.h"
#include "records/settingsstore.h"

namespace zorv {

CWaterCalibration::CWaterCalibration(CChannelOccupancy& occupancy, CMeasurementEngine& engine,
                                     CSettingsStore& settings, IWaterCalibrationDialogs* pDialogs, QObject* parent)
    : QObject(parent), m_occupancy(occupancy), m_engine(engine), m_settings(settings), m_pDialogs(pDialogs)
{
}

CWaterCalibration::~CWaterCalibration() { DiscardDialogs(); }

void CWaterCalibration::SetDialogs(IWaterCalibrationDialogs* pDialogs)
{
    // Setting the same dialogs again keeps any that are open.
    if (pDialogs == m_pDialogs)
        return;
    DiscardDialogs();
    m_pDialogs = pDialogs;
}

void CWaterCalibration::DiscardDialogs()
{
    if (!m_pDialogs)
        return;
    for (int ch = 0; ch < 4; ++ch) {
        if (!m_pDialogs->IsOpen(ch))
            continue;
        // Gone with its dialog up: nothing is stored, the channel is free again.
        m_pDialogs->Discard(ch);
        if (m_bClaimed[ch])
            m_occupancy.Release(ch, ChannelUse::WaterCalibration);
    }
}

bool CWaterCalibration::CalibrateWithWater(int ch, Done done, IChannelHolder* pHolder, QWidget* pParent)
{
    if (ch < 0 || ch >= 4 || !m_pDialogs || m_pDialogs->IsOpen(ch))
        return false;
    bool bClaimed = false;
    if (pHolder) {
        if (m_occupancy.GetHolder(ch) != pHolder)
            return false;
    } else {
        if (!m_occupancy.Claim(ch, ChannelUse::WaterCalibration))
            return false;
        bClaimed = true;
    }
    // Kept per channel as well as captured by the callback, so that DiscardDialogs can release a
    // claim this run made.
    m_bClaimed[ch] = bClaimed;
    m_engine.SetStateWaterCalibration(ch);
    m_pDialogs->Open(ch, pParent, [this, ch, bClaimed, done](int nResult, double dLevel) {
        Finish(ch, nResult, dLevel, bClaimed, done);
    });
    return true;
}

void CWaterCalibration::Finish(int ch, int nResult, double dLevel, bool bClaimed, const Done& done)
{
    bool bCalibrated = false;
    if (nResult == IDOK) {
        m_settings.SaveWaterCalibration(ch, dLevel);
        // Read back, so bCalibrated means the stored calibration is valid, not only that the
        // dialog answered OK.
        bCalibrated = m_settings.LoadWaterCalibration(ch);
        if (bCalibrated && m_fnMenuCalibrated)
            m_fnMenuCalibrated(ch, true);
    }
    // Done on OK and Cancel alike; a holder's channel stays with its holder.
    m_engine.SetStateIdle(ch);
    if (bClaimed)
        m_occupancy.Release(ch, ChannelUse::WaterCalibration);
    if (done)
        done(bCalibrated);
}

} // namespace zorv
