// The reading threads: one per instrument device, for as long as the device is there.
#include "instrument/measurementengine.h"

#include "instrument/denormals.h"
#include "lib/clock.h"

namespace zorv {
namespace {

int ReadThreadProc(CMeasurementEngine* pEngine, CChannelParam param)
{
    // The thread's sample processing never meets a subnormal number.
    FlushDenormalsOnThisThread();
    return pEngine->OpenReadFromHidDevice(&param);
}

} // namespace

void CMeasurementEngine::StartReadingThread(const CChannelParam* pParam)
{
    std::lock_guard<std::mutex> lock(m_csThreads);
    if (m_bShutdown)
        return;
    // Threads that have ended are joined here, so the list stays short.
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        if (it->pDone->load()) {
            it->thread.join();
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
    auto pDone = std::make_shared<std::atomic<bool>>(false);
    std::thread t([this, param = *pParam, pDone] {
        ReadThreadProc(this, param);
        pDone->store(true);
    });
    m_threads.push_back({std::move(t), pDone});
}

void CMeasurementEngine::StartChannelReading(const CChannelParam* pParam)
{
    const int c = pParam->nChannel;
    const bool bChannel = c >= 0 && c < CHANNEL_COUNT;
    if (bChannel)
        m_evStop[c].Reset();
    StartReadingThread(pParam);
    if (bChannel)
        m_evStart[c].Set();
}

void CMeasurementEngine::StopChannelReading(int ch) { m_evStop[ch].Set(); }

bool CMeasurementEngine::IsReadingThreadRunning(int ch) { return m_pevRunning[ch] && m_pevRunning[ch]->IsSet(); }

int CMeasurementEngine::GetSettingsSent(int ch) { return LoadChannelField(m_channel[ch].nSettingsSent); }

void CMeasurementEngine::MarkSettingsSent(int ch) { StoreChannelField(m_channel[ch].nSettingsSent, 1); }

int CMeasurementEngine::GetProductId(int ch) { return LoadChannelField(m_channel[ch].nProductId); }

int CMeasurementEngine::OpenReadFromHidDevice(const CChannelParam* pParam)
{
    const int c = pParam->nChannel;
    if (c < 0 || c >= CHANNEL_COUNT)
        return 0;
    {
        // Test and claim in one step: a second thread for a live channel only
        // counts a restart and leaves the channel's record alone.
        std::lock_guard<std::recursive_mutex> lock(g_csThreadStart);
        if (m_pevRunning[c]->IsSet()) {
            ++m_nRestart[c];
            return 0;
        }
        CChannelParam& ch = m_channel[c];
        StoreChannelField(ch.nVendorId, pParam->nVendorId);
        StoreChannelField(ch.nProductId, pParam->nProductId);
        StoreChannelField(ch.nDeviceIndex, pParam->nDeviceIndex);
        StoreChannelField(ch.nChannel, pParam->nChannel);
        StoreChannelField(ch.nSettingsSent, pParam->nSettingsSent);
        StoreChannelField(ch.nState, STATE_IDLE);
        m_pevRunning[c]->Set();
    }
    m_evStart[c].Wait(INFINITE_WAIT);

    CHidDevice& device = m_device[c];
    bool bOpen;
    {
        std::lock_guard<std::recursive_mutex> lock(m_csCommand);
        bOpen = device.Open(pParam->strDevicePath, READ_BUFFER_COUNT);
    }
    const bool bTwoChannel = pParam->nProductId == TWO_CHANNEL_PRODUCT_ID;
    if (!bOpen) {
        m_nRestart[c] = 0;
        EndReading(c, bTwoChannel);
        return 0;
    }

    if (bTwoChannel) {
        for (int k = 0; k < CHANNEL_COUNT; ++k)
            StirrerOff(k);
    } else {
        StirrerOff(c);
    }
    device.StartRead();

    for (int k = 0; k < CHANNEL_COUNT; ++k) {
        if (bTwoChannel || k == c) {
            std::lock_guard<std::recursive_mutex> lock(m_cs[k]);
            m_nBlockSum[k] = 0;
            m_nBlockPos[k] = 0;
            m_dSumSq[k] = 0.0;
            m_pHighPass[k]->Reset();
        }
    }

    while (device.IsConnected()) {
        const int n = device.PollRead();
        if (n > 0) {
            ProcessInputReports(c, bTwoChannel, device.GetInputBuffer(), n);
            device.StartRead();
        }
        if (m_evStop[c].Wait(0)) {
            int r = m_nRestart[c].load();
            while (r > 0 && !m_nRestart[c].compare_exchange_weak(r, r - 1)) {
            }
            if (r <= 0)
                break;
        }
        Clock().SleepMs(READ_POLL_MS);
    }

    {
        std::lock_guard<std::recursive_mutex> lock(m_csCommand);
        device.Close();
    }
    EndReading(c, bTwoChannel);
    return 0;
}

void CMeasurementEngine::EndReading(int c, bool bTwoChannel)
{
    // Two-channel mode lives as long as its device's thread: afterwards the
    // channels' own devices take commands and their own status rows count.
    // Ended before the channel is free, so a thread that claims it next keeps
    // the mode it brings.
    if (bTwoChannel) {
        std::lock_guard<std::recursive_mutex> lock(g_csThreadStart);
        if (LoadChannelField(m_channel[0].nProductId) == TWO_CHANNEL_PRODUCT_ID)
            StoreChannelField(m_channel[0].nProductId, 0);
    }
    m_pevRunning[c]->Reset();
}

void CMeasurementEngine::StopAllReadingThreads()
{
    std::vector<ReadingThread> threads;
    {
        std::lock_guard<std::mutex> lock(m_csThreads);
        m_bShutdown = true;
        threads.swap(m_threads);
    }
    // Restart counts stay 0 and the events stay set until the last thread has
    // ended: a thread may still be counting a restart or waiting to start.
    for (;;) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            m_nRestart[ch] = 0;
            m_evStop[ch].Set();
            m_evStart[ch].Set();
        }
        bool bAllDone = true;
        for (const ReadingThread& t : threads)
            bAllDone = bAllDone && t.pDone->load();
        if (bAllDone)
            break;
        Clock().SleepMs(10);
    }
    for (ReadingThread& t : threads)
        t.thread.join();
}

int CMeasurementEngine::GetReadingThreadCount()
{
    std::lock_guard<std::mutex> lock(m_csThreads);
    int n = 0;
    for (const ReadingThread& t : m_threads)
        n += t.pDone->load() ? 0 : 1;
    return n;
}

} // namespace zorv
