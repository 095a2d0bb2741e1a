/*
 * Turns the 16-bit light samples of the instrument's input reports into per-channel curves and
 * serves the status bytes and commands. ProcessInputReports takes a reading thread's batch of
 * 65-byte reports, stores one status byte per report and hands the samples to ProcessSamples,
 * which sums them into 800-sample blocks through the channel's high-pass; StorePoint closes each
 * block into the mean level, light level and mean radius curves and their extremes. Getters read
 * these under the channel's recursive lock, commands share one 4-byte buffer under the command
 * lock, and channel states are atomic fields read without a lock.
 */
#include "instrument/measurementengine.h"

#include "instrument/denormals.h"
#include "lib/clock.h"

#include <algorithm>
#include <cmath>

namespace zorv {

// Built before the engine, so that it outlives the engine's shutdown.
std::recursive_mutex g_csThreadStart;
CMeasurementEngine g_engine;

// Start and stop events are auto-reset and clear from their default construction.
CMeasurementEngine::CMeasurementEngine()
{
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_pevRunning[ch] = new Event(true, false);
        m_nRestart[ch] = 0;
        m_nPoints[ch] = 0;
        m_pHighPass[ch] = new CFilterCascade(8);
        // Designed once per channel here; a reading thread only resets the filter's state when it
        // starts.
        m_pHighPass[ch]->Design(FILTER_HIGHPASS, FILTER_BUTTERWORTH, 4, 3200.0, 150.0);
    }
}

CMeasurementEngine::~CMeasurementEngine()
{
    // Reading threads use the filters and the running events, so they are stopped and joined
    // before either is deleted.
    StopAllReadingThreads();
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        delete m_pHighPass[ch];
        m_pHighPass[ch] = nullptr;
        delete m_pevRunning[ch];
        m_pevRunning[ch] = nullptr;
    }
}

void CMeasurementEngine::StorePoint(int ch)
{
    const int e = m_nPoints[ch];
    // Integer mean of the block: 800 samples summing to 800000 give 1000. The sum fits an int, at
    // most 800 × 65535 = 52428000.
    const int mean = m_nBlockSum[ch] / SAMPLES_PER_POINT;
    const double light = static_cast<double>(mean);
    // Root mean square of the high-passed block per thousand of the light: a square sum of 3200
    // gives sqrt(4) = 2, and with light 1000, r = 2 × 1000 / 1000 = 2.
    double r = std::sqrt(m_dSumSq[ch] / 800.0) * 1000.0 / light;
    // A dark block gives +infinity (kept) or 0/0 (stored as 0).
    if (std::isnan(r) || r < 0.0)
        r = 0.0;
    m_nMeanLevel[ch][e] = mean;
    m_dLightLevel[ch][e] = light;
    m_dMeanRadius[ch][e] = r;

    // The first point of a run, also after a wrap or ResetChannelData, restarts the extremes from
    // its own values.
    if (e == 0) {
        m_nMeanLevelMax[ch] = m_nMeanLevelMin[ch] = mean;
        m_dLightLevelMax[ch] = m_dLightLevelMin[ch] = light;
        m_dMeanRadiusMax[ch] = m_dMeanRadiusMin[ch] = r;
    }
    if (mean > m_nMeanLevelMax[ch])
        m_nMeanLevelMax[ch] = mean;
    if (mean < m_nMeanLevelMin[ch])
        m_nMeanLevelMin[ch] = mean;
    if (light > m_dLightLevelMax[ch])
        m_dLightLevelMax[ch] = light;
    if (light < m_dLightLevelMin[ch])
        m_dLightLevelMin[ch] = light;
    if (r > m_dMeanRadiusMax[ch])
        m_dMeanRadiusMax[ch] = r;
    if (r < m_dMeanRadiusMin[ch])
        m_dMeanRadiusMin[ch] = r;

    m_nPoints[ch] = e + 1;
    m_nBlockPos[ch] = 0;
    m_nBlockSum[ch] = 0;
    m_dSumSq[ch] = 0.0;
}

