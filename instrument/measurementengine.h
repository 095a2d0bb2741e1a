#pragma once
// The one measurement engine: per channel the curves computed from the raw
// light samples, their extremes, the block accumulators and the high-pass,
// the device object, the status table and the channel state; the output
// command; the reading threads.
//
// Threads and locks:
// - The user-interface thread runs the supervision pass (it starts and stops
//   reading threads through StartChannelReading and StopChannelReading), the
//   windows and the commands; it reads curves and status through the engine.
// - One reading thread per device, from StartReadingThread until its device is
//   gone or its channel is stopped: it opens, reads and closes the channel's
//   device object and feeds the curves, extremes, block accumulators and
//   status row of the channels it reads (0 and 1 for the two-channel device).
// - The procedure threads (counter, shape factor; channels/procedurerun.h) read
//   curves and status and send commands; they hand the adding of a record to
//   the user-interface thread.
// - g_csThreadStart: a reading thread's test and claim of its channel, and the
//   end of two-channel mode.
// - m_cs[ch]: channel ch's curves, extremes, point count, block accumulators,
//   high-pass and status row (a two-channel batch holds those of channels 0 and
//   1, in that order).
// - m_csCommand: the output command, its write to a device, and the opening
//   and closing of the devices; any thread sends commands.
// - g_csRecords (records/recordslock.h): the record list and the appends to
//   the open file; records are added on the user-interface thread only.
// - The channel record's fields (atomic, below) and the running, start and
//   stop events are read without a lock.
#include "instrument/hiddevice.h"
#include "lib/event.h"
#include "lib/filters.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zorv {

constexpr int SAMPLES_PER_SECOND = 3200;
constexpr int SAMPLES_PER_POINT = 800;
constexpr int POINTS_PER_SECOND = 4;
constexpr int MAX_POINTS = 345600; // 24 hours at 4 points per second
constexpr int CHANNEL_COUNT = 4;

constexpr int INSTRUMENT_VENDOR_ID = 0x049A;
constexpr int TWO_CHANNEL_PRODUCT_ID = 0x0220;
constexpr int STATUS_SIZE = 256;
constexpr int REPORT_SAMPLES = 30;   // room for samples in one input report
constexpr int READ_BUFFER_COUNT = 256;
constexpr int READ_POLL_MS = 50;

// Channel states.
enum {
    STATE_WAIT_CUVETTE = 0,
    STATE_INITIALIZING = 1,
    STATE_STIRRING = 2,
    STATE_RECORDING = 3,
    STATE_IDLE = 4,
    STATE_WATER_CALIBRATION = 5,
};

// The engine's record of a channel and the start parameter of a reading thread.
struct CChannelParam {
    int nVendorId = 0;
    int nProductId = 0;   // 0x0220 for the two-channel device, else 0
    int nDeviceIndex = 0; // 0 for the two-channel device, else the channel
    int nChannel = 0;     // where the thread stores its data
    int nSettingsSent = 0;
    int nState = STATE_WAIT_CUVETTE;
    QString strDevicePath;
};

// Held while a reading thread tests and claims its channel and copies its start
// parameter. Nothing else is taken while it is held, and no accessor takes it.
extern std::recursive_mutex g_csThreadStart;

// The fields of m_channel are read and written whole and atomically, so that
// state and mode tests take no lock, whatever the caller holds.
inline int LoadChannelField(int& field) { return std::atomic_ref<int>(field).load(); }
inline void StoreChannelField(int& field, int value) { std::atomic_ref<int>(field).store(value); }

class CMeasurementEngine {
public:
    CMeasurementEngine();
    // Stops and awaits every reading thread before anything is freed.
    ~CMeasurementEngine();
    CMeasurementEngine(const CMeasurementEngine&) = delete;
    CMeasurementEngine& operator=(const CMeasurementEngine&) = delete;

    // Feeds nCount 16-bit little-endian samples into the channel's block.
    void ProcessSamples(int ch, const uint8_t* pSamples, uint8_t nCount);
    // One batch of whole 65-byte input reports of the device read for channel c,
    // under the locks of every channel that it feeds.
    void ProcessInputReports(int c, bool bTwoChannel, const uint8_t* pReports, int nBytes);

    double GetMeanLevel(int ch, int i);
    double GetLightLevel(int ch, int i);
    double GetMeanRadius(int ch, int i);
    // Valid for the life of the engine; read under the channel lock.
    double* GetLightLevelData(int ch) { return m_dLightLevel[ch]; }
    double* GetMeanRadiusData(int ch) { return m_dMeanRadius[ch]; }
    double GetMeanLevelMax(int ch);
    double GetMeanLevelMin(int ch);
    double GetLightLevelMax(int ch);
    double GetLightLevelMin(int ch);
    double GetMeanRadiusMax(int ch);
    double GetMeanRadiusMin(int ch);
    int GetPointCount(int ch);
    // Only the point count: the open block and the filter state run on.
    void ResetChannelData(int ch);

    // The channel lock; re-entrant, since readers take the extremes while holding it.
    std::recursive_mutex& ChannelLock(int ch) { return m_cs[ch]; }
    CFilterCascade& HighPass(int ch) { return *m_pHighPass[ch]; }

    // From the start of the two-channel device's reading thread until it ends.
    bool IsTwoChannelMode();

