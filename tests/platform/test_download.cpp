// Downloads: only a whole, successful answer replaces the target; an error
// page, a short answer, a time-out or a refused address leave the old file
// byte for byte and no temporary file beside it.
#include "platform/Download.h"
#include "support/FileBytes.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pellory;
using pellory::test::readAll;
using pellory::test::writeAll;
using pellory::test::HttpAnswer;
using pellory::test::TestHttpServer;

namespace {

// Each test starts with a fresh temporary folder that already holds Money.exe filled with the
// stale bytes, and a test server that is already listening.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.listening());
        // The stale text is longer than the short body used later, so a replace that overwrote
        // only the start of the file and left the old tail would fail the byte comparison.
        writeAll(target(), stale);
    }
    QString target() const { return dir.filePath(QStringLiteral("Money.exe")); }
    QStringList entries() const
    {
        // Hidden files are listed too, so a dot-named temporary file left beside the target would
        // show up here.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    TestHttpServer server;
    QtDownloadService service;
    const QByteArray stale = QByteArrayLiteral("a file from an earlier run, longer than the new one");
};

TEST_F(DownloadTest, WholeAnswerReplacesTheTargetCompletely)
{
    // The bytes are i*7 cut to a char, which gives a non-constant pattern, so a shifted, truncated
    // or zero-filled copy differs from the body.
    QByteArray body(300 * 1024, '\0');
    for (int i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);
    server.set(QStringLiteral("big.bin"), body);
    server.set(QStringLiteral("small.bin"), QByteArray("new"));

    DownloadResult r = service.fetch(server.url(QStringLiteral("big.bin")), target(), 5000);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readAll(target()), body);
    // The reported byte count must match what was written.
    EXPECT_EQ(r.bytes, body.size());

    // A large target replaced by a three-byte one checks that the new file is truncated, not
    // written over the old.
    r = service.fetch(server.url(QStringLiteral("small.bin")), target(), 5000);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(readAll(target()), QByteArray("new"));
    // Exactly one file is left after two replaces, so no temporary file survives a success.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Money.exe")});
}

TEST_F(DownloadTest, AnEmptyFileIsAFile)
{
    // A zero-length 200 answer still counts as success and must empty the target instead of
    // keeping the stale bytes.
    server.set(QStringLiteral("empty"), QByteArray());
    const DownloadResult r = service.fetch(server.url(QStringLiteral("empty")), target(), 5000);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(readAll(target()).isEmpty());
}

TEST_F(DownloadTest, FailuresLeaveTheOldFileAndNothingElse)
{
    server.set(QStringLiteral("missing"), HttpAnswer{404, "<html>Not Found</html>"});
    server.set(QStringLiteral("error"), HttpAnswer{500, "<html>oops</html>"});
    server.set(QStringLiteral("moved"), HttpAnswer{304, ""});
    // This answer announces 400 bytes but sends fewer, as its case text says.
    server.set(QStringLiteral("short"), HttpAnswer{200, "only half", false, 400});
    server.set(QStringLiteral("hang"), HttpAnswer{200, "", true});
    struct Case {
        QUrl url;
        const char* what;
    };
    // The probe binds a free port chosen by the system; leaving the block closes it, so nothing
    // listens on closedPort afterwards.
    QUrl closedPort = server.url(QStringLiteral("x"));
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort.setPort(probe.serverPort());
    }
    // Error answers, broken transfers, unreachable hosts and addresses of the wrong kind must all
    // be refused the same way; the file address names the target itself.
    const Case cases[] = {
        {server.url(QStringLiteral("missing")), "404 error page"},
        {server.url(QStringLiteral("error")), "500 error page"},
        {server.url(QStringLiteral("moved")), "not a 2xx answer"},
        {server.url(QStringLiteral("short")), "fewer bytes than announced"},
        {server.url(QStringLiteral("hang")), "time-out"},
        {closedPort, "nobody listening"},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("Money.exe"))), "file address"},
        {QUrl(QStringLiteral("ftp://127.0.0.1/x")), "ftp address"},
        {QUrl(QStringLiteral("http:///nohost")), "no host"},
        {QUrl(), "empty address"},
    };
    for (const Case& c : cases) {
        // The short limit keeps the hanging case quick.
        const DownloadResult r = service.fetch(c.url, target(), 300);
        EXPECT_FALSE(r.ok) << c.what;
        // Each failure must also say why, with a non-empty error text.
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
        EXPECT_EQ(readAll(target()), stale) << c.what;
        EXPECT_EQ(entries(), QStringList{QStringLiteral("Money.exe")}) << c.what;
    }
}

TEST_F(DownloadTest, TimeOutSaysSoAndReturnsInTime)
{
    server.set(QStringLiteral("hang"), HttpAnswer{200, "", true});
    QElapsedTimer t;
    t.start();
    // A limit of 200 with a check under 5000 shows that fetch stops near its own limit instead of
    // waiting for the server.
    const DownloadResult r = service.fetch(server.url(QStringLiteral("hang")), target(), 200);
    EXPECT_FALSE(r.ok);
    // The error text must carry the time-out wording, so the user can tell it apart from other
    // failures.
    EXPECT_TRUE(r.error.contains(QStringLiteral("超时"))) << r.error.toStdString();
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(DownloadTest, MissingFolderIsRefused)
{
    server.set(QStringLiteral("a"), QByteArray("a"));
    // The target's parent folders do not exist; fetch must fail without creating them.
    const DownloadResult r =
        service.fetch(server.url(QStringLiteral("a")), dir.filePath(QStringLiteral("no/such/a")), 1000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("no"))).exists());
}

// The scheme check ignores case, and a missing host or a missing scheme is refused.
TEST(DownloadUrl, OnlyHttpAndHttpsWithAHost)
{
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"http://example.org/a", true},     {"https://example.org/a", true}, {"HTTP://example.org/a", true},
        {"ftp://example.org/a", false},     {"file:///etc/passwd", false},   {"javascript:alert(1)", false},
        {"example.org/uplist.ini", false},  {"", false},                     {"http:///a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDownloadableUrl(QUrl(QString::fromLatin1(c.url))), c.ok) << c.url;
}

} // namespace
