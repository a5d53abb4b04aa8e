// The tax authority simulator: HTTPS on loopback with the NFC-e services.
#include "fiscal/simulador/sefaz_simulator.h"

#include "fiscal/qrcode.h"
#include "fiscal/sefaz.h"
#include "fiscal/xml_services.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryFile>
#include <QTimer>

namespace quelvo::simulador {

using fiscal::ServicoSefaz;

namespace {

bool openssl(const QStringList& args, QString* why) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *why = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

QByteArray ns() { return QByteArrayLiteral("http://www.portalfiscal.inf.br/nfe"); }

QByteArray tag(const char* nome, const QByteArray& valor) {
    return "<" + QByteArray(nome) + ">" + valor + "</" + QByteArray(nome) + ">";
}

QByteArray motivo(int cStat) {
    switch (cStat) {
    case 100: return "Autorizado o uso da NF-e";
    case 101: return "Cancelamento de NF-e homologado";
    case 102: return "Inutilização de número homologado";
    case 103: return "Lote recebido com sucesso";
    case 104: return "Lote processado";
    case 108: return "Serviço Paralisado Momentaneamente (curto prazo)";
    case 109: return "Serviço Paralisado sem Previsão";
    case 105: return "Lote em processamento";
    case 110: return "Uso Denegado";
    case 135: return "Evento registrado e vinculado a NF-e";
    case 150: return "Autorizado o uso da NF-e, autorização fora de prazo";
    case 155: return "Cancelamento homologado fora de prazo";
    case 204: return "Rejeição: Duplicidade de NF-e";
    case 205: return "Rejeição: NF-e está denegada na base de dados da SEFAZ";
    case 217: return "Rejeição: NF-e não consta na base de dados da SEFAZ";
    case 225: return "Rejeição: Falha no Schema XML do lote de NFe";
    case 241: return "Rejeição: Um número da faixa já foi utilizado";
    case 252: return "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
    case 256: return "Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ";
    case 297: return "Rejeição: Assinatura difere do calculado";
    case 464: return "Rejeição: Código de Hash no QR-Code difere do calculado";
    case 539: return "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso";
    case 573: return "Rejeição: Duplicidade de Evento";
    default: return "Rejeição";
    }
}

} // namespace

bool geraCertificadosServidor(const QString& pasta, CertificadosServidor* out, QString* why, int dias) {
    const QDir d(pasta);
    out->caPem = d.filePath(QStringLiteral("sefaz-ca.pem"));
    out->certPem = d.filePath(QStringLiteral("sefaz-servidor.pem"));
    out->chavePem = d.filePath(QStringLiteral("sefaz-servidor.key"));
    const QString caKey = d.filePath(QStringLiteral("sefaz-ca.key"));
    const QString csr = d.filePath(QStringLiteral("sefaz-servidor.csr"));
    const QString ext = d.filePath(QStringLiteral("sefaz-servidor.ext"));
    QFile e(ext);
    if (!e.open(QIODevice::WriteOnly))
        return false;
    e.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    e.close();
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), out->caPem,
                    QStringLiteral("-days"), QString::number(dias), QStringLiteral("-subj"),
                    QStringLiteral("/CN=AC DO SIMULADOR DA SEFAZ - SIMULACAO")},
                   why) &&
           openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                    QStringLiteral("-keyout"), out->chavePem, QStringLiteral("-out"), csr, QStringLiteral("-subj"),
                    QStringLiteral("/CN=127.0.0.1")},
                   why) &&
           openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"),
                    out->caPem, QStringLiteral("-CAkey"), caKey, QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                    out->certPem, QStringLiteral("-days"), QString::number(dias), QStringLiteral("-extfile"), ext},
                   why);
}

