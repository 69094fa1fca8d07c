#pragma once
// Per-user string settings, addressed by program name, section and key, kept
// as INI files: $XDG_CONFIG_HOME/pellory/<program>.ini. The backup tool reads
// the main program's values by naming the main program.
#include <QString>

namespace pellory::settings {

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
void DeleteSetting(const QString& appName, const QString& section, const QString& key);

// The file that holds one program's settings.
QString fileOf(const QString& appName);

} // namespace pellory::settings
