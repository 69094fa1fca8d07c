#pragma once
// Single-instance locks and window-finder names of one test process: tests
// running side by side must not find each other's windows or locks.
#include <QByteArray>
#include <QCoreApplication>

namespace pellory::test {

inline QByteArray isolateInstances()
{
    const QByteArray scope = "test-" + QByteArray::number(QCoreApplication::applicationPid());
    qputenv("PELLORY_INSTANCE_SCOPE", scope);
    return scope;
}

} // namespace pellory::test
