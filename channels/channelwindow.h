#pragma once
// What the main frame's channel part knows of a channel window and of the
// von Willebrand recording windows: it makes them through factories, hands
// them their channel, places and closes them.
#include "res/texts.h"
#include "session/channeloccupancy.h"

#include <QString>

#include <functional>

class QWidget;

namespace zorv {

class IChannelWindow;

// "%d channel" with the channel number 1 to 4: the caption of everything
// that belongs to the channel.
inline QString ChannelCaption(int nChannel)
{
    return LoadText(IDS_CHANNEL_CAPTION).replace(QLatin1String("%d"), QString::number(nChannel + 1));
}

// The frame side of a channel window.
class IChannelWindowOwner {
public:
    virtual ~IChannelWindowOwner() = default;
    // The window asks to be closed. The owner answers later, from the event
    // loop: it sets the channel idle, frees the channel and deletes the window.
    virtual void PostChannelWndClosed(IChannelWindow* pWnd) = 0;
};

// A top-level window that holds its channel for as long as it is open. The
// instrument's button reaches it through the occupancy registry.
class IChannelWindow : public IChannelHolder {
public:
    virtual QWidget* GetWidget() = 0;
    virtual int GetChannel() const = 0;
    // Builds the window's content and starts its work; the channel is already
    // held for it. A channel window has been placed in its quarter by its
    // owner, and shows itself there when its recording starts; a von
    // Willebrand window shows itself where the window system puts it.
    virtual void Init(IChannelWindowOwner* pOwner, int nChannel, const QString& caption) = 0;
    // IsRecording (of IChannelHolder) is true from the start of a recording
    // until its points are saved or given up.
};

// Makes (does not yet Init) the window of a channel.
using ChannelWindowFactory = std::function<IChannelWindow*(int nChannel)>;

enum class WillebrandRecording { CalibrationCurve, TestCurve };
// Makes a von Willebrand recording window; null when there is none to make.
using WillebrandWindowFactory = std::function<IChannelWindow*(WillebrandRecording kind)>;

// The window that a channel gets when no other factory is given: it holds
// its channel under its caption until it is closed.
ChannelWindowFactory PlainChannelWindowFactory();

} // namespace zorv
