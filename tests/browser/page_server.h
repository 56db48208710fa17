#pragma once

#include <QTcpServer>
#include <QTcpSocket>

// Pages for the browser journeys, from 127.0.0.1: every request gets the same small page,
// whatever host name the browser asked for.
class PageServer : public QTcpServer {
public:
    PageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    if (!s->canReadLine())
                        return;
                    s->readAll();
                    const QByteArray body = "<!doctype html><title>page</title><p>page</p>";
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    }

    // An address on this server under a host name the browser maps to 127.0.0.1.
    QString url(const QString &host, const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(serverPort()) + path;
    }
};
