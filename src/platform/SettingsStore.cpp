/*
 * Maps each program name to one INI file under the per-user config folder, and reads, writes or
 * removes a single section/key pair there. A fresh QSettings is opened for every call, and writes
 * and removals are synced before the call returns.
 */
#include "platform/SettingsStore.h"

#include <QDir>
#include <QSettings>

namespace pellory::settings {

namespace {

QString configBase()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or empty XDG_CONFIG_HOME falls back to ~/.config under the home folder.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/pellory");
}

// Keys may be login ids or other user text: keep them to one INI key each.
QString keyPath(const QString& section, const QString& key)
{
    QString s = section;
    QString k = key;
    // QSettings reads a slash in a key as a group separator, so a key like "a/b" would become a
    // nested group; it is stored as "a_b" instead.
    s.replace(u'/', u'_');
    k.replace(u'/', u'_');
    return s + u'/' + k;
}

} // namespace

QString fileOf(const QString& appName)
{
    return configBase() + u'/' + appName + QStringLiteral(".ini");
}

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    QSettings store(fileOf(appName), QSettings::IniFormat);
    return store.value(keyPath(section, key), defaultValue).toString();
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    // Only saving creates the config folder; reads and deletes do not make it.
    QDir().mkpath(configBase());
    QSettings store(fileOf(appName), QSettings::IniFormat);
    store.setValue(keyPath(section, key), value);
    store.sync();
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    QSettings store(fileOf(appName), QSettings::IniFormat);
    store.remove(keyPath(section, key));
    store.sync();
}

} // namespace pellory::settings