void CMeasurementEngine::ProcessSamples(int ch, const uint8_t* pSamples, uint8_t nCount)
{
    // The lock is recursive because ProcessInputReports already holds it when it calls here.
    const ScopedFlushDenormals flush;
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    CFilterCascade& hp = *m_pHighPass[ch];
    for (int i = 0; i < nCount; ++i) {
        const unsigned x = static_cast<unsigned>(pSamples[2 * i]) |
                           (static_cast<unsigned>(pSamples[2 * i + 1]) << 8);
        // At MAX_POINTS the count goes back to 0, so the next closed block overwrites index 0 and
        // restarts the extremes; older points stay until overwritten.
        if (m_nPoints[ch] >= MAX_POINTS)
            m_nPoints[ch] = 0;
        m_nBlockSum[ch] += static_cast<int>(x);
        const double y = hp.Process(static_cast<double>(x));
        m_dSumSq[ch] += y * y;
        if (++m_nBlockPos[ch] >= SAMPLES_PER_POINT)
            StorePoint(ch);
    }
}

double CMeasurementEngine::GetMeanLevel(int ch, int i)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return static_cast<double>(m_nMeanLevel[ch][i]);
}

double CMeasurementEngine::GetLightLevel(int ch, int i)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dLightLevel[ch][i];
}

double CMeasurementEngine::GetMeanRadius(int ch, int i)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dMeanRadius[ch][i];
}

double CMeasurementEngine::GetMeanLevelMax(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return static_cast<double>(m_nMeanLevelMax[ch]);
}

double CMeasurementEngine::GetMeanLevelMin(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return static_cast<double>(m_nMeanLevelMin[ch]);
}

double CMeasurementEngine::GetLightLevelMax(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dLightLevelMax[ch];
}

double CMeasurementEngine::GetLightLevelMin(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dLightLevelMin[ch];
}

double CMeasurementEngine::GetMeanRadiusMax(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dMeanRadiusMax[ch];
}

double CMeasurementEngine::GetMeanRadiusMin(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_dMeanRadiusMin[ch];
}

int CMeasurementEngine::GetPointCount(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    return m_nPoints[ch];
}

void CMeasurementEngine::ResetChannelData(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    // The next closed block writes index 0 and so restarts the extremes.
    m_nPoints[ch] = 0;
}

void CMeasurementEngine::ProcessInputReports(int c, bool bTwoChannel, const uint8_t* pReports, int nBytes)
{
    const ScopedFlushDenormals flush;
    // Locks of every channel fed, in increasing index.
    std::unique_lock<std::recursive_mutex> locks[CHANNEL_COUNT];
    // Each batch takes its locks in the same increasing order, so it cannot wait in a cycle with
    // another thread that takes several channel locks that way.
    for (int k = 0; k < CHANNEL_COUNT; ++k)
        if (k == c || (bTwoChannel && k < 2))
            locks[k] = std::unique_lock<std::recursive_mutex>(m_cs[k]);

    // Only whole reports count; a trailing part shorter than 65 bytes is ignored.
    for (int off = 0; off + HID_REPORT_SIZE <= nBytes; off += HID_REPORT_SIZE) {
        const uint8_t* r = pReports + off;
        // Byte 1 names a status index and byte 2 its value, so each report changes one byte of row
        // c; index 255 still falls inside the 256-byte row.
        m_status[c][r[1]] = r[2];
        // The counts come from the device: never take samples beyond the report.
        const int n1 = std::min<int>(r[3], REPORT_SAMPLES);
        if (bTwoChannel) {
            const int n2 = std::min<int>(r[4], REPORT_SAMPLES - n1);
            ProcessSamples(0, r + 5, static_cast<uint8_t>(n1));
            ProcessSamples(1, r + 5 + 2 * n1, static_cast<uint8_t>(n2));
        } else {
            ProcessSamples(c, r + 5, static_cast<uint8_t>(n1));
        }
    }
}

