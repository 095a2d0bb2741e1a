#pragma once
// The present HID devices of interest, kept current from the system's arrival
// and removal notifications so that callers may ask many times a second.
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace zorv {

struct HidDeviceEntry;

// Device-change events.
enum { DEVICE_ARRIVAL = 0x8000, DEVICE_REMOVE_COMPLETE = 0x8004 };

struct CUsbDevice {
    int nVendorId = 0;
    int nProductId = 0;
    int nVersion = 0;
    QString strPath;
};

class CUsbDeviceList {
public:
    CUsbDeviceList();
    ~CUsbDeviceList();
    CUsbDeviceList(const CUsbDeviceList&) = delete;
    CUsbDeviceList& operator=(const CUsbDeviceList&) = delete;

    // Starts watching the hidraw devices; returns the file descriptor to watch
    // for readability, or -1 when the system delivers no device events (the
    // list then refreshes itself from an enumeration at most once a second).
    int RegisterForNotifications();
    int GetNotificationFd() const;
    // Takes every waiting device event of the watch; true when one changed the list.
    bool OnNotification();

    // The found record for the triple, asking for the triple first when it is new.
    CUsbDevice* GetDevice(int vid, int pid, int version);
    bool AddWantedAndEnumerate(int vid, int pid, int version);
    // Updates the found records from one arrival or removal; other events are ignored.
    bool OnDeviceChange(int nEvent, const QString& strPath);

    const std::vector<std::unique_ptr<CUsbDevice>>& GetWanted() const { return m_arrWanted; }
    const std::vector<std::unique_ptr<CUsbDevice>>& GetFound() const { return m_arrFound; }

private:
    bool HasFoundPath(const QString& strPath) const;
    void AddFound(const HidDeviceEntry& e);
    void RefreshFromEnumeration();

    std::vector<std::unique_ptr<CUsbDevice>> m_arrWanted;
    std::vector<std::unique_ptr<CUsbDevice>> m_arrFound;
    udev* m_pUdev = nullptr;
    udev_monitor* m_pMonitor = nullptr;
    bool m_bRegistered = false;
    int64_t m_nLastRefreshMs = 0;
};

// Watches the list's notification descriptor on the thread's event loop.
class CUsbDeviceWatcher : public QObject {
    Q_OBJECT
public:
    explicit CUsbDeviceWatcher(CUsbDeviceList& list, QObject* parent = nullptr);
    ~CUsbDeviceWatcher() override;
    bool IsWatching() const { return m_pNotifier != nullptr; }

signals:
    void DevicesChanged();

private:
    CUsbDeviceList& m_list;
    QSocketNotifier* m_pNotifier = nullptr;
};

} // namespace zorv
