#pragma once
// A device that keeps every byte written to it and the size of each write.
#include <QByteArray>
#include <QIODevice>

#include <vector>

namespace zorv::test {

class WriteLog : public QIODevice {
public:
    WriteLog() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    QByteArray bytes;
    std::vector<qint64> sizes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* p, qint64 n) override
    {
        bytes.append(p, n);
        sizes.push_back(n);
        return n;
    }
};

} // namespace zorv::test
