#pragma once
// Which of two version texts is the newer.
#include <QString>

namespace pellory {

// Negative, zero or positive as a is older than, the same as or newer than b.
// Two versions made of dotted digits ("1.10.0") compare number by number, a
// missing number counting 0, so "1.10" is newer than "1.9" and "10" newer
// than "9". Any other pair compares character by character by code, a text
// that is the beginning of the other being the smaller.
int CompareVersions(const QString& a, const QString& b);

// Whether the offered version is newer than the installed one.
inline bool IsNewerVersion(const QString& offered, const QString& installed)
{
    return CompareVersions(offered, installed) > 0;
}

} // namespace pellory
