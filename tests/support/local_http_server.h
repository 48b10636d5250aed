#pragma once
// A tiny HTTP server on 127.0.0.1 for the tests of the web-service windows:
// it records every request it gets (method, target, headers, body) and
// answers each with a small page that holds one link. It runs on the test's
// own event loop and stops with the object; waits are bounded.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <vector>

namespace test_support {

// The value of a form field of a body whose values are not encoded.
inline QByteArray formField(const QByteArray& body, const QByteArray& name)
{
    for (const QByteArray& pair : body.split('&'))
        if (pair.startsWith(name + '='))
            return pair.mid(name.size() + 1);
    return QByteArray();
}

struct HttpRequest {
    QByteArray method;
    QByteArray target; // as sent on the request line ("/a2/?")
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

class LocalHttpServer : public QObject {
public:
    LocalHttpServer()
    {
        listening = server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { take(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool isListening() const { return listening; }
    // "http://127.0.0.1:<port>", the form of the program's service address.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    // Runs the event loop until `count` requests have arrived or the time is up.
    bool waitForRequests(std::size_t count, int timeoutMs = 15000)
    {
        return QTest::qWaitFor([this, count] { return requests.size() >= count; }, timeoutMs);
    }

    std::vector<HttpRequest> requests;
    // The page every request gets; a link to this server that is never followed.
    QByteArray page = "<html><body><a id=\"link\" href=\"/followed\">a link</a></body></html>";

private:
    void take(QTcpSocket* socket)
    {
        QByteArray& pending = buffers[socket];
        pending += socket->readAll();
        const int headerEnd = pending.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        HttpRequest request;
        const QList<QByteArray> lines = pending.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            request.headers[name] = lines[i].mid(colon + 1).trimmed();
        }
        length = request.headers.value("content-length").toLongLong();
        if (pending.size() < headerEnd + 4 + length)
            return;
        request.body = pending.mid(headerEnd + 4, length);
        pending.clear();
        requests.push_back(request);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(page.size()) + "\r\n\r\n" + page);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    bool listening = false;
    QMap<QTcpSocket*, QByteArray> buffers;
};

} // namespace test_support
