#pragma once
// The script of the simulated program: which instrument devices are attached,
// what they report, the light of each channel over a recording, and what
// happens at given times (button presses, unplugging, replugging). The format
// is described in tests/support/README.md.
#include "tests/support/siminstrument.h"

#include <QString>

#include <vector>

namespace zorv::test {

struct SimScript {
    // A device of the script: the two-channel device, or the one-channel
    // device of a channel (index 0 to 3).
    struct Device {
        bool twoChannel = false;
        int channel = 0;
        bool operator==(const Device& o) const { return twoChannel == o.twoChannel && (twoChannel || channel == o.channel); }
    };
    struct Event {
        enum Kind { Button, Unplug, Replug } kind = Button;
        double seconds = 0; // since the simulation started
        bool allDevices = false;
        Device device;
    };

    std::vector<Device> devices; // in the order they are plugged in (and enumerated)
    int model = -1;              // status byte 0; -1: 220 for the two-channel device, 230 otherwise
    int serial = 1047;           // status bytes 3-4; one-channel devices are "<serial>K<channel>" on USB
    int firmwareMajor = 3;
    int firmwareMinor = 2;
    bool temperatureModel = true;
    double ambient = 23.0;
    int setPoint = 37; // 255: control off
    double settleSeconds = 60.0;
    SimInstrument::LightProfile light[4]; // per channel index
    std::vector<Event> events;            // in time order

    bool Serves(int channel) const;
};

// Reads a script. On the first fault: false, and error names the line (with
// its number and text) and says what is wrong.
bool ParseSimScript(const QString& text, SimScript& out, QString* error);
// The same for a file; name is the file's path, used in the message.
bool LoadSimScript(const QString& path, SimScript& out, QString* error);
// What the simulated program plays when no script is named: a one-channel
// device on each channel and a plausible aggregation on each.
QString DefaultSimScript();

} // namespace zorv::test
