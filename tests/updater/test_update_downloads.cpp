// What the update run takes from a server and where it writes it: a file is
// installed only when it arrived whole under a length the download could
// check, and only inside the folder its item names, however links in that
// folder point.
#include "update_fixture.h"

#include "updater/UpdateItems.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace pellory;
using namespace pellory::test;

namespace {

// Answers every request with the same raw bytes, headers and all, so that a
// test can send a header no well-behaved server would.
class RawHttpServer {
public:
    // Listens on a free loopback port chosen at construction. Each accepted socket is parented to
    // the server so it is freed with it. Bytes collect in request_ until the blank line that ends
    // the headers; then the whole answer goes out and the socket closes. request_ is one buffer
    // for every connection and is cleared after each answer.
    RawHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(&server_);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n"))
                        return;
                    request_.clear();
                    socket->write(answer);
                    // The answer ends with the closed connection, which is also how a body sent
                    // without Content-Length reaches its end.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString& name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(name);
    }
    // Each test sets this before the run, and it is sent verbatim, status line included.
    QByteArray answer;

private:
    QTcpServer server_;
    QByteArray request_;
};

class UpdateDownloads : public UpdateRunTest {
protected:
    // Every test starts at version 1.0 with oldText as readme.txt in the application folder. The
    // HasFailure check stops here when the base SetUp has already failed.
    void SetUp() override
    {
        UpdateRunTest::SetUp();
        ASSERT_FALSE(HasFailure());
        env->exec(QStringLiteral("update Para set VersionNo='1.0'"));
        writeFile(appDir + QStringLiteral("/readme.txt"), oldText);
    }
    // One file item for the application folder, then a statement.
    QByteArray list(const QString& source, const QByteArray& fileName = "readme.txt",
                    const QByteArray& dest = "readme.txt") const
    {
        // Version 2.0 is offered above 1.0, so the run goes on to download. Total=2 covers the
        // file item and the insert. The 'NEWS' row shows whether the statement ran.
        return "[SystemVersion]\nCurrent=2.0\n[ListCount]\nTotal=2\n[No1]\nSourcePath=" + source.toUtf8()
            + "\nFileName=" + fileName + "\nDestPath=" + dest
            + "\nDestType=APP_PATH\n[No2]\nIsSQLScript=Y\nSQL=insert into pinfo (pcode, pname) values ('NEWS', 'x')\n";
    }
    // A failed run must leave the version, the 'NEWS' row and the readme as they were. Its last
    // box must be titled as an error and must not carry the completion sentence.
    void expectNothingInstalled(const char* what)
    {
        EXPECT_EQ(version(), QStringLiteral("1.0")) << what;
        EXPECT_EQ(env->scalar(QStringLiteral("select count(*) from pinfo where pcode='NEWS'")), QStringLiteral("0"))
            << what;
        EXPECT_EQ(readFile(appDir + QStringLiteral("/readme.txt")), oldText) << what;
        ASSERT_FALSE(boxes.boxes.empty()) << what;
        const ShownBox& box = boxes.boxes.back();
        EXPECT_EQ(box.title, QStringLiteral("错误")) << what;
        EXPECT_FALSE(box.text.contains(QStringLiteral("系统完成升级"))) << what;
    }
    // Used between cases in one test: clears the recorded boxes and their cursor flags, and drops
    // the window so the next run starts from a fresh one.
    void freshRun()
    {
        boxes.boxes.clear();
        boxes.busyAtBox.clear();
        window.reset();
    }

    RawHttpServer raw;
    const QByteArray oldText = QByteArrayLiteral("the old readme");
};

