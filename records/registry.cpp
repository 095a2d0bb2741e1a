/*
 * Keeps profile values as INI keys named section/key, in a file picked by scope or by a base
 * folder that every registry of the process shares under g_baseMutex. Each call opens its own
 * QSettings through Open, does one read or change and drops it, so nothing but the base folder
 * outlives a call. Writes check the read-only flag first, then sync and report the file's status;
 * reads fall back to the caller's default.
 */
#include "records/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <mutex>

namespace zorv {
namespace {

std::mutex g_baseMutex;
QString g_baseFolder;

const char kMaker[] = "Tarvik";
const char kFile[] = "zorv.conf";

// Built afresh on the scope's current path at every call, so a base folder set meanwhile takes
// effect at the next call.
std::unique_ptr<QSettings> Open(const Registry& reg)
{
    return std::make_unique<QSettings>(reg.FilePath(), QSettings::IniFormat);
}

QString Join(const QString& section, const QString& key)
{
    // An empty section puts the key at the top level: ("", "k") gives "k", ("A/B", "k") gives
    // "A/B/k".
    return section.isEmpty() ? key : section + QLatin1Char('/') + key;
}

bool Synced(QSettings& s)
{
    // sync writes pending changes; an AccessError or FormatError status afterwards becomes false.
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

Registry::Registry(RegistryScope scope, bool bReadOnly) : m_scope(scope), m_bReadOnly(bReadOnly) {}

void Registry::SetBaseFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(g_baseMutex);
    g_baseFolder = folder;
}

QString Registry::ScopeFilePath(RegistryScope scope)
{
    QString base;
    {
        std::lock_guard<std::mutex> lock(g_baseMutex);
        // Copied under the lock so that a concurrent SetBaseFolder cannot change the string while
        // it is read.
        base = g_baseFolder;
    }
    if (!base.isEmpty()) {
        const char* sub = scope == RegistryScope::User ? "user" : "machine";
        // With base "/t" the user scope gives "/t/user/Tarvik/zorv.conf".
        return QDir(base).filePath(QString::fromLatin1("%1/%2/%3").arg(sub, kMaker, kFile));
    }
    if (scope == RegistryScope::Machine)
        return QString::fromLatin1("/etc/xdg/%1/%2").arg(kMaker, kFile);
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QString::fromLatin1("%1/%2").arg(kMaker, kFile));
}

QString Registry::FilePath() const { return ScopeFilePath(m_scope); }

bool Registry::CanOpen() const
{
    QFileInfo fi(FilePath());
    return fi.isFile() && fi.isReadable();
}

bool Registry::HasSection(const QString& section) const
{
    auto s = Open(*this);
    s->beginGroup(section);
    return !s->childKeys().isEmpty() || !s->childGroups().isEmpty();
}

bool Registry::HasValue(const QString& section, const QString& key) const
{
    return Open(*this)->contains(Join(section, key));
}

QString Registry::GetString(const QString& section, const QString& key, const QString& def) const
{
    QVariant v = Open(*this)->value(Join(section, key));
    if (!v.isValid())
        return def;
    // An unquoted hand-written value with commas comes back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

int32_t Registry::GetInt(const QString& section, const QString& key, int32_t def) const
{
    QVariant v = Open(*this)->value(Join(section, key));
    // A list-valued entry has no integer reading, so it gives the default.
    if (!v.isValid() || v.typeId() == QMetaType::QStringList)
        return def;
    bool ok = false;
    // QString::toLongLong reads the C locale whatever the user's locale.
    qlonglong n = v.toString().trimmed().toLongLong(&ok);
    // Signed and unsigned 32-bit texts are both accepted and keep their bit pattern: "3000000000"
    // becomes -1294967296, while "4294967296" is out of range and gives the default.
    if (!ok || n < INT32_MIN || n > static_cast<qlonglong>(UINT32_MAX))
        return def;
    return static_cast<int32_t>(static_cast<uint32_t>(n));
}

bool Registry::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (m_bReadOnly)
        return false;
    auto s = Open(*this);
    s->setValue(Join(section, key), value);
    return Synced(*s);
}

bool Registry::WriteInt(const QString& section, const QString& key, int32_t value)
{
    if (m_bReadOnly)
        return false;
    auto s = Open(*this);
    s->setValue(Join(section, key), QString::number(value));
    return Synced(*s);
}

bool Registry::DeleteValue(const QString& section, const QString& key)
{
    if (m_bReadOnly)
        return false;
    auto s = Open(*this);
    s->remove(Join(section, key));
    return Synced(*s);
}

bool Registry::DeleteSection(const QString& section)
{
    // QSettings::remove with an empty name clears the whole current group, here the whole file, so
    // an empty section is refused.
    if (m_bReadOnly || section.isEmpty())
        return false;
    auto s = Open(*this);
    s->remove(section);
    return Synced(*s);
}

QStringList Registry::Subsections(const QString& section) const
{
    auto s = Open(*this);
    s->beginGroup(section);
    return s->childGroups();
}

QStringList Registry::Keys(const QString& section) const
{
    auto s = Open(*this);
    s->beginGroup(section);
    return s->childKeys();
}

} // namespace zorv
