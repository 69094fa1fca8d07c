#pragma once
// Downloading one file over http or https, synchronously.
//
// The bytes go to a temporary file beside the target, which replaces the
// target only when the whole download has arrived: no error, a 2xx answer
// and, when the server announced a length, exactly that many bytes. A failed
// or timed-out download leaves the old target exactly as it was and nothing
// else behind, so an error page or half a file is never taken for the file.
#include <QString>
#include <QUrl>

namespace pellory {

struct DownloadResult {
    bool ok = false;
    // The HTTP status of the answer (0 when none came).
    int status = 0;
    // Bytes written to the target (0 on failure).
    qint64 bytes = 0;
    // What went wrong, for the user ("" on success).
    QString error;
};

// True for an http or https address with a host; nothing else is fetched.
bool IsDownloadableUrl(const QUrl& url);

class DownloadService {
public:
    virtual ~DownloadService() = default;
    // Downloads url into the file targetPath (its folder must exist). The
    // call returns when the download has ended, failed, received nothing
    // for timeoutMs, outlasted its whole limit (four times timeoutMs and
    // the time the announced size takes at 4 KB a second), or was stopped;
    // window messages run meanwhile.
    virtual DownloadResult fetch(const QUrl& url, const QString& targetPath, int timeoutMs) = 0;
};

// Qt Network. Addresses on this machine go without a proxy.
class QtDownloadService : public DownloadService {
public:
    DownloadResult fetch(const QUrl& url, const QString& targetPath, int timeoutMs) override;
};

// Stops every download under way (they fail with "下载已停止", leaving
// their targets as they were).
void StopDownloads();

// The service in use (the Qt one unless a test installs another).
DownloadService& downloadService();
// Installs a service; nullptr restores the Qt one. Returns the previous one.
DownloadService* setDownloadService(DownloadService* service);

} // namespace pellory
