/*
 * Plays a SimScript against a SimInstrument: Start plugs and configures each scripted device and
 * sets the time origin, and Tick, called repeatedly, applies every event whose time has come.
 * Events run in list order and Tick stops at the first one still in the future, so the list is
 * expected in time order. Unplug and replug events also call the changed callback with the path
 * and whether the device arrived.
 */
#include "tests/support/simplayer.h"

#include "lib/clock.h"

#include <cmath>

namespace zorv::test {

SimScriptPlayer::SimScriptPlayer(SimInstrument& sim, const SimScript& script,
                                 std::function<void(const QString& path, bool bArrival)> changed)
    : m_sim(sim), m_script(script), m_changed(std::move(changed))
{
}

void SimScriptPlayer::Start()
{
    const SimScript& s = m_script;
    for (const SimScript::Device& d : s.devices) {
        QString path;
        if (d.twoChannel) {
            path = m_sim.PlugTwoChannel();
            m_sim.SetModel(path, s.model >= 0 ? s.model : 220);
        } else {
            const int model = s.model >= 0 ? s.model : 230;
            // Model 232 picks product 0x0232 and any other model 0x0230; serial 1047 on channel 0
            // gives 1047K1.
            path = m_sim.PlugOneChannel(d.channel, model == 232 ? 0x0232 : 0x0230,
                                        QStringLiteral("%1K%2").arg(s.serial).arg(d.channel + 1));
            m_sim.SetModel(path, model);
        }
        m_sim.SetSerialNumber(path, s.serial);
        m_sim.SetFirmware(path, s.firmwareMajor, s.firmwareMinor);
        if (s.temperatureModel)
            m_sim.SetTemperatureModel(path, s.ambient, s.setPoint, s.settleSeconds);
        // The two-channel device takes profiles 0 and 1; a one-channel device takes the profile of
        // its own channel.
        for (int k = 0; k < (d.twoChannel ? 2 : 1); ++k)
            m_sim.SetLightProfile(path, k, s.light[d.twoChannel ? k : d.channel]);
        m_paths.push_back(path);
    }
    m_t0Ms = Clock().NowMs();
    m_nNext = 0;
}

QString SimScriptPlayer::PathOf(const SimScript::Device& d) const
{
    // Matches by equality against the script's devices; an unmatched or not yet plugged device
    // gives an empty path, which no simulated device has.
    for (size_t i = 0; i < m_script.devices.size() && i < m_paths.size(); ++i)
        if (m_script.devices[i] == d)
            return m_paths[i];
    return QString();
}

void SimScriptPlayer::Tick()
{
    const int64_t now = Clock().NowMs();
    while (m_nNext < m_script.events.size()) {
        const SimScript::Event& e = m_script.events[m_nNext];
        // Event times are rounded to whole milliseconds after Start, e.g. 1.2345 s is due at 1235
        // ms.
        if (m_t0Ms + static_cast<int64_t>(std::llround(e.seconds * 1000.0)) > now)
            break;
        ++m_nNext;
        std::vector<QString> paths;
        if (e.allDevices)
            paths = m_paths;
        else
            paths.push_back(PathOf(e.device));
        for (const QString& path : paths) {
            switch (e.kind) {
            case SimScript::Event::Button:
                m_sim.PressButtonOnce(path);
                break;
            case SimScript::Event::Unplug:
                m_sim.Unplug(path);
                if (m_changed)
                    m_changed(path, false);
                break;
            case SimScript::Event::Replug:
                m_sim.Replug(path);
                if (m_changed)
                    m_changed(path, true);
                break;
            }
        }
    }
}

} // namespace zorv::test