bool SimuladorSefaz::inicia(const CertificadosServidor& certs, const QString& certClientePem, const QString& pastaEsquemas,
                         const QString& csc, QString* why, quint16 porta) {
    m_esquemas = pastaEsquemas;
    m_csc = csc;
    m_certCliente = certClientePem;
    QFile c(certs.certPem), k(certs.chavePem), cli(certClientePem);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly) || !cli.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("certificates of the simulator missing");
        return false;
    }
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(c.readAll(), QSsl::Pem));
    conf.setPrivateKey(QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem));
    conf.setCaCertificates(QSslCertificate::fromData(cli.readAll(), QSsl::Pem));
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer); // no client certificate, no service
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    m_servidor.setSslConfiguration(conf);
    connect(&m_servidor, &QSslServer::errorOccurred, this, [this](QSslSocket*, QAbstractSocket::SocketError) {
        ++clientesSemCertificado;
    });
    connect(&m_servidor, &QSslServer::peerVerifyError, this, [this](QSslSocket*, const QSslError&) {
        ++clientesSemCertificado;
    });
    connect(&m_servidor, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* t = m_servidor.nextPendingConnection()) {
            auto* s = qobject_cast<QSslSocket*>(t);
            connect(s, &QSslSocket::readyRead, this, [this, s] { atende(s); });
            connect(s, &QSslSocket::disconnected, this, [this, s] {
                m_buffers.remove(s);
                s->deleteLater();
            });
        }
    });
    if (!m_servidor.listen(QHostAddress::LocalHost, porta)) {
        *why = m_servidor.errorString();
        return false;
    }
    return true;
}

void SimuladorSefaz::atende(QSslSocket* s) {
    QByteArray& b = m_buffers[s];
    b += s->readAll();
    const qsizetype fimCabecalho = b.indexOf("\r\n\r\n");
    if (fimCabecalho < 0)
        return;
    qsizetype tamanho = 0;
    for (const QByteArray& linha : b.left(fimCabecalho).split('\n'))
        if (linha.toLower().startsWith("content-length:"))
            tamanho = linha.mid(15).trimmed().toLongLong();
    if (b.size() < fimCabecalho + 4 + tamanho)
        return;
    const QByteArray corpo = b.mid(fimCabecalho + 4, tamanho);
    b.clear();
    Plano plano;
    const QByteArray resposta = processa(corpo, &plano);
    if (registro) {
        QString estado = fiscal::textoxml(resposta, u"cStat", u"infProt");
        if (estado.isEmpty()) estado = fiscal::textoxml(resposta, u"cStat", u"retEvento");
        if (estado.isEmpty()) estado = fiscal::textoxml(resposta, u"cStat");
        const QString motivo = fiscal::textoxml(resposta, u"xMotivo", u"infProt");
        const QString chave = fiscal::textoxml(resposta, u"chNFe");
        const QString nProt = fiscal::textoxml(resposta, u"nProt");
        registro(QStringLiteral("%1 %2: %3 %4%5")
                     .arg(recebidos.value(recebidos.size() - 1),
                          chave.isEmpty() ? QString() : QStringLiteral("chave ") + chave,
                          estado.isEmpty() ? QStringLiteral("falha") : estado,
                          motivo.isEmpty() ? fiscal::textoxml(resposta, u"xMotivo") : motivo,
                          nProt.isEmpty() ? QString() : QStringLiteral(" (protocolo %1)").arg(nProt)));
    }
    switch (plano.modo) {
    case Modo::Trava: return;
    case Modo::Reinicia:
    case Modo::PerdeResposta: s->abort(); return;
    default: break;
    }
    const QByteArray status = plano.modo == Modo::Falha ? "500 Internal Server Error" : "200 OK";
    const QByteArray http = "HTTP/1.1 " + status + "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                            QByteArray::number(resposta.size()) + "\r\nConnection: close\r\n\r\n" + resposta;
    QPointer<QSslSocket> p(s);
    const auto envia = [p, http] {
        if (p) {
            p->write(http);
            p->disconnectFromHost();
        }
    };
    if (plano.modo == Modo::Lento)
        QTimer::singleShot(plano.atrasoMs, this, envia);
    else
        envia();
}

QByteArray SimuladorSefaz::envelope(const char* servico, const QByteArray& corpo) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap:Body><nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" +
           QByteArray(servico) + "\">" + corpo + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