bool CMeasurementEngine::IsTwoChannelMode()
{
    // Reads channel 0's product id atomically; EndReading clears it when the two-channel device's
    // thread ends.
    return LoadChannelField(m_channel[0].nProductId) == TWO_CHANNEL_PRODUCT_ID;
}

int CMeasurementEngine::StatusByte(int row, int index)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[row]);
    return m_status[row][index];
}

int CMeasurementEngine::PerChannelByte(int ch, int nIndex0, int nIndex1)
{
    if (!IsTwoChannelMode())
        return StatusByte(ch, nIndex0);
    if (ch == 0)
        return StatusByte(0, nIndex0);
    if (ch == 1)
        return StatusByte(0, nIndex1);
    return -1;
}

const uint8_t* CMeasurementEngine::GetStatus(int ch)
{
    // Returns the row without its lock, so its bytes may change under the caller while a reading
    // thread runs.
    return m_status[IsTwoChannelMode() ? 0 : ch];
}

int CMeasurementEngine::GetModel(int ch) { return StatusByte(ch, 0); }

void CMeasurementEngine::ClearModel(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    m_status[ch][0] = 0;
}

int CMeasurementEngine::GetSerialNumber(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    // Little-endian: bytes 3 and 4 of 0x34 and 0x12 give 0x1234.
    return m_status[ch][3] | (m_status[ch][4] << 8);
}

void CMeasurementEngine::ClearSerialNumber(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    m_status[ch][3] = 0;
    m_status[ch][4] = 0;
}

int CMeasurementEngine::GetDefaultCounterCoef(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    const int base = m_status[ch][5] | (m_status[ch][6] << 8);
    // A multiplier byte of 0 counts as 1: base 0x0102 = 258 gives 258 with byte 28 at 0, and 774
    // at 3.
    const int mult = m_status[ch][28] ? m_status[ch][28] : 1;
    return base * mult;
}

double CMeasurementEngine::GetZaThreshold(int ch)
{
    const int b = StatusByte(ch, 29);
    // In sixteenths, with 0 read as 1.0: a byte of 24 gives 1.5.
    return b ? b / 16.0 : 1.0;
}

void CMeasurementEngine::GetFirmwareVersion(int ch, int* pMajor, int* pMinor)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    *pMajor = m_status[ch][22];
    *pMinor = m_status[ch][23];
}

int CMeasurementEngine::GetButton(int ch) { return StatusByte(ch, 21); }

void CMeasurementEngine::ClearButton(int ch)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs[ch]);
    m_status[ch][21] = 0;
}

// The -1 of channels 2 and 3 in two-channel mode becomes 0.
int CMeasurementEngine::GetTemperatureSetPoint(int ch) { return std::max(0, PerChannelByte(ch, 7, 9)); }

bool CMeasurementEngine::IsTemperatureOn(int ch)
{
    const int b = PerChannelByte(ch, 7, 9);
    // Neither -1 nor 255 counts as on; 255 is also the byte TemperatureOff sends.
    return b >= 0 && b != 255;
}

int CMeasurementEngine::GetTemperature(int ch)
{
    const int b = PerChannelByte(ch, 8, 10);
    // The temperature sits in bits 1 to 6: 0x95 gives (149 >> 1) & 63 = 10, and its set bit 7
    // means not settling.
    return b < 0 ? 0 : (b >> 1) & 63;
}

bool CMeasurementEngine::IsTemperatureSettling(int ch)
{
    const int b = PerChannelByte(ch, 8, 10);
    return b >= 0 && (b & 0x80) == 0;
}

bool CMeasurementEngine::IsTemperatureOutOfRange(int ch)
{
    const int b = PerChannelByte(ch, 8, 10);
    if (b < 0)
        return false;
    const int t = (b >> 1) & 63;
    return t == 24 || t == 43;
}

