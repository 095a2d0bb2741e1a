#pragma once
// The state of the Caps, Num and Scroll lock keys, where the platform gives it.
#include <memory>

namespace zorv {

struct LockKeyState {
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;
    bool operator==(const LockKeyState&) const = default;
};

class ILockKeySource {
public:
    virtual ~ILockKeySource() = default;
    // The keys' state now.
    virtual LockKeyState Read() = 0;
};

// The keyboard of the display the program runs on: XKB's named indicators on
// X11. Null where the platform gives no state (Wayland, offscreen).
std::unique_ptr<ILockKeySource> MakePlatformLockKeySource();

} // namespace zorv
