#pragma once
// The record-save dialog's histories of earlier entries per channel, which
// the instrument session keeps beside its channel settings.
#include <QString>

#include <map>

namespace zorv {

// Histories of earlier entries; each holds a text or number once. Text
// histories are ordered by UTF-16 code units.
using TextHistory = std::map<QString, int>;
using NumberHistory = std::map<float, int>;

class IChannelHistories {
public:
    virtual ~IChannelHistories() = default;
    virtual TextHistory& Names(int nChannel) = 0;
    virtual TextHistory& Comments(int nChannel) = 0;
    // Saved inducers and the seven default ones, all with the value 1.
    virtual TextHistory& Inducers(int nChannel) = 0;
    // Saved units have the value 1, the four default units 0.
    virtual TextHistory& Units(int nChannel) = 0;
    virtual NumberHistory& Concentrations(int nChannel) = 0;
};

} // namespace zorv