int CMeasurementEngine::GetStirringSpeed(int ch) { return std::max(0, PerChannelByte(ch, 11, 13)); }

bool CMeasurementEngine::IsStirrerOn(int ch) { return PerChannelByte(ch, 12, 14) > 0; }

void CMeasurementEngine::SendCommand(int ch, uint8_t b1, uint8_t b2, uint8_t b3)
{
    // Every sender shares m_cmd, so the lock covers both filling it and the write.
    std::lock_guard<std::recursive_mutex> lock(m_csCommand);
    const bool two = IsTwoChannelMode();
    // In two-channel mode each channel's command goes to device 0 with the channel number in byte
    // 0; otherwise byte 0 is 0 and the channel's own device gets it.
    m_cmd[0] = two ? static_cast<uint8_t>(ch) : 0;
    m_cmd[1] = b1;
    m_cmd[2] = b2;
    m_cmd[3] = b3;
    m_device[two ? 0 : ch].WriteReport(m_cmd);
}

void CMeasurementEngine::SetTemperature(int ch, int t) { SendCommand(ch, static_cast<uint8_t>(t), 0, 0); }
void CMeasurementEngine::TemperatureOff(int ch) { SendCommand(ch, 255, 0, 0); }
// Hundreds of rpm, truncated: 1250 rpm sends 12; only 0 to 25599 rpm fit the byte.
void CMeasurementEngine::SetStirringSpeed(int ch, int rpm) { SendCommand(ch, 0, static_cast<uint8_t>(rpm / 100), 0); }
void CMeasurementEngine::StirrerOff(int ch) { SendCommand(ch, 0, 128, 0); }
void CMeasurementEngine::StirrerOn(int ch) { SendCommand(ch, 0, 192, 0); }
void CMeasurementEngine::SendLedStart(int ch, int code) { SendCommand(ch, 0, 0, static_cast<uint8_t>(code)); }

// An atomic store without a lock, so any thread may set the state while others test it.
void CMeasurementEngine::SetState(int ch, int state) { StoreChannelField(m_channel[ch].nState, state); }

bool CMeasurementEngine::IsState(int ch, int state) { return GetState(ch) == state; }

int CMeasurementEngine::GetState(int ch) { return LoadChannelField(m_channel[ch].nState); }

void CMeasurementEngine::SetStateWaitCuvette(int ch)
{
    // The state is stored first, then LED code 3 is sent; a dropped write still leaves the state
    // set.
    SetState(ch, STATE_WAIT_CUVETTE);
    SendLedStart(ch, 3);
}

void CMeasurementEngine::SetStateInitializing(int ch)
{
    SetState(ch, STATE_INITIALIZING);
    SendLedStart(ch, 1);
}

void CMeasurementEngine::SetStateStirring(int ch) { SetState(ch, STATE_STIRRING); }
void CMeasurementEngine::SetStateRecording(int ch) { SetState(ch, STATE_RECORDING); }

void CMeasurementEngine::SetStateIdle(int ch)
{
    SetState(ch, STATE_IDLE);
    SendLedStart(ch, 2);
}

void CMeasurementEngine::SetStateWaterCalibration(int ch) { SetState(ch, STATE_WATER_CALIBRATION); }

bool CMeasurementEngine::IsStateWaitCuvette(int ch) { return IsState(ch, STATE_WAIT_CUVETTE); }
bool CMeasurementEngine::IsStateInitializing(int ch) { return IsState(ch, STATE_INITIALIZING); }
bool CMeasurementEngine::IsStateStirring(int ch) { return IsState(ch, STATE_STIRRING); }
bool CMeasurementEngine::IsStateRecording(int ch) { return IsState(ch, STATE_RECORDING); }
bool CMeasurementEngine::IsStateIdle(int ch) { return IsState(ch, STATE_IDLE); }
bool CMeasurementEngine::IsStateWaterCalibration(int ch) { return IsState(ch, STATE_WATER_CALIBRATION); }

} // namespace zorv
