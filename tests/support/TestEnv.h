#pragma once
// A fresh world for one test: its own folders, settings and a database made
// from the real schema (and, unless asked otherwise, the delivered rows).
#include "platform/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace pellory::test {

class TestEnv {
public:
    explicit TestEnv(bool withDatabase = true, bool withDeliveredRows = true);
    ~TestEnv();

    QString root() const { return dir_.path(); }
    QString systemDir() const;      // holds Money.DLL
    QString dbPath() const;
    QString connString() const;
    // The shared connection, open on this test's database.
    Connection& db();

    // Runs statements, failing the test on error.
    void exec(const QString& sql);
    // First field of the first row as text ("" when no row).
    QString scalar(const QString& sql);

private:
    QTemporaryDir dir_;
};

// Fixture for tests that want a ready database.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override { env = std::make_unique<TestEnv>(); }
    void TearDown() override { env.reset(); }
    Connection& db() { return env->db(); }
    std::unique_ptr<TestEnv> env;
};

} // namespace pellory::test