TEST_F(UpdateDownloads, ALengthTheDownloadCannotCheckIsAFailedDownload)
{
    // The body is always "hello", 5 bytes. Every length here must be refused, including those a
    // lenient reading could turn into 5: "+5", "0x5", the first number of "5 5", and
    // 18446744073709551621, which wraps to 5 modulo 2^64. 9223372036854775808 is one past the
    // largest signed 64-bit value. "6" is well formed, but the connection closes one byte short,
    // so that case names an incomplete download instead.
    const struct {
        const char* header;   // the Content-Length line, "" for none
        const char* says;     // part of the failure's sentence
    } cases[] = {
        {"Content-Length: 99999999999999999999", "文件长度无法识别"},
        {"Content-Length: abc", "文件长度无法识别"},
        {"Content-Length: 18446744073709551621", "文件长度无法识别"},  // 2^64 + 5
        {"Content-Length: 9223372036854775808", "文件长度无法识别"},   // 2^63
        {"Content-Length: -5", "文件长度无法识别"},
        {"Content-Length: +5", "文件长度无法识别"},
        {"Content-Length: 5 5", "文件长度无法识别"},
        {"Content-Length: 0x5", "文件长度无法识别"},
        {"Content-Length: 6", "下载不完整"},
    };
    for (const auto& c : cases) {
        freshRun();
        // The case's header line goes between the status line and Connection: close.
        raw.answer = "HTTP/1.1 200 OK\r\n" + QByteArray(c.header) + "\r\nConnection: close\r\n\r\nhello";
        serveList(list(raw.url(QStringLiteral("readme.txt"))));
        EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed) << c.header;
        expectNothingInstalled(c.header);
        const QString text = boxes.boxes.empty() ? QString() : boxes.boxes.back().text;
        EXPECT_TRUE(text.contains(QStringLiteral("第1项（readme.txt）下载失败"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << c.header << ": " << text.toStdString();
        // Nothing may stay in the download folder either, so a later run cannot pick up a rejected
        // body.
        EXPECT_FALSE(QFile::exists(appDir + QStringLiteral("/Update/readme.txt"))) << c.header;
    }

    // The same body under a length that matches, or under none (the server
    // closing the connection ends it), is the file.
    for (const QByteArray& header : {QByteArray("Content-Length: 5"), QByteArray("Content-Length:  5 "), QByteArray()}) {
        freshRun();
        // Each passing case installs the file, records 2.0 and adds the 'NEWS' row, so all three
        // are put back before the next case.
        writeFile(appDir + QStringLiteral("/readme.txt"), oldText);
        env->exec(QStringLiteral("update Para set VersionNo='1.0'"));
        env->exec(QStringLiteral("delete from pinfo where pcode='NEWS'"));
        // The empty case sends no Content-Length line at all. "  5 " checks that spaces around the
        // value are accepted.
        raw.answer = "HTTP/1.1 200 OK\r\n" + (header.isEmpty() ? QByteArray() : header + "\r\n")
            + "Connection: close\r\n\r\nhello";
        serveList(list(raw.url(QStringLiteral("readme.txt"))));
        EXPECT_EQ(runUpdate(), FrmMain::RunResult::Done) << header.constData() << boxes.lastText().toStdString();
        EXPECT_EQ(readFile(appDir + QStringLiteral("/readme.txt")), QByteArray("hello")) << header.constData();
        EXPECT_EQ(version(), QStringLiteral("2.0"));
    }
}

// Names the file system cannot hold are said in Chinese, before anything is
// fetched.
TEST_F(UpdateDownloads, ANameTooLongIsRefusedInWords)
{
    serveFile(QStringLiteral("readme.txt"), "new");
    // U+6587 takes three bytes in UTF-8, so 100 of them make 300 bytes, over the 255-byte name
    // limit of common file systems.
    const QByteArray longName = QString(100, QChar(0x6587)).toUtf8();  // 300 bytes
    const struct {
        QByteArray fileName;
        QByteArray dest;
    } cases[] = {
        {longName, "readme.txt"},
        {"readme.txt", "docs\\" + longName},
        {"readme.txt", longName},
    };
    // The long name is tried as the file name, as the last part of a backslash path under docs,
    // and as the whole destination. Each must fail in the program's own wording rather than the
    // system's English error text, before the file is requested.
    for (const auto& c : cases) {
        freshRun();
        server.requests.clear();
        serveList(list(fileUrl(QStringLiteral("readme.txt")), c.fileName, c.dest));
        EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed);
        expectNothingInstalled("long name");
        const QString text = boxes.boxes.empty() ? QString() : boxes.boxes.back().text;
        EXPECT_TRUE(text.contains(QStringLiteral("太长"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("File name too long"))) << text.toStdString();
        EXPECT_FALSE(server.requests.contains(QStringLiteral("/files/readme.txt")));
    }
}

// A link in the application folder that points out of it carries no write
// out of it: a folder link, a file link, a link to nowhere yet, a chain of
// links, and the download folder itself.
TEST_F(UpdateDownloads, LinksOutOfTheApplicationFolderAreNotFollowed)
{
    // Builds the links out of appDir: doc/out to the outside folder, doc/victim.txt to an existing
    // outside file, doc/dangling.txt to an outside file not yet made, chain to doc/out (a link to
    // a link), and doc/gone to a missing outside folder.
    const QString outside = env->root() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    writeFile(outside + QStringLiteral("/victim.txt"), "victim");
    ASSERT_TRUE(QDir().mkpath(appDir + QStringLiteral("/doc")));
    ASSERT_TRUE(QFile::link(outside, appDir + QStringLiteral("/doc/out")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/victim.txt"), appDir + QStringLiteral("/doc/victim.txt")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/new.txt"), appDir + QStringLiteral("/doc/dangling.txt")));
    ASSERT_TRUE(QFile::link(appDir + QStringLiteral("/doc/out"), appDir + QStringLiteral("/chain")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/gone"), appDir + QStringLiteral("/doc/gone")));
    // A link that stays inside is a folder like any other.
    ASSERT_TRUE(QDir().mkpath(appDir + QStringLiteral("/real")));
    ASSERT_TRUE(QFile::link(appDir + QStringLiteral("/real"), appDir + QStringLiteral("/doc/inside")));
    serveFile(QStringLiteral("readme.txt"), "new");

    // Both separators appear. Each destination must be refused before the download with a message
    // about links, and outside must still hold only victim.txt with its bytes unchanged.
    const char* destinations[] = {"doc\\out\\x.txt", "doc/out/victim.txt", "doc\\victim.txt", "doc\\dangling.txt",
                                  "chain\\x.txt", "doc\\gone\\x.txt"};
    for (const char* dest : destinations) {
        freshRun();
        server.requests.clear();
        serveList(list(fileUrl(QStringLiteral("readme.txt")), "readme.txt", dest));
        EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed) << dest;
        expectNothingInstalled(dest);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("链接"))) << boxes.lastText().toStdString();
        EXPECT_FALSE(server.requests.contains(QStringLiteral("/files/readme.txt"))) << dest;
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("victim.txt")})
            << dest;
        EXPECT_EQ(readFile(outside + QStringLiteral("/victim.txt")), QByteArray("victim")) << dest;
    }

    // Every earlier run failed, so version and rows are still as SetUp left them. The inside link
    // leads to real/, where the file lands.
    freshRun();
    serveList(list(fileUrl(QStringLiteral("readme.txt")), "readme.txt", "doc\\inside\\readme.txt"));
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Done) << boxes.lastText().toStdString();
    EXPECT_EQ(readFile(appDir + QStringLiteral("/real/readme.txt")), QByteArray("new"));

    // The download folder replaced by a link out of the application folder.
    freshRun();
    // The run before succeeded, recording 2.0 and the 'NEWS' row, so both are reset for
    // expectNothingInstalled. The readme is untouched because that run wrote into real/.
    env->exec(QStringLiteral("update Para set VersionNo='1.0'"));
    env->exec(QStringLiteral("delete from pinfo where pcode='NEWS'"));
    ASSERT_TRUE(QDir(appDir + QStringLiteral("/Update")).removeRecursively());
    // With the download folder itself a link to outside, the run must fail naming the download
    // folder, and nothing new may appear outside.
    ASSERT_TRUE(QFile::link(outside, appDir + QStringLiteral("/Update")));
    serveList(list(fileUrl(QStringLiteral("readme.txt"))));
    EXPECT_EQ(runUpdate(), FrmMain::RunResult::Failed);
    expectNothingInstalled("download folder");
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("下载文件夹经由链接"))) << boxes.lastText().toStdString();
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("victim.txt")});
}

