#include "app/lockkeys.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace zorv {
namespace {

// Reads XKB's indicators by name, as keyboards differ in which indicator
// sits where; a keyboard without one of them shows that key as off.
class CX11LockKeys : public ILockKeySource {
public:
    explicit CX11LockKeys(Display* pDisplay)
        : m_pDisplay(pDisplay),
          m_caps(XInternAtom(pDisplay, "Caps Lock", False)),
          m_num(XInternAtom(pDisplay, "Num Lock", False)),
          m_scroll(XInternAtom(pDisplay, "Scroll Lock", False))
    {
    }

    LockKeyState Read() override
    {
        LockKeyState state;
        state.bCaps = IsOn(m_caps);
        state.bNum = IsOn(m_num);
        state.bScroll = IsOn(m_scroll);
        return state;
    }

private:
    bool IsOn(Atom name) const
    {
        Bool bOn = False;
        if (!XkbGetNamedIndicator(m_pDisplay, name, nullptr, &bOn, nullptr, nullptr))
            return false;
        return bOn != False;
    }

    Display* m_pDisplay; // Qt's connection to the display, for the program's life
    Atom m_caps;
    Atom m_num;
    Atom m_scroll;
};

} // namespace

std::unique_ptr<ILockKeySource> MakePlatformLockKeySource()
{
    auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* pDisplay = pX11 ? pX11->display() : nullptr;
    if (!pDisplay)
        return nullptr;
    int nOpcode = 0, nEvent = 0, nError = 0, nMajor = XkbMajorVersion, nMinor = XkbMinorVersion;
    if (!XkbQueryExtension(pDisplay, &nOpcode, &nEvent, &nError, &nMajor, &nMinor))
        return nullptr;
    return std::make_unique<CX11LockKeys>(pDisplay);
}

} // namespace zorv
