#pragma once
// Plays a script on the simulated instrument: plugs its devices in, sets what
// they report, and at the script's times presses the button, unplugs and
// replugs. Time runs on Clock() from Start().
#include "tests/support/siminstrument.h"
#include "tests/support/simscript.h"

#include <functional>
#include <vector>

namespace zorv::test {

class SimScriptPlayer {
public:
    // arrived(path, true) on a replug, (path, false) on an unplug: what the
    // system's device notifications would say.
    SimScriptPlayer(SimInstrument& sim, const SimScript& script,
                    std::function<void(const QString& path, bool bArrival)> changed = {});

    // Plugs the devices in, in the script's order.
    void Start();
    // Runs the events that are due.
    void Tick();

    QString PathOf(const SimScript::Device& d) const;
    bool IsFinished() const { return m_nNext >= m_script.events.size(); }

private:
    SimInstrument& m_sim;
    SimScript m_script;
    std::function<void(const QString&, bool)> m_changed;
    std::vector<QString> m_paths; // per device of the script
    int64_t m_t0Ms = 0;
    size_t m_nNext = 0;
};

} // namespace zorv::test
