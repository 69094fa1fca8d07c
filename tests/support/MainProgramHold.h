#pragma once
// The main program as it stands after its own backup: it runs (its
// single-instance lock is taken) and holds the file exclusively through a
// connection that has written once.
#include "platform/Connection.h"
#include "platform/WindowFinder.h"

namespace pellory::test {

struct MainProgramHold {
    windows::InstanceLock running{QStringLiteral("Ledvorn")};
    Connection conn;

    // False when another run already holds the main program's lock.
    bool take(const QString& connString)
    {
        if (!running.tryLock())
            return false;
        conn.SetExclusive(true);
        conn.Open(connString);
        conn.ExecuteNonQuery(QStringLiteral("update Para set UseCount = coalesce(UseCount,0) + 1"));
        return true;
    }
};

} // namespace pellory::test
