// Raw jobs to CUPS queues, network receipt printers and device files.
#include "printing/printer_target.h"

#include "app/context.h"

#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cups/cups.h>

#include <functional>

namespace quelvo::printing {

namespace {

constexpr quint16 PortaRawPadrao = 9100;

Status falha() {
    return fail(impressoraNaoEncontrada());
}

// Waits in a local event loop until `pronto` holds, the socket fails, or the time runs out.
bool espera(QTcpSocket& s, int ms, const std::function<bool()>& pronto) {
    if (pronto()) return true;
    QEventLoop laco;
    QTimer relogio;
    relogio.setSingleShot(true);
    const auto verifica = [&] {
        if (pronto() || s.error() != QAbstractSocket::UnknownSocketError) laco.quit();
    };
    QObject::connect(&relogio, &QTimer::timeout, &laco, &QEventLoop::quit);
    QObject::connect(&s, &QTcpSocket::connected, &laco, verifica);
    QObject::connect(&s, &QTcpSocket::bytesWritten, &laco, verifica);
    QObject::connect(&s, &QTcpSocket::disconnected, &laco, verifica);
    QObject::connect(&s, &QTcpSocket::errorOccurred, &laco, verifica);
    relogio.start(ms);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
    return pronto();
}

Status enviaRede(const DestinoImpressora& d, const QByteArray& bytes, int ms) {
    QTcpSocket s;
    s.connectToHost(d.nome, d.porta);
    if (!espera(s, ms, [&] { return s.state() == QAbstractSocket::ConnectedState; })) return falha();
    if (s.write(bytes) != bytes.size()) return falha();
    // The job counts only when every byte left for the printer.
    if (!espera(s, ms, [&] { return s.bytesToWrite() == 0; })) return falha();
    s.disconnectFromHost();
    espera(s, ms, [&] { return s.state() == QAbstractSocket::UnconnectedState; });
    return {};
}

Status enviaDispositivo(const DestinoImpressora& d, const QByteArray& bytes) {
    QFile f(d.nome);
    if (!f.exists() || !f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return falha();
    if (f.write(bytes) != bytes.size()) return falha();
    f.close();
    return f.error() == QFileDevice::NoError ? Status{} : falha();
}

Status enviaCups(const DestinoImpressora& d, const QByteArray& bytes, const QString& trabalho) {
    const QByteArray fila = d.nome.toUtf8();
    const QByteArray nome = trabalho.toUtf8();
    cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, fila.constData(), nullptr);
    if (!destino) return falha();
    cupsFreeDests(1, destino);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, fila.constData(), nome.constData(), 0, nullptr);
    if (job <= 0) return falha();
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, fila.constData(), job, nome.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, fila.constData(), job, 0);
        return falha();
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) !=
        HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, fila.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, fila.constData(), job, 0);
        return falha();
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, fila.constData()) != IPP_STATUS_OK) return falha();
    return {};
}

} // namespace

DestinoImpressora DestinoImpressora::interpreta(const QString& texto) {
    DestinoImpressora d;
    const QString t = texto.trimmed();
    if (t.isEmpty()) return d;
    if (t.compare(u"tela:", Qt::CaseInsensitive) == 0) {
        d.tipo = Tipo::Tela;
        return d;
    }
    if (t.startsWith(u"socket://", Qt::CaseInsensitive)) {
        const QUrl url(t);
        if (!url.isValid() || url.host().isEmpty()) return d;
        d.tipo = Tipo::Rede;
        d.nome = url.host();
        const int porta = url.port(PortaRawPadrao);
        d.porta = porta > 0 && porta < 65536 ? quint16(porta) : PortaRawPadrao;
        return d;
    }
    if (t.startsWith(u'/')) {
        d.tipo = Tipo::Dispositivo;
        d.nome = t;
        return d;
    }
    d.tipo = Tipo::Cups;
    d.nome = t.startsWith(u"cups:", Qt::CaseInsensitive) ? t.mid(5).trimmed() : t;
    if (d.nome.isEmpty()) d.tipo = Tipo::Nenhum;
    return d;
}

Status enviabytes(const QString& impressora, const QByteArray& bytes, int esperaMs, const QString& trabalho) {
    const DestinoImpressora d = DestinoImpressora::interpreta(impressora);
    switch (d.tipo) {
    case DestinoImpressora::Tipo::Nenhum:
    case DestinoImpressora::Tipo::Tela: // only a terminal has a screen
        return falha();
    case DestinoImpressora::Tipo::Rede:
        return enviaRede(d, bytes, esperaMs);
    case DestinoImpressora::Tipo::Dispositivo:
        return enviaDispositivo(d, bytes);
    case DestinoImpressora::Tipo::Cups:
        return enviaCups(d, bytes, trabalho);
    }
    return falha();
}

Status enviabytes(TerminalContext& ctx, const QString& impressora, const QByteArray& bytes, int esperaMs,
                  const QString& trabalho) {
    if (DestinoImpressora::interpreta(impressora).tipo != DestinoImpressora::Tipo::Tela)
        return enviabytes(impressora, bytes, esperaMs, trabalho);
    ImpressoraNaTela* tela = ctx.impressoraNaTela();
    if (!tela) return falha();
    tela->imprime(bytes, trabalho);
    return {};
}

} // namespace quelvo::printing
