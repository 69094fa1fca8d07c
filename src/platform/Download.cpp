#include "platform/Download.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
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
    return kBaseIdleTimes * idleMs + (announced > 0 ? announced * 1000 / kSlowestRate : 0);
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

    QSaveFile out(targetPath);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return failed(out.errorString());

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
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            startOverall(length.toLongLong());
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
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    reply->deleteLater();

    if (stopped || g_stops.load() != stops)
        return failed(QStringLiteral("下载已停止：") + url.toDisplayString(), status);
    if (timedOut)
        return failed(QStringLiteral("下载超时：") + url.toDisplayString(), status);
    if (tooSlow)
        return failed(QStringLiteral("下载太慢，已超过时限：") + url.toDisplayString(), status);
    if (writeFailed)
        return failed(out.errorString(), status);
    if (status != 0 && (status < 200 || status > 299))
        return failed(QStringLiteral("服务器回答 %1：%2").arg(status).arg(url.toDisplayString()), status);
    if (error != QNetworkReply::NoError)
        return failed(errorText, status);
    if (status == 0)
        return failed(QStringLiteral("服务器没有回答：") + url.toDisplayString());
    const qint64 got = written;
    if (announced.isValid() && announced.toLongLong() != got)
        return failed(QStringLiteral("下载不完整（收到 %1 字节，应为 %2 字节）：%3")
                          .arg(got)
                          .arg(announced.toLongLong())
                          .arg(url.toDisplayString()),
                      status);
    if (!out.commit())
        return failed(out.errorString(), status);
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
