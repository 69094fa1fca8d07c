#pragma once
// What the main program's backup window and the backup tool share: the name
// of a backup file, the setting that remembers the last backup folder, and a
// copy of the database file that never takes a half-written state.
#include <QDateTime>
#include <QString>

#include <functional>

namespace pellory::backup {

// The setting of the last backup folder, kept under each program's own name.
inline constexpr const char* kSettingSection = "File";
inline constexpr const char* kSettingKey = "BackupFileName";

// "YYYYMMDDHHmmSS" of a local date and time.
QString TimeStamp(const QDateTime& when);

// folder (trimmed) + "Backup_" + TimeStamp + ".bak". A folder is meant to end
// in "/"; one that names an existing folder without it still gets its file
// inside it, not a file beside it named after the folder.
QString TargetPath(const QString& folder, const QDateTime& when);

// A chosen folder as the windows show it: with one "/" at its end.
QString WithSeparator(const QString& folder);

// Runs copy() while a read transaction on the keyed database file at dbPath
// is held: no other connection can commit while the copy reads the file, and
// a copy is never made while another connection is half-way through writing
// it (the lock is then refused after busyMs and nothing is copied). Returns
// false, without calling copy, when the file cannot be opened and read with
// its key or the lock cannot be had; otherwise what copy() returned. While it
// waits for the lock, meanwhile (when given) runs every few hundredths of a
// second, so that a window can keep drawing.
bool CopyUnderReadLock(const QString& dbPath, const std::function<bool()>& copy, int busyMs = 5000,
                       QString* error = nullptr, const std::function<void()>& meanwhile = {});

} // namespace pellory::backup
