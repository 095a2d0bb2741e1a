/*
 * Keeps two lists of HID device records: the vendor, product and version triples that callers ask
 * for, and the present devices that match them, each with its path. GetDevice adds a new triple
 * and fills its matches from a backend enumeration. After that, the found list is kept current in
 * one of two ways. Udev hidraw events are read from the monitor's descriptor by a
 * CUsbDeviceWatcher and passed to OnNotification and OnDeviceChange. When registration gave no
 * monitor, GetDevice instead re-enumerates at most once a second. Paths compare case-insensitively
 * and each path is recorded once.
 */
#include "instrument/usbdevicelist.h"

#include "instrument/hidbackend.h"
#include "lib/clock.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

namespace zorv {

CUsbDeviceList::CUsbDeviceList() = default;

CUsbDeviceList::~CUsbDeviceList()
{
    // The monitor is released before the udev context it was created from.
    if (m_pMonitor)
        udev_monitor_unref(m_pMonitor);
    if (m_pUdev)
        udev_unref(m_pUdev);
}

int CUsbDeviceList::RegisterForNotifications()
{
    // A second registration reuses the existing monitor instead of opening another one.
    if (m_pMonitor)
        return udev_monitor_get_fd(m_pMonitor);
    // Set before any failure, so that GetDevice switches to timed enumeration whenever no monitor
    // comes of this call.
    m_bRegistered = true;
    if (!m_pUdev)
        m_pUdev = udev_new();
    if (!m_pUdev)
        return -1;
    // Without a running device manager the monitor would stay silent.
    udev_queue* queue = udev_queue_new(m_pUdev);
    const bool bActive = queue && udev_queue_get_udev_is_active(queue);
    // The queue handle is needed only for the activity check and is released at once.
    if (queue)
        udev_queue_unref(queue);
    if (!bActive)
        return -1;
    udev_monitor* mon = udev_monitor_new_from_netlink(m_pUdev, "udev");
    if (!mon)
        return -1;
    // Only hidraw nodes of any device type are reported; a monitor that cannot filter or start
    // receiving is released and registration counts as unavailable.
    if (udev_monitor_filter_add_match_subsystem_devtype(mon, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(mon) < 0) {
        udev_monitor_unref(mon);
        return -1;
    }
    m_pMonitor = mon;
    return udev_monitor_get_fd(m_pMonitor);
}

int CUsbDeviceList::GetNotificationFd() const { return m_pMonitor ? udev_monitor_get_fd(m_pMonitor) : -1; }

bool CUsbDeviceList::OnNotification()
{
    if (!m_pMonitor)
        return false;
    bool bChanged = false;
    // Takes queued events until receive returns null, so one readability signal handles a whole
    // burst.
    while (udev_device* dev = udev_monitor_receive_device(m_pMonitor)) {
        const char* action = udev_device_get_action(dev);
        const char* node = udev_device_get_devnode(dev);
        // Events without an action or node are dropped, and actions other than add and remove are
        // ignored.
        if (action && node) {
            const size_t before = m_arrFound.size();
            if (std::strcmp(action, "add") == 0)
                OnDeviceChange(DEVICE_ARRIVAL, QString::fromLocal8Bit(node));
            else if (std::strcmp(action, "remove") == 0)
                OnDeviceChange(DEVICE_REMOVE_COMPLETE, QString::fromLocal8Bit(node));
            // A change is judged by the found list's size alone: for example, 2 records before an
            // add and 3 after gives true.
            bChanged = bChanged || before != m_arrFound.size();
        }
        udev_device_unref(dev);
    }
    return bChanged;
}

CUsbDevice* CUsbDeviceList::GetDevice(int vid, int pid, int version)
{
    bool bWanted = false;
    for (const auto& w : m_arrWanted)
        if (w->nVendorId == vid && w->nProductId == pid && w->nVersion == version)
            bWanted = true;
    // A new triple is enumerated at once. A known one is re-enumerated only when registration was
    // tried, gave no monitor, and at least 1000 ms of Clock() have passed since the last
    // enumeration: calls at 0 ms and 999 ms share one result, and a call at 1000 ms refreshes.
    if (!bWanted)
        AddWantedAndEnumerate(vid, pid, version);
    else if (m_bRegistered && !m_pMonitor && Clock().NowMs() - m_nLastRefreshMs >= 1000)
        RefreshFromEnumeration();
    // Returns the first found record of the triple; the pointer stays valid until a removal or
    // refresh erases that record.
    for (const auto& f : m_arrFound)
        if (f->nVendorId == vid && f->nProductId == pid && f->nVersion == version)
            return f.get();
    return nullptr;
}

bool CUsbDeviceList::HasFoundPath(const QString& strPath) const
{
    for (const auto& f : m_arrFound)
        if (f->strPath.compare(strPath, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Always returns true; the triple is appended without a duplicate check, which is why GetDevice
// looks first.
bool CUsbDeviceList::AddWantedAndEnumerate(int vid, int pid, int version)
{
    auto w = std::make_unique<CUsbDevice>();
    w->nVendorId = vid;
    w->nProductId = pid;
    w->nVersion = version;
    m_arrWanted.push_back(std::move(w));
    for (const HidDeviceEntry& e : GetHidBackend().Enumerate()) {
        // An arrival may have recorded the path already: each path once.
        if (e.vendorId != vid || e.productId != pid || e.releaseNumber != version || HasFoundPath(e.path))
            continue;
        AddFound(e);
    }
    // Stamps the time from which GetDevice's one-second refresh interval is measured.
    m_nLastRefreshMs = Clock().NowMs();
    return true;
}

bool CUsbDeviceList::OnDeviceChange(int nEvent, const QString& strPath)
{
    if (nEvent == DEVICE_ARRIVAL) {
        // An already found path is not recorded twice.
        if (HasFoundPath(strPath))
            return true;
        for (const HidDeviceEntry& e : GetHidBackend().Enumerate()) {
            if (e.path != strPath)
                continue;
            for (const auto& w : m_arrWanted) {
                // A record is added when any wanted entry has the entry's vendor and product.
                if (w->nVendorId == e.vendorId && w->nProductId == e.productId) {
                    AddFound(e);
                    break;
                }
            }
            // Only the first enumerated entry with that exact path is considered.
            break;
        }
    } else if (nEvent == DEVICE_REMOVE_COMPLETE) {
        // Erases every record with the path, case-insensitively; an unknown path changes nothing.
        for (auto it = m_arrFound.begin(); it != m_arrFound.end();) {
            if ((*it)->strPath.compare(strPath, Qt::CaseInsensitive) == 0)
                it = m_arrFound.erase(it);
            else
                ++it;
        }
    }
    // True for every event, including ignored ones.
    return true;
}

void CUsbDeviceList::AddFound(const HidDeviceEntry& e)
{
    auto f = std::make_unique<CUsbDevice>();
    f->nVendorId = e.vendorId;
    f->nProductId = e.productId;
    f->nVersion = e.releaseNumber;
    f->strPath = e.path;
    m_arrFound.push_back(std::move(f));
}

// Without device events: the present devices of the wanted triples, each path once.
void CUsbDeviceList::RefreshFromEnumeration()
{
    // One enumeration serves both passes below.
    const std::vector<HidDeviceEntry> present = GetHidBackend().Enumerate();
    // First drops every record whose path is no longer present.
    for (auto it = m_arrFound.begin(); it != m_arrFound.end();) {
        bool bThere = false;
        for (const HidDeviceEntry& e : present)
            bThere = bThere || e.path.compare((*it)->strPath, Qt::CaseInsensitive) == 0;
        it = bThere ? it + 1 : m_arrFound.erase(it);
    }
    // Then adds present entries that match a wanted triple exactly, skipping paths already known.
    for (const HidDeviceEntry& e : present) {
        if (HasFoundPath(e.path))
            continue;
        for (const auto& w : m_arrWanted) {
            if (w->nVendorId == e.vendorId && w->nProductId == e.productId && w->nVersion == e.releaseNumber) {
                AddFound(e);
                break;
            }
        }
    }
    m_nLastRefreshMs = Clock().NowMs();
}

CUsbDeviceWatcher::CUsbDeviceWatcher(CUsbDeviceList& list, QObject* parent) : QObject(parent), m_list(list)
{
    const int fd = m_list.RegisterForNotifications();
    // Without a descriptor no notifier is made, IsWatching stays false, and the list relies on
    // timed enumeration.
    if (fd < 0)
        return;
    m_pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // Each readability runs OnNotification, and DevicesChanged is emitted only when the found
    // list's size changed.
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] {
        if (m_list.OnNotification())
            emit DevicesChanged();
    });
}

CUsbDeviceWatcher::~CUsbDeviceWatcher() = default;

} // namespace zorv
