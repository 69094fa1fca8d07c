#include "platform/Download.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>

namespace pellory {

namespace {

DownloadService* g_download = nullptr;
// Raised by StopDownloads: every download under way when it rises stops.
std::atomic<int> g_stops{0};

// The slowest rate a download may keep up, in bytes a second, and the time
// every download gets besides (in idle time-outs): a download that trickles
// ends within a limit that grows with the size the server announced.
constexpr qint64 kSlowestRate = 4096;
constexpr qint64 kBaseIdleTimes = 4;

qint64 overallLimitMs(int idleMs, qint64 announced)
{
    const qint64 base = kBaseIdleTimes * idleMs;
    if (announced <= 0)
        return base;
    // A length near the top of the range would overflow the product: such a
    // download has no practical limit beyond its idle time-out anyway.
    const qint64 forSize = announced / kSlowestRate * 1000 + (announced % kSlowestRate) * 1000 / kSlowestRate;
    return forSize > std::numeric_limits<qint64>::max() - base ? std::numeric_limits<qint64>::max() : base + forSize;
}

// The length a server announced, read strictly from its header: digits only,
// no sign, no blanks inside, and small enough to count. Anything else
// (a second value, "abc", a figure past 2^63) is a length the download
// cannot check the body against.
enum class LengthHeader { Absent, Valid, Unreadable };

LengthHeader announcedLength(const QNetworkReply& reply, qint64* length)
{
    // Two different lengths (or a list of them) leave the length unknown.
    QByteArray text;
    int seen = 0;
    for (const QNetworkReply::RawHeaderPair& header : reply.rawHeaderPairs()) {
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray value = header.second.trimmed();
        if (seen++ > 0 && value != text)
            return LengthHeader::Unreadable;
        text = value;
    }
    if (seen == 0)
        return LengthHeader::Absent;
    if (text.isEmpty() || text.size() > 18)
        return LengthHeader::Unreadable;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return LengthHeader::Unreadable;
        value = value * 10 + (c - '0');
    }
    *length = value;
    return LengthHeader::Valid;
}

// The header as the user may see it: short, printable.
QString shownHeader(const QByteArray& raw)
{
    QString shown;
    for (const char c : raw.left(40))
        shown += (c >= 0x20 && c < 0x7f) ? QChar::fromLatin1(c) : QChar(u'?');
    return raw.size() > 40 ? shown + QStringLiteral("…") : shown;
}

// The longest name one folder entry may have, in bytes of the file system's
// encoding.
constexpr int kMaxNameBytes = 255;

bool nameTooLong(const QString& path)
{
    for (const QString& part : QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts))
        if (QFile::encodeName(part).size() > kMaxNameBytes)
            return true;
    return false;
}

QString detail(const QString& systemWords)
{
    return systemWords.isEmpty() ? QString() : QStringLiteral("\n详细信息：") + systemWords;
}

bool isLocalHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

DownloadResult failed(const QString& error, int status = 0)
{
    DownloadResult r;
    r.status = status;
    r.error = error;
    return r;
}

} // namespace

bool IsDownloadableUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

