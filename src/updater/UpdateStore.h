#pragma once
// The statements of the update program: the two addresses, the installed
// version, and the list's statements with the new version, which commit
// together or not at all.
#include "updater/UpdateItems.h"

#include <QString>

#include <vector>

namespace pellory::UpdateStore {

// pinfo "WEBINI": the folder address the update list lies in ("" when none).
QString UpdateListBase();
// pinfo "WEB": the web site ("" when none).
QString WebSite();
// Para.VersionNo, trimmed ("" when none).
QString InstalledVersion();

struct ApplyResult {
    bool ok = false;
    // The database's text or the reason, and the item it belongs to (0 for
    // the version).
    QString error;
    int item = 0;
};

// Runs the statements in order and records version in Para.VersionNo, all in
// one transaction: when one fails, nothing of them stays. A cut or empty
// statement is not run and fails the whole. While the list's statements run
// they may not begin or end transactions, set savepoints, attach or detach
// files, or run pragmas (which could change the key). Exactly one Para row
// must take the version. The statements run only while the database still
// records fromVersion, the version the run started from: a run that another
// run has overtaken applies nothing. The check takes the write lock first, so
// two runs at once cannot both pass it.
ApplyResult ApplyStatements(const std::vector<StatementItem>& statements, const QString& version,
                            const QString& fromVersion);

} // namespace pellory::UpdateStore
