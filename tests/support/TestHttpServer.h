#pragma once
// A small HTTP server on 127.0.0.1 (a free port) inside the test process.
// It answers GET requests from a table of paths; it runs on the test's own
// thread, which the synchronous downloads keep busy with their event loop.
#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <QTcpSocket>
#include <QUrl>

#include <vector>

#include <memory>

namespace pellory::test {

struct HttpAnswer {
    int status = 200;
    QByteArray body;
    // Never answer (the connection stays open): a time-out.
    bool hang = false;
    // The length announced in the header; -1 announces the body's length.
    qint64 announced = -1;
    // When above 0: the body goes out one byte every trickleMs.
    int trickleMs = 0;
};

class TestHttpServer : public QObject {
public:
    TestHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }
    bool listening() const { return server_.isListening(); }
    // The address of path on this server ("/" + path).
    QUrl url(const QString& path = QString()) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(path));
    }
    QString base() const { return url().toString(); }

    void set(const QString& path, const HttpAnswer& answer) { answers_[QLatin1Char('/') + path] = answer; }
    void set(const QString& path, const QByteArray& body) { set(path, HttpAnswer{200, body}); }

    // The paths asked for, in order.
    QStringList requests;

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = pending_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
        pending_.remove(socket);
        const QString path = line.size() > 1 ? QUrl::fromPercentEncoding(line[1]) : QString();
        requests << path;
        const auto found = answers_.constFind(path);
        HttpAnswer answer = found != answers_.constEnd() ? *found : HttpAnswer{404, "<html>Not Found</html>"};
        if (answer.hang)
            return;
        const qint64 length = answer.announced >= 0 ? answer.announced : answer.body.size();
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
        out += "Content-Type: application/octet-stream\r\n";
        out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        out += "Connection: close\r\n\r\n";
        if (answer.trickleMs > 0) {
            socket->write(out);
            auto* drip = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body = answer.body] {
                if (*sent >= body.size()) {
                    drip->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid((*sent)++, 1));
            });
            drip->start(answer.trickleMs);
            return;
        }
        out += answer.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QMap<QString, HttpAnswer> answers_;
    QMap<QTcpSocket*, QByteArray> pending_;
};

} // namespace pellory::test