DownloadResult QtDownloadService::fetch(const QUrl& url, const QString& targetPath, int timeoutMs)
{
    if (!IsDownloadableUrl(url))
        return failed(QStringLiteral("不是http或https地址：") + url.toDisplayString());
    if (!QFileInfo(targetPath).absoluteDir().exists())
        return failed(QStringLiteral("找不到保存文件的文件夹：") + QFileInfo(targetPath).absolutePath());

    const QString shownTarget = QDir::toNativeSeparators(targetPath);
    if (nameTooLong(targetPath))
        return failed(QStringLiteral("文件名称太长（一个名称最多 %1 字节），无法保存：").arg(kMaxNameBytes) + shownTarget);

    QSaveFile out(targetPath);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        const QFileInfo folder(QFileInfo(targetPath).absolutePath());
        const QString why = !folder.isWritable() ? QStringLiteral("没有在这个文件夹中写入文件的权限：")
                                                 : QStringLiteral("无法建立文件：");
        return failed(why + shownTarget + detail(out.errorString()));
    }

    QNetworkAccessManager manager;
    if (isLocalHost(url.host()))
        manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    // Bytes as they lie on the server: a compressed answer would be unpacked
    // and no longer match the length the server announced.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);

    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    bool timedOut = false;
    bool tooSlow = false;
    bool stopped = false;
    const int stops = g_stops.load();
    QElapsedTimer clock;
    clock.start();
    // A server that sends a byte now and then never lets the idle time-out
    // run out: the whole download has a limit too.
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, &loop, [&] {
        tooSlow = true;
        reply->abort();
    });
    const auto startOverall = [&](qint64 announcedBytes) {
        const qint64 left = std::max<qint64>(0, overallLimitMs(timeoutMs, announcedBytes) - clock.elapsed());
        overall.start(static_cast<int>(std::min<qint64>(left, std::numeric_limits<int>::max())));
    };
    startOverall(0);
    bool badLength = false;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        qint64 length = 0;
        switch (announcedLength(*reply, &length)) {
        case LengthHeader::Valid: startOverall(length); break;
        case LengthHeader::Unreadable:
            // Nothing could tell a whole body from a cut one.
            badLength = true;
            reply->abort();
            break;
        case LengthHeader::Absent: break;
        }
    });
    // The user may stop the download.
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, &loop, [&] {
        if (g_stops.load() != stops && !stopped) {
            stopped = true;
            reply->abort();
        }
    });
    stopWatch.start(50);
    bool writeFailed = false;
    qint64 written = 0;
    const auto keep = [&](const QByteArray& block) {
        if (writeFailed || block.isEmpty())
            return;
        if (out.write(block) != block.size())
            writeFailed = true;
        else
            written += block.size();
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        idle.start(timeoutMs);
        keep(reply->readAll());
        if (writeFailed)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&] { idle.start(timeoutMs); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    idle.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    idle.stop();
    overall.stop();
    stopWatch.stop();

    if (reply->isOpen())
        keep(reply->readAll());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    qint64 announced = 0;
    const LengthHeader lengthKind = announcedLength(*reply, &announced);
    const QByteArray rawLength = reply->rawHeader("Content-Length");
    reply->deleteLater();

    if (stopped || g_stops.load() != stops)
        return failed(QStringLiteral("下载已停止：") + url.toDisplayString(), status);
    if (timedOut)
        return failed(QStringLiteral("下载超时：") + url.toDisplayString(), status);
    if (tooSlow)
        return failed(QStringLiteral("下载太慢，已超过时限：") + url.toDisplayString(), status);
    if (writeFailed)
        return failed(QStringLiteral("写入文件失败（磁盘可能已满）：") + shownTarget + detail(out.errorString()), status);
    if (badLength || lengthKind == LengthHeader::Unreadable)
        return failed(QStringLiteral("服务器给出的文件长度无法识别（Content-Length: %1），无法确认文件完整：%2")
                          .arg(shownHeader(rawLength), url.toDisplayString()),
                      status);
    if (status != 0 && (status < 200 || status > 299))
        return failed(QStringLiteral("服务器回答 %1：%2").arg(status).arg(url.toDisplayString()), status);
    const qint64 got = written;
    // A body cut short is said as such, whatever the network layer made of it.
    if (status != 0 && lengthKind == LengthHeader::Valid && announced != got)
        return failed(QStringLiteral("下载不完整（收到 %1 字节，应为 %2 字节）：%3")
                          .arg(got)
                          .arg(announced)
                          .arg(url.toDisplayString()),
                      status);
    if (error != QNetworkReply::NoError)
        return failed(QStringLiteral("无法从服务器下载：") + url.toDisplayString() + detail(errorText), status);
    if (status == 0)
        return failed(QStringLiteral("服务器没有回答：") + url.toDisplayString());
    if (lengthKind == LengthHeader::Valid && announced != got)
        return failed(QStringLiteral("下载不完整（收到 %1 字节，应为 %2 字节）：%3")
                          .arg(got)
                          .arg(announced)
                          .arg(url.toDisplayString()),
                      status);
    if (!out.commit())
        return failed(QStringLiteral("无法以下载的文件替换：") + shownTarget + detail(out.errorString()), status);
    DownloadResult ok;
    ok.ok = true;
    ok.status = status;
    ok.bytes = got;
    return ok;
}

void StopDownloads()
{
    ++g_stops;
}

DownloadService& downloadService()
{
    static QtDownloadService qtService;
    return g_download ? *g_download : qtService;
}

DownloadService* setDownloadService(DownloadService* service)
{
    DownloadService* previous = g_download;
    g_download = service;
    return previous;
}

} // namespace pellory