    // Status table. The row of the channel; row 0 in two-channel mode.
    const uint8_t* GetStatus(int ch);
    int GetModel(int ch);
    void ClearModel(int ch);
    int GetSerialNumber(int ch);
    void ClearSerialNumber(int ch);
    int GetDefaultCounterCoef(int ch);
    double GetZaThreshold(int ch);
    void GetFirmwareVersion(int ch, int* pMajor, int* pMinor);
    int GetButton(int ch);
    void ClearButton(int ch);
    int GetTemperatureSetPoint(int ch);
    bool IsTemperatureOn(int ch);
    int GetTemperature(int ch);
    bool IsTemperatureSettling(int ch);
    bool IsTemperatureOutOfRange(int ch);
    int GetStirringSpeed(int ch); // in units of 100 rpm
    bool IsStirrerOn(int ch);

    // Commands: one 4-byte command at a time, to the channel's device (to
    // channel 0's device with the channel in byte 0 in two-channel mode).
    void SetTemperature(int ch, int t);
    void TemperatureOff(int ch);
    void SetStirringSpeed(int ch, int rpm);
    void StirrerOff(int ch);
    void StirrerOn(int ch);
    void SendLedStart(int ch, int code);

    // Channel states; each setter stores the state, then sends its start code.
    void SetStateWaitCuvette(int ch);
    void SetStateInitializing(int ch);
    void SetStateStirring(int ch);
    void SetStateRecording(int ch);
    void SetStateIdle(int ch);
    void SetStateWaterCalibration(int ch);
    bool IsStateWaitCuvette(int ch);
    bool IsStateInitializing(int ch);
    bool IsStateStirring(int ch);
    bool IsStateRecording(int ch);
    bool IsStateIdle(int ch);
    bool IsStateWaterCalibration(int ch);
    int GetState(int ch);

    // Starts a reading thread for the device of the parameter (copied) and keeps
    // it until it has ended; it waits for its channel's start event.
    void StartReadingThread(const CChannelParam* pParam);
    // The channel's thread from the supervision pass: clears a stop left from
    // while the channel had no device, which would end the new thread at its
    // first poll, starts the thread and sets its start event.
    void StartChannelReading(const CChannelParam* pParam);
    // Ends the channel's thread at its next poll (after a pending restart).
    void StopChannelReading(int ch);
    // A reading thread has claimed the channel and not yet ended.
    bool IsReadingThreadRunning(int ch);
    // Whether the stored channel settings have gone to the channel's device.
    int GetSettingsSent(int ch);
    void MarkSettingsSent(int ch);
    // The product of the device read for the channel (TWO_CHANNEL_PRODUCT_ID or 0).
    int GetProductId(int ch);
    // The whole life of a reading thread; returns 0.
    int OpenReadFromHidDevice(const CChannelParam* pParam);
    // Stops every reading thread and waits until all have ended; no thread
    // starts afterwards. Called at exit and by the destructor.
    void StopAllReadingThreads();
    // Reading threads started and not yet ended.
    int GetReadingThreadCount();

    std::recursive_mutex m_cs[CHANNEL_COUNT];
    CFilterCascade* m_pHighPass[CHANNEL_COUNT] = {};
    std::atomic<int> m_nRestart[CHANNEL_COUNT] = {};

    int m_nMeanLevel[CHANNEL_COUNT][MAX_POINTS];
    int m_nPoints[CHANNEL_COUNT] = {};
    int m_nMeanLevelMax[CHANNEL_COUNT] = {};
    int m_nMeanLevelMin[CHANNEL_COUNT] = {};
    double m_dLightLevel[CHANNEL_COUNT][MAX_POINTS];
    double m_dLightLevelMax[CHANNEL_COUNT] = {};
    double m_dLightLevelMin[CHANNEL_COUNT] = {};
    double m_dMeanRadius[CHANNEL_COUNT][MAX_POINTS];
    double m_dMeanRadiusMax[CHANNEL_COUNT] = {};
    double m_dMeanRadiusMin[CHANNEL_COUNT] = {};
    int m_nBlockPos[CHANNEL_COUNT] = {};
    int m_nBlockSum[CHANNEL_COUNT] = {};
    double m_dSumSq[CHANNEL_COUNT] = {};

    CHidDevice m_device[CHANNEL_COUNT];
    uint8_t m_status[CHANNEL_COUNT][STATUS_SIZE] = {};
    uint8_t m_cmd[4] = {};
    std::recursive_mutex m_csCommand;

private:
    // Lets the tests fake a running thread and look at the events.
    friend struct CEngineTestAccess;

    CChannelParam m_channel[CHANNEL_COUNT];
    Event m_evStart[CHANNEL_COUNT];
    Event m_evStop[CHANNEL_COUNT];
    Event* m_pevRunning[CHANNEL_COUNT] = {};

    void StorePoint(int ch);
    void SendCommand(int ch, uint8_t b1, uint8_t b2, uint8_t b3);
    void SetState(int ch, int state);
    // The end of a reading thread that owned channel c.
    void EndReading(int c, bool bTwoChannel);
    bool IsState(int ch, int state);
    int StatusByte(int row, int index);
    // Byte of a per-channel value: own row for one-channel devices, the byte
    // of channel 1 in row 0 in two-channel mode, -1 for channels 2 and 3 there.
    int PerChannelByte(int ch, int nIndex0, int nIndex1);

    struct ReadingThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> pDone;
    };
    std::mutex m_csThreads;
    std::vector<ReadingThread> m_threads;
    bool m_bShutdown = false;
};

extern CMeasurementEngine g_engine;

} // namespace zorv
