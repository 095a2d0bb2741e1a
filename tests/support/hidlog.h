#pragma once
// Catches the device object's dated lines for the life of the object.
#include "instrument/hiddevice.h"

#include <QStringList>

#include <mutex>

namespace zorv::test {

struct LogLines {
    std::mutex mx;
    QStringList lines;
    LogLines()
    {
        SetHidLogSink([this](const QString& line) {
            std::lock_guard<std::mutex> lock(mx);
            lines << line;
        });
    }
    ~LogLines() { SetHidLogSink(nullptr); }
    int Count(const QString& text)
    {
        std::lock_guard<std::mutex> lock(mx);
        return static_cast<int>(lines.filter(text).size());
    }
    QStringList Lines()
    {
        std::lock_guard<std::mutex> lock(mx);
        return lines;
    }
};

} // namespace zorv::test