QString SimuladorSefaz::confere(const QByteArray& nfe) {
    fiscal::ServicosXml xml;
    const QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nfe;
    if (auto s = xml.valida(doc, m_esquemas); !s)
        return QStringLiteral("225 ") + s.error();
    // The QR code's hash over its parameters and the CSC.
    const QString qr = fiscal::textoxml(nfe, u"qrCode");
    const qsizetype p = qr.indexOf(QStringLiteral("?p="));
    const qsizetype barra = qr.lastIndexOf(u'|');
    if (p < 0 || barra < 0 || fiscal::hashqrcode(qr.mid(p + 3, barra - p - 3), m_csc) != qr.mid(barra + 1))
        return QStringLiteral("464 hash do QR Code");
    // The signature, by the xmlsec command with the client's certificate trusted.
    QTemporaryFile f;
    if (!f.open())
        return QStringLiteral("999 temporary file");
    f.write(doc);
    f.flush();
    QProcess x;
    x.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), m_certCliente,
                                        QStringLiteral("--id-attr:Id"), QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"),
                                        f.fileName()});
    if (!x.waitForFinished(30000) || x.exitCode() != 0)
        return QStringLiteral("297 ") + QString::fromLocal8Bit(x.readAllStandardError()).left(200);
    return {};
}

int SimuladorSefaz::memoria(const QString& chave, qint64 nNF, QString* outra) const {
    if (autorizadas.contains(chave))
        return 204;
    if (denegadas.contains(chave))
        return 205;
    // Another key with this number (same emitter, model and series) is a different document.
    for (const auto* mapa : {&autorizadas, &denegadas})
        for (auto i = mapa->cbegin(); i != mapa->cend(); ++i)
            if (i.key().left(34) == chave.left(34) && i.key().mid(25, 9).toLongLong() == nNF) {
                *outra = i.key();
                return 539;
            }
    if (inutilizados.contains(nNF))
        return 539;
    return 100;
}

QByteArray SimuladorSefaz::protocolo(const QString& chave, int cStat, const QByteArray& xMotivo) {
    QString nProt;
    if (cStat == 100 || cStat == 150) {
        if (!autorizadas.contains(chave))
            autorizadas.insert(chave, QString::number(m_protocolo++));
        nProt = autorizadas.value(chave);
    } else if (cStat == 110) {
        if (!denegadas.contains(chave))
            denegadas.insert(chave, QString::number(m_protocolo++));
        nProt = denegadas.value(chave);
    }
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>" + QByteArray(VersaoAplicativo) + "</verAplic><chNFe>" + chave.toLatin1() +
           "</chNFe><dhRecbto>2026-03-10T14:30:05-03:00</dhRecbto>" + (nProt.isEmpty() ? QByteArray() : tag("nProt", nProt.toLatin1())) +
           tag("cStat", QByteArray::number(cStat)) + tag("xMotivo", xMotivo) + "</infProt></protNFe>";
}

