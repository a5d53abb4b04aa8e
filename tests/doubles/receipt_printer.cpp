// The loopback receipt printer of the tests.
#include "receipt_printer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

namespace quelvo::test {

ImpressoraDeRede::ImpressoraDeRede() {
    connect(&m_servidor, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_servidor.nextPendingConnection()) {
            // The empty entry marks the connection as an open job, so its bytes count in tudo()
            // before the sender closes.
            m_abertos.insert(s, {});
            connect(s, &QTcpSocket::readyRead, this, [this, s] { m_abertos[s] += s->readAll(); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                // take() moves the job out of the open ones, so tudo() never counts it twice.
                QByteArray job = m_abertos.take(s);
                if (s->isOpen()) job += s->readAll();
                trabalhos.append(job);
                s->deleteLater();
            });
        }
    });
    // Port 0 lets the system choose a free loopback port; porta() reports it and ok() says whether
    // listening worked.
    m_servidor.listen(QHostAddress::LocalHost, 0);
}

ImpressoraDeRede::~ImpressoraDeRede() {
    // The sockets go with the server, after this object's lists: they must not report to it any more.
    for (QTcpSocket* s : m_servidor.findChildren<QTcpSocket*>()) s->disconnect(this);
}

QString ImpressoraDeRede::endereco() const {
    return QStringLiteral("socket://127.0.0.1:%1").arg(porta());
}

// qWaitFor keeps processing events, so connections are accepted and read while waiting; false if
// `ms` passes first.
bool ImpressoraDeRede::esperaTrabalhos(int n, int ms) {
    return QTest::qWaitFor([&] { return trabalhos.size() >= n; }, ms);
}

QByteArray ImpressoraDeRede::tudo() const {
    QByteArray todos;
    for (const QByteArray& t : trabalhos) todos += t;
    // Open jobs come after the closed ones, in the hash's own order.
    for (const QByteArray& t : m_abertos) todos += t;
    return todos;
}

// Open jobs are kept and still become closed jobs later.
void ImpressoraDeRede::limpa() {
    trabalhos.clear();
}

} // namespace quelvo::test