// A link put in the way after the list was read is caught when the file is
// copied.
TEST(UpdateItemsLinks, ResolvedInsideFollowsEveryLinkOnTheWay)
{
    // Calls ResolvedInside directly. A path whose folders do not exist yet resolves to the
    // canonical base plus the rest. A relative link leading out, a link loop, the base itself, a
    // sibling sharing its prefix ("appx") and an empty base all give an empty string.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString app = dir.filePath(QStringLiteral("app"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir().mkpath(outside));
    // The target is relative to app/sub: "../" is app and "../../outside" is the outside folder,
    // so the check must resolve it from the link's own folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../outside"), app + QStringLiteral("/sub/rel")));
    ASSERT_TRUE(QFile::link(app + QStringLiteral("/loop2"), app + QStringLiteral("/loop1")));
    ASSERT_TRUE(QFile::link(app + QStringLiteral("/loop1"), app + QStringLiteral("/loop2")));
    EXPECT_EQ(ResolvedInside(app, app + QStringLiteral("/sub/a.txt")),
              QFileInfo(app).canonicalFilePath() + QStringLiteral("/sub/a.txt"));
    EXPECT_EQ(ResolvedInside(app, app + QStringLiteral("/new/deeper/a.txt")),
              QFileInfo(app).canonicalFilePath() + QStringLiteral("/new/deeper/a.txt"));
    EXPECT_EQ(ResolvedInside(app, app + QStringLiteral("/sub/rel/a.txt")), QString());
    EXPECT_EQ(ResolvedInside(app, app + QStringLiteral("/loop1/a.txt")), QString());
    EXPECT_EQ(ResolvedInside(app, app), QString());
    EXPECT_EQ(ResolvedInside(app, app + QStringLiteral("x/a.txt")), QString()) << "a sibling with the same prefix";
    EXPECT_EQ(ResolvedInside(QString(), app + QStringLiteral("/a.txt")), QString());
}

} // namespace
