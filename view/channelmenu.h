#pragma once
// The first item of a channel's menu follows the channel's calibration:
// Start while it is calibrated with water, the calibration command while not.
class QMenuBar;

namespace zorv {

// Rewrites the first item of the menu at position nChannel + 3. Turning it
// into the calibration command says so once in a message.
void SetChannelMenuCalibrated(QMenuBar* pMenuBar, int nChannel, bool bCalibrated);

} // namespace zorv
