// A network receipt printer on loopback ("socket://127.0.0.1:<porta>") that keeps every byte of
// every job: each connection is one job, kept whole once the sender closes it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace quelvo::test {

class ImpressoraDeRede : public QObject {
    Q_OBJECT
public:
    ImpressoraDeRede();
    ~ImpressoraDeRede() override;
    bool ok() const { return m_servidor.isListening(); }
    quint16 porta() const { return m_servidor.serverPort(); }
    QString endereco() const;

    QList<QByteArray> trabalhos; // closed jobs, in the order they ended
    // Waits for at least `n` closed jobs.
    bool esperaTrabalhos(int n, int ms = 10000);
    // Every byte received so far, jobs still open included.
    QByteArray tudo() const;
    // Forgets the closed jobs (one leg of a test from the next).
    void limpa();

private:
    QTcpServer m_servidor;
    QHash<QTcpSocket*, QByteArray> m_abertos;
};

} // namespace quelvo::test
