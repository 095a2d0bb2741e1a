#pragma once
// Who uses each channel. A channel serves one user at a time: the start
// sequence (its cuvette prompt, then its initialisation wait), the channel
// window, the water calibration, a von Willebrand window, the counter or the
// shape factor. A user claims a free channel in one locked step from any
// thread, hands it on to the next user in one step, and releases it; every
// channel command and the instrument's button ask here first.
#include <mutex>

namespace zorv {

enum class ChannelUse {
    None,
    CuvettePrompt,
    InitialisationWait,
    ChannelWindow,
    WaterCalibration,
    WillebrandWindow,
    Counter,
    ShapeFactor,
};

// What a press of the instrument's button does to the channel's user.
enum class ButtonAction {
    None,
    ConfirmPrompt,        // the cuvette prompt's OK
    CancelInitialisation, // the initialisation wait's Cancel
    Start,                // the channel's Start command
    CancelStirring,       // the channel window's stirring wait is cancelled
    StartStop,            // the channel window's Start/Stop button
};

// A user on the user-interface thread that the instrument's button reaches.
class IChannelHolder {
public:
    virtual ~IChannelHolder() = default;
    virtual void OnInstrumentButton(int nChannel, ButtonAction action) = 0;
    // A channel window from the start of a recording until its points are
    // saved or given up: the supervision then leaves the channel's data
    // alone when its device comes back.
    virtual bool IsRecording() const { return false; }
};

class CChannelOccupancy {
public:
    static constexpr int kChannels = 4;

    // Takes a free channel for the user; false when the channel is in use.
    bool Claim(int nChannel, ChannelUse use, IChannelHolder* pHolder = nullptr);
    // Passes the channel from the user that holds it to the next one; false,
    // and nothing changes, unless (from, pFrom) holds it.
    bool Hand(int nChannel, ChannelUse from, const IChannelHolder* pFrom, ChannelUse to, IChannelHolder* pTo);
    // Frees the channel when (use, pHolder) holds it.
    bool Release(int nChannel, ChannelUse use, const IChannelHolder* pHolder = nullptr);

    ChannelUse GetUse(int nChannel) const;
    // Valid while its user holds the channel; users on the user-interface
    // thread release only there, so that thread may call it.
    IChannelHolder* GetHolder(int nChannel) const;
    bool IsFree(int nChannel) const { return GetUse(nChannel) == ChannelUse::None; }

private:
    struct Entry {
        ChannelUse use = ChannelUse::None;
        IChannelHolder* pHolder = nullptr;
    };
    static bool IsChannel(int nChannel) { return nChannel >= 0 && nChannel < kChannels; }

    mutable std::mutex m_mutex;
    Entry m_entries[kChannels];
};

// The program's one registry.
extern CChannelOccupancy g_occupancy;

// A claim that ends with its owner, for a procedure run on a worker thread:
// made by the command, moved into the worker, released when the worker is done.
class CChannelClaim {
public:
    CChannelClaim() = default;
    // Held() tells whether the channel was free and is now claimed.
    CChannelClaim(CChannelOccupancy& occupancy, int nChannel, ChannelUse use);
    ~CChannelClaim() { Release(); }
    CChannelClaim(CChannelClaim&& other) noexcept;
    CChannelClaim& operator=(CChannelClaim&& other) noexcept;
    CChannelClaim(const CChannelClaim&) = delete;
    CChannelClaim& operator=(const CChannelClaim&) = delete;

    bool Held() const { return m_pOccupancy != nullptr; }
    int Channel() const { return m_nChannel; }
    void Release();

private:
    CChannelOccupancy* m_pOccupancy = nullptr;
    int m_nChannel = -1;
    ChannelUse m_use = ChannelUse::None;
};

} // namespace zorv