QByteArray SimuladorSefaz::processa(const QByteArray& corpo, Plano* plano) {
    const auto proximo = [this, plano](ServicoSefaz s) {
        auto& fila = m_planos[int(s)];
        if (!fila.isEmpty())
            *plano = fila.takeFirst();
    };
    const auto falha = [] {
        return QByteArrayLiteral("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                                 "<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                                 "<soap:Reason><soap:Text xml:lang=\"pt\">Erro interno do servidor</soap:Text></soap:Reason>"
                                 "</soap:Fault></soap:Body></soap:Envelope>");
    };
    const auto retEnviNFe = [this](int cStat, const QByteArray& resto) {
        return envelope("NFeAutorizacao4", "<retEnviNFe xmlns=\"" + ns() + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>" + QByteArray(VersaoAplicativo) + "</verAplic>" +
                                               tag("cStat", QByteArray::number(cStat)) + tag("xMotivo", motivo(cStat)) +
                                               "<cUF>35</cUF>" + resto + "</retEnviNFe>");
    };
    const auto retConsReciNFe = [this](const QString& nRec, int cStat, const QByteArray& resto) {
        return envelope("NFeRetAutorizacao4", "<retConsReciNFe xmlns=\"" + ns() + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>" + QByteArray(VersaoAplicativo) + "</verAplic>" +
                                                  tag("nRec", nRec.toLatin1()) + tag("cStat", QByteArray::number(cStat)) +
                                                  tag("xMotivo", motivo(cStat)) + "<cUF>35</cUF>" + resto + "</retConsReciNFe>");
    };

    // Only the homologation environment is served: nothing of production may ever be taken here.
    const bool producao = fiscal::textoxml(corpo, u"tpAmb") == u"1";
    if (corpo.contains("<enviNFe")) {
        recebidos << QStringLiteral("enviNFe");
        proximo(ServicoSefaz::Autorizacao);
        if (producao)
            return retEnviNFe(252, {});
        if (plano->modo == Modo::Falha)
            return falha();
        if (plano->modo == Modo::Reinicia || plano->modo == Modo::Trava)
            return {};
        const QByteArray nfe = fiscal::elementoxml(corpo, u"NFe");
        const QString chave = fiscal::textoxml(nfe, u"chNFe").isEmpty()
                                  ? QString::fromLatin1(nfe.mid(nfe.indexOf("Id=\"NFe") + 7, 44))
                                  : fiscal::textoxml(nfe, u"chNFe");
        const qint64 nNF = fiscal::textoxml(nfe, u"nNF").toLongLong();
        // 103: the batch is taken for later processing and its outcome given by the receipt's query.
        const bool assincrono = plano->cStat == 103;
        int cStat = assincrono ? 0 : plano->cStat;
        if (cStat == 108 || cStat == 109)
            return retEnviNFe(cStat, {});
        if (const QString erro = confere(nfe); !erro.isEmpty()) {
            problemas << erro;
            cStat = erro.left(3).toInt();
        }
        QByteArray xMotivo;
        if (cStat == 0) {
            QString outra;
            cStat = memoria(chave, nNF, &outra);
            if (cStat == 539 && nomeiaChave539 && !outra.isEmpty())
                xMotivo = motivo(539) + " [chNFe:" + outra.toLatin1() + "]";
        }
        if (xMotivo.isEmpty())
            xMotivo = motivo(cStat);
        if (assincrono) {
            const QString nRec = QStringLiteral("351000%1").arg(m_protocolo++);
            m_recibos.insert(nRec, {chave, cStat, xMotivo});
            return retEnviNFe(103, "<infRec>" + tag("nRec", nRec.toLatin1()) + "<tMed>1</tMed></infRec>");
        }
        return retEnviNFe(104, protocolo(chave, cStat, xMotivo));
    }
    if (producao) {
        recebidos << QStringLiteral("producao");
        return falha();
    }
    if (corpo.contains("<consReciNFe")) {
        recebidos << QStringLiteral("consReciNFe");
        proximo(ServicoSefaz::RetAutorizacao);
        if (plano->modo == Modo::Falha)
            return falha();
        const QString nRec = fiscal::textoxml(corpo, u"nRec");
        if (!m_recibos.contains(nRec))
            return retConsReciNFe(nRec, 225, {});
        if (plano->cStat == 105) // still being processed
            return retConsReciNFe(nRec, 105, {});
        const Recibo r = m_recibos.value(nRec);
        const int cStat = plano->cStat ? plano->cStat : r.cStat;
        return retConsReciNFe(nRec, 104, protocolo(r.chave, cStat, plano->cStat ? motivo(cStat) : r.xMotivo));
    }
    if (corpo.contains("<consSitNFe")) {
        recebidos << QStringLiteral("consSitNFe");
        proximo(ServicoSefaz::ConsultaProtocolo);
        if (plano->modo == Modo::Falha)
            return falha();
        const QString chave = fiscal::textoxml(corpo, u"chNFe");
        const int cStat = plano->cStat ? plano->cStat
                                       : canceladas.contains(chave)  ? 101
                                       : autorizadas.contains(chave) ? 100
                                       : denegadas.contains(chave)   ? 110
                                                                     : 217;
        QByteArray prot;
        if (autorizadas.contains(chave))
            prot = protocolo(chave, 100, motivo(100));
        else if (denegadas.contains(chave))
            prot = protocolo(chave, 110, motivo(110));
        return envelope("NFeConsultaProtocolo4", "<retConsSitNFe xmlns=\"" + ns() + "\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>" + QByteArray(VersaoAplicativo) + "</verAplic>" +
                                                     tag("cStat", QByteArray::number(cStat)) + tag("xMotivo", motivo(cStat)) +
                                                     "<cUF>35</cUF>" + tag("chNFe", chave.toLatin1()) + prot +
                                                     "</retConsSitNFe>");
    }
    if (corpo.contains("<envEvento")) {
        recebidos << QStringLiteral("envEvento");
        proximo(ServicoSefaz::RecepcaoEvento);
        if (plano->modo == Modo::Falha)
            return falha();
        const QString chave = fiscal::textoxml(corpo, u"chNFe");
        int cStat = plano->cStat;
        if (cStat == 0)
            cStat = canceladas.contains(chave) ? 573 : autorizadas.contains(chave) ? 135 : 217;
        if (cStat == 135 || cStat == 155)
            canceladas.insert(chave);
        return envelope("NFeRecepcaoEvento4", "<retEnvEvento xmlns=\"" + ns() + "\" versao=\"1.00\">" + tag("idLote", fiscal::textoxml(corpo, u"idLote").toLatin1()) +
                                                  "<tpAmb>2</tpAmb><verAplic>" + QByteArray(VersaoAplicativo) + "</verAplic><cOrgao>35</cOrgao><cStat>128</cStat>"
                                                  "<xMotivo>Lote de Evento Processado</xMotivo><retEvento versao=\"1.00\"><infEvento>"
                                                  "<tpAmb>2</tpAmb><verAplic>" + QByteArray(VersaoAplicativo) + "</verAplic><cOrgao>35</cOrgao>" +
                                                  tag("cStat", QByteArray::number(cStat)) + tag("xMotivo", motivo(cStat)) +
                                                  tag("chNFe", chave.toLatin1()) + "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>" +
                                                  ((cStat == 135 || cStat == 155) ? tag("nProt", QByteArray::number(m_protocolo++)) : QByteArray()) +
                                                  "</infEvento></retEvento></retEnvEvento>");
    }
    if (corpo.contains("<inutNFe")) {
        recebidos << QStringLiteral("inutNFe");
        proximo(ServicoSefaz::Inutilizacao);
        if (plano->modo == Modo::Falha)
            return falha();
        const qint64 n = fiscal::textoxml(corpo, u"nNFIni").toLongLong();
        if (fiscal::textoxml(corpo, u"xJust") != u"FALHA NO GERENCIAMENTO DA SEQUENCIA")
            problemas << QStringLiteral("justificativa da inutilização");
        int cStat = plano->cStat;
        if (cStat == 0) {
            cStat = inutilizados.contains(n) ? 256 : 102;
            for (const auto* mapa : {&autorizadas, &denegadas})
                for (auto i = mapa->cbegin(); i != mapa->cend(); ++i)
                    if (i.key().mid(25, 9).toLongLong() == n)
                        cStat = 241;
        }
        if (cStat == 102)
            inutilizados.insert(n);
        return envelope("NFeInutilizacao4", "<retInutNFe xmlns=\"" + ns() + "\" versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>" + QByteArray(VersaoAplicativo) + "</verAplic>" +
                                                tag("cStat", QByteArray::number(cStat)) + tag("xMotivo", motivo(cStat)) +
                                                "<cUF>35</cUF>" + tag("nNFIni", QByteArray::number(n)) + tag("nNFFin", QByteArray::number(n)) +
                                                (cStat == 102 ? tag("nProt", QByteArray::number(m_protocolo++)) : QByteArray()) +
                                                "</infInut></retInutNFe>");
    }
    recebidos << QStringLiteral("?");
    return falha();
}

} // namespace quelvo::simulador
