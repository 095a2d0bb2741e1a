#pragma once
// The engine's reading-thread events and channel record, for tests that fake
// a running thread or look at what the supervision pass left behind.
#include "instrument/measurementengine.h"

namespace zorv {

struct CEngineTestAccess {
    static Event* Running(CMeasurementEngine& e, int ch) { return e.m_pevRunning[ch]; }
    static Event& Stop(CMeasurementEngine& e, int ch) { return e.m_evStop[ch]; }
    static CChannelParam& Channel(CMeasurementEngine& e, int ch) { return e.m_channel[ch]; }
};

} // namespace zorv
