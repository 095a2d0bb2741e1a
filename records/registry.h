#pragma once
// The program's profile: sections of named string and 32-bit integer values,
// per user and machine-wide, kept in INI files through QSettings.
//   user scope     ~/.config/Tarvik/zorv.conf (XDG_CONFIG_HOME respected)
//   machine scope  /etc/xdg/Tarvik/zorv.conf
// A section is a group; "A/B" names subsection B of section A. Names are
// case-sensitive. Every call opens the file afresh, so registries of the same
// scope in any thread (or process) see each other's writes at once.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zorv {

enum class RegistryScope { User, Machine };

class Registry {
public:
    // A read-only registry refuses every write; the machine scope is opened so
    // by everything but an installer.
    explicit Registry(RegistryScope scope = RegistryScope::User, bool bReadOnly = false);

    RegistryScope Scope() const { return m_scope; }
    bool IsReadOnly() const { return m_bReadOnly; }
    QString FilePath() const;
    // The file exists and can be read: the key "opens".
    bool CanOpen() const;

    bool HasSection(const QString& section) const;
    bool HasValue(const QString& section, const QString& key) const;
    // A missing value gives the default. A value that is not a number in the
    // C locale (within 32 bits, signed or unsigned) gives the default too.
    QString GetString(const QString& section, const QString& key, const QString& def = QString()) const;
    int32_t GetInt(const QString& section, const QString& key, int32_t def) const;

    // False when read-only or when the file cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInt(const QString& section, const QString& key, int32_t value);
    bool DeleteValue(const QString& section, const QString& key);
    // Deletes the section with all its values and subsections. True also when
    // there was nothing to delete.
    bool DeleteSection(const QString& section);

    // Direct subsections and value names of a section ("" is the top level).
    QStringList Subsections(const QString& section) const;
    QStringList Keys(const QString& section) const;

    // Tests: puts the user scope at <folder>/user/Tarvik/zorv.conf and the
    // machine scope at <folder>/machine/Tarvik/zorv.conf. Empty restores the
    // real places. Affects every registry of the process.
    static void SetBaseFolder(const QString& folder);
    static QString ScopeFilePath(RegistryScope scope);

private:
    RegistryScope m_scope;
    bool m_bReadOnly;
};

} // namespace zorv
