#pragma once
// Reading and writing the whole of a file in a test's temporary folder.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace pellory::test {

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with data; a failure fails the test.
inline void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

} // namespace pellory::test
