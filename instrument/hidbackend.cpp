#include "instrument/hidbackend.h"

#include "instrument/hidapibackend.h"

#include <atomic>

namespace zorv {
namespace {

// Never destroyed: device objects of static owners may close their handles
// after every other static object has gone.
HidBackend& SystemBackend()
{
    static HidBackend* p = new HidapiBackend;
    return *p;
}

std::atomic<HidBackend*> g_backend{nullptr};

} // namespace

HidBackend& GetHidBackend()
{
    HidBackend* p = g_backend.load();
    return p ? *p : SystemBackend();
}

HidBackend& GetSystemHidBackend() { return SystemBackend(); }

void SetHidBackend(HidBackend* backend) { g_backend = backend; }

} // namespace zorv
