// The tax authority simulator: HTTPS on loopback with the NFC-e services.
#include "fiscal/simulador/sefaz_simulator.h"

#include "fiscal/sefaz.h"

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

// Runs openssl and allows it 30 seconds. On a timeout or a non-zero exit, why gets openssl's
// standard error and false is returned.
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

// Builds "<nome>valor</nome>" with valor inserted exactly as given, so callers pass text that is
// already fit for XML.
QByteArray tag(const char* nome, const QByteArray& valor) {
    return "<" + QByteArray(nome) + ">" + valor + "</" + QByteArray(nome) + ">";
}

QByteArray motivo(int cStat) {
    return motivosefaz(cStat);
}

// The moment of an answer as the authorities write it (Brasília's offset).
QByteArray momento(const QDateTime& t) {
    // Shifts the moment to UTC−3 and writes the offset by hand; for example, 15:00 UTC is written
    // as 12:00:00-03:00.
    return t.toOffsetFromUtc(-3 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "-03:00";
}

// The raw bytes of the first element `nome` as received, from "<nome" to its end tag.
QByteArray bruto(const QByteArray& xml, const QByteArray& nome) {
    // A match counts only when the next character is a space or '>', so a longer tag name that
    // begins with nome is skipped.
    qsizetype a = -1;
    for (qsizetype i = xml.indexOf("<" + nome); i >= 0; i = xml.indexOf("<" + nome, i + 1)) {
        const char c = xml.size() > i + nome.size() + 1 ? xml.at(i + nome.size() + 1) : 0;
        if (c == ' ' || c == '>') {
            a = i;
            break;
        }
    }
    // The element ends at the first "</nome>" after its start, and the length adds nome plus the
    // three characters of "</" and ">". When nothing is found, the result is an empty array.
    const qsizetype b = a < 0 ? -1 : xml.indexOf("</" + nome + ">", a);
    return b < 0 ? QByteArray() : xml.mid(a, b + nome.size() + 3 - a);
}

} // namespace

bool geraCertificadosServidor(const QString& pasta, CertificadosServidor* out, QString* why, int dias) {
    const QDir d(pasta);
    // The three outputs get sefaz-* names inside pasta. The CA key, the request and the extension
    // file are left beside them for the caller to remove.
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
    // There are three steps, each needing the one before it: a self-signed CA, then a key and
    // request for the server, then that request signed by the CA with the extensions. The && chain
    // stops at the first failure, whose error stays in why.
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
    // These fields are set before any check, so a start that fails still leaves the schema
    // validator in place.
    m_esquemas = pastaEsquemas;
    m_csc = csc;
    m_certCliente = certClientePem;
    m_validador = std::make_unique<EsquemasSimulador>(pastaEsquemas);
    QFile c(certs.certPem), k(certs.chavePem), cli(certClientePem);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly) || !cli.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("certificates of the simulator missing");
        return false;
    }
    // The holder's CNPJ, as e-CNPJ certificates carry it after the name ("NAME:CNPJ").
    const auto clientes = QSslCertificate::fromPath(certClientePem);
    if (!clientes.isEmpty())
        m_cnpjCertificado = clientes.first().subjectInfo(QSslCertificate::CommonName).value(0).section(u':', -1);
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(c.readAll(), QSsl::Pem));
    conf.setPrivateKey(QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem));
    // The only CA is the client certificate itself, so with VerifyPeer the handshake completes
    // only for a client presenting that certificate.
    conf.setCaCertificates(QSslCertificate::fromData(cli.readAll(), QSsl::Pem));
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer); // no client certificate, no service
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    m_servidor.setSslConfiguration(conf);
    // Handshake errors and certificate verification errors both add to clientesSemCertificado.
    connect(&m_servidor, &QSslServer::errorOccurred, this, [this](QSslSocket*, QAbstractSocket::SocketError) {
        ++clientesSemCertificado;
    });
    connect(&m_servidor, &QSslServer::peerVerifyError, this, [this](QSslSocket*, const QSslError&) {
        ++clientesSemCertificado;
    });
    connect(&m_servidor, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* t = m_servidor.nextPendingConnection()) {
            auto* s = qobject_cast<QSslSocket*>(t);
            // atende handles each accepted socket every time data arrives. On disconnect, the
            // socket's buffer is dropped and the socket is deleted later, once its signals are
            // done.
            connect(s, &QSslSocket::readyRead, this, [this, s] { atende(s); });
            connect(s, &QSslSocket::disconnected, this, [this, s] {
                m_buffers.remove(s);
                s->deleteLater();
            });
        }
    });
    // The server listens only on the loopback interface.
    if (!m_servidor.listen(QHostAddress::LocalHost, porta)) {
        *why = m_servidor.errorString();
        return false;
    }
    return true;
}

void SimuladorSefaz::atende(QSslSocket* s) {
    // Bytes pile up per socket until a whole request has arrived: first the blank line that ends
    // the headers, then Content-Length bytes of body.
    QByteArray& b = m_buffers[s];
    b += s->readAll();
    const qsizetype fimCabecalho = b.indexOf("\r\n\r\n");
    if (fimCabecalho < 0)
        return;
    qsizetype tamanho = 0;
    // The header name is matched without regard to case, and mid(15) skips the 15 characters of
    // "content-length:". Without that header the body is taken as empty.
    for (const QByteArray& linha : b.left(fimCabecalho).split('\n'))
        if (linha.toLower().startsWith("content-length:"))
            tamanho = linha.mid(15).trimmed().toLongLong();
    if (b.size() < fimCabecalho + 4 + tamanho)
        return;
    const QByteArray corpo = b.mid(fimCabecalho + 4, tamanho);
    // The buffer is cleared once one request is read, so any bytes past the body are discarded.
    b.clear();
    Plano plano;
    const QByteArray resposta = processa(corpo, &plano);
    // When a log callback is set, each request gives one line: the kind last added to recebidos,
    // the key, the status (from infProt, retEvento or anywhere), the reason and the protocol
    // number, if there is one.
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
    // Trava sends nothing and keeps the connection open. Reinicia and PerdeResposta drop it.
    // processa does not stop early for PerdeResposta, so whatever it recorded stays recorded but
    // is never delivered.
    case Modo::Trava: return;
    case Modo::Reinicia:
    case Modo::PerdeResposta: s->abort(); return;
    default: break;
    }
    // Falha sends the SOAP fault with status 500, and every other mode gets 200.
    const QByteArray status = plano.modo == Modo::Falha ? "500 Internal Server Error" : "200 OK";
    const QByteArray http = "HTTP/1.1 " + status + "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                            QByteArray::number(resposta.size()) + "\r\nConnection: close\r\n\r\n" + resposta;
    // The QPointer guards a delayed send: if the client disconnects during a Lento delay, the
    // socket is deleted and envia does nothing.
    QPointer<QSslSocket> p(s);
    const auto envia = [p, http] {
        if (p) {
            p->write(http);
            // The answer says "Connection: close" and the socket is closed after writing, so each
            // connection carries one request.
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

Recusa SimuladorSefaz::confere(const QByteArray& nfe) {
    // The declaration is put in front so xmlsec1 reads the fragment as a whole document, while the
    // NFe's own bytes stay exactly as received.
    const QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nfe;
    // The signature, by the xmlsec command with the client's certificate trusted.
    QTemporaryFile f;
    if (!f.open())
        return {999, "temporary file"};
    f.write(doc);
    f.flush();
    QProcess x;
    // The signature must verify against the client's certificate, with the Id attribute of infNFe
    // in the NFe namespace as the reference target. A failed verification, a timeout or a missing
    // xmlsec1 all give 297.
    x.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), m_certCliente,
                                        QStringLiteral("--id-attr:Id"), QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"),
                                        f.fileName()});
    if (!x.waitForFinished(30000) || x.exitCode() != 0)
        return {297, motivo(297)};
    ContextoRegras c;
    c.csc = m_csc;
    c.cnpjCertificado = m_cnpjCertificado;
    // When relogio is set, it replaces the real clock for every moment the simulator judges or
    // writes.
    c.agora = relogio ? relogio() : QDateTime::currentDateTime();
    return conferenfce(nfe, c);
}

// The simulator's own answers are checked against their schemas. A fault is only recorded in
// problemas, and the answer goes out unchanged either way.
QByteArray SimuladorSefaz::conferida(const QByteArray& corpo, const char* raiz) {
    if (const QString e = m_validador->valida(corpo, QString::fromLatin1(raiz)); !e.isEmpty())
        problemas << QStringLiteral("resposta inválida (%1): %2").arg(QString::fromLatin1(raiz), e);
    return corpo;
}

// Returns 204 for a key already authorised and 205 for one already denied. Otherwise a stored key
// whose first 34 characters match (up to and including the number) but that differs in emission
// type, numeric code or check digit gives 539, and that key is put in outra. A number found in
// inutilizados also gives 539, whatever its emitter or series.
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
    // Each key gets one protocol number, and a repeated authorisation or denial reuses the stored
    // one, so retries and queries show the same nProt. The m_protocolo counter is shared with
    // receipts, events and number voiding. Any other status gets no nProt and leaves no record.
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
           "</chNFe>" + tag("dhRecbto", momento(relogio ? relogio() : QDateTime::currentDateTime())) + (nProt.isEmpty() ? QByteArray() : tag("nProt", nProt.toLatin1())) +
           tag("cStat", QByteArray::number(cStat)) + tag("xMotivo", xMotivo) + "</infProt></protNFe>";
}

QByteArray SimuladorSefaz::evento(const QByteArray& corpo, int planejado) {
    // The request is the raw envEvento element. The event type 110112 selects the substitution
    // schemas for both the request and the answer.
    const QByteArray pedido = bruto(corpo, "envEvento");
    const QString tpEvento = fiscal::textoxml(pedido, u"tpEvento");
    const bool substituicao = tpEvento == u"110112";
    const QString chave = fiscal::textoxml(pedido, u"chNFe");
    const QDateTime agora = relogio ? relogio() : QDateTime::currentDateTime();
    const auto lote = [&](int cLote, const QByteArray& ret) {
        return envelope("NFeRecepcaoEvento4",
                        conferida("<retEnvEvento xmlns=\"" + ns() + "\" versao=\"1.00\">" +
                                      tag("idLote", fiscal::textoxml(pedido, u"idLote").toLatin1()) + "<tpAmb>2</tpAmb><verAplic>" +
                                      QByteArray(VersaoAplicativo) + "</verAplic><cOrgao>35</cOrgao>" +
                                      tag("cStat", QByteArray::number(cLote)) + tag("xMotivo", cLote == 128 ? "Lote de Evento Processado" : motivo(cLote)) +
                                      ret + "</retEnvEvento>",
                                  substituicao ? "retEnvEventoCancSubst_v1.00.xsd" : "retEnvEventoCancNFe_v1.00.xsd"));
    };
    const QString esquema = substituicao ? QStringLiteral("envEventoCancSubst_v1.00.xsd") : QStringLiteral("envEventoCancNFe_v1.00.xsd");
    // A request that fails its schema gets batch status 215 and no retEvento.
    if (const QString e = m_validador->valida(pedido, esquema); !e.isEmpty()) {
        problemas << QStringLiteral("215 evento %1: %2").arg(tpEvento, e);
        return lote(215, {});
    }
    int cStat = planejado;
    QByteArray xMotivo;
    // A planned status is used as given and skips these checks. Otherwise a cancelled key gives
    // 573, an authorised one 135 and an unknown one 217.
    if (cStat == 0) {
        cStat = canceladas.contains(chave) ? 573 : autorizadas.contains(chave) ? 135 : 217;
        // The replacing note must be an offline note authorised for the same emitter.
        const QString ref = fiscal::textoxml(pedido, u"chNFeRef");
        // In the reference key, position 34 is the emission type and positions 6 to 19 are the
        // CNPJ. The text for 465 is written here because motivosefaz has none for it.
        if (cStat == 135 && substituicao && (!autorizadas.contains(ref) || ref.mid(34, 1) != u"9" || ref.mid(6, 14) != chave.mid(6, 14))) {
            cStat = 465;
            xMotivo = "Rejeição: NFC-e de substituição não autorizada";
        }
        if (cStat == 135 && substituicao)
            substituidas.insert(chave, ref);
    }
    if (xMotivo.isEmpty())
        xMotivo = motivo(cStat);
    // A cancellation that took effect, whether planned or not, marks the key as cancelled, and
    // consSitNFe then reports it as 101.
    if (cStat == 135 || cStat == 155)
        canceladas.insert(chave);
    const bool feito = cStat == 135 || cStat == 155;
    // The batch status is always 128, whatever the event's own result. Only an event that took
    // effect gets a protocol number.
    return lote(128, "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>" + QByteArray(VersaoAplicativo) +
                         "</verAplic><cOrgao>35</cOrgao>" + tag("cStat", QByteArray::number(cStat)) + tag("xMotivo", xMotivo) +
                         tag("chNFe", chave.toLatin1()) + tag("tpEvento", tpEvento.toLatin1()) +
                         "<nSeqEvento>1</nSeqEvento>" + tag("dhRegEvento", momento(agora)) +
                         (feito ? tag("nProt", QByteArray::number(m_protocolo++)) : QByteArray()) +
                         "</infEvento></retEvento>");
}

QByteArray SimuladorSefaz::processa(const QByteArray& corpo, Plano* plano) {
    // Takes the next plan queued for the service. With an empty queue the caller's default plan
    // stays, and its cStat of 0 means normal handling.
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
    // Production requests are refused: an enviNFe gets a 252 answer, and any other service gets a
    // SOAP fault further down. The plan for enviNFe is used up before this check.
    if (corpo.contains("<enviNFe")) {
        recebidos << QStringLiteral("enviNFe");
        proximo(ServicoSefaz::Autorizacao);
        if (producao) {
            problemas << QStringLiteral("252 ") + QString::fromUtf8(motivo(252));
            return retEnviNFe(252, {});
        }
        if (plano->modo == Modo::Falha)
            return falha();
        // This empty body is never sent, because atende drops or holds the connection in these
        // modes.
        if (plano->modo == Modo::Reinicia || plano->modo == Modo::Trava)
            return {};
        // The batch as a whole against its schema first: a batch that fails it is refused whole.
        const QByteArray lote = bruto(corpo, "enviNFe");
        // A 225 here refuses the whole batch before its NFe is read.
        if (const QString e = m_validador->valida(lote, QStringLiteral("enviNFe_v4.00.xsd")); !e.isEmpty()) {
            problemas << QStringLiteral("225 ") + e;
            return retEnviNFe(225, {});
        }
        const QByteArray nfe = bruto(lote, "NFe");
        const qsizetype id = nfe.indexOf("Id=\"NFe");
        // The key is the 44 characters after the 7 characters of Id="NFe, and it is empty when
        // there is no Id.
        const QString chave = id < 0 ? QString() : QString::fromLatin1(nfe.mid(id + 7, 44));
        const qint64 nNF = fiscal::textoxml(nfe, u"nNF").toLongLong();
        // 103: the batch is taken for later processing and its outcome given by the receipt's query.
        const bool assincrono = plano->cStat == 103;
        int cStat = assincrono ? 0 : plano->cStat;
        if (cStat == 108 || cStat == 109)
            return retEnviNFe(cStat, {});
        // confere runs for every note that gets this far, planned or not, and a refusal replaces
        // any planned status.
        if (const Recusa r = confere(nfe); r.cStat != 0) {
            problemas << QStringLiteral("%1 %2").arg(r.cStat).arg(QString::fromUtf8(r.xMotivo));
            cStat = r.cStat;
        }
        QByteArray xMotivo;
        if (cStat == 0) {
            QString outra;
            cStat = memoria(chave, nNF, &outra);
            // With nomeiaChave539 set, the reason also names the other key, as "[chNFe:…]".
            if (cStat == 539 && nomeiaChave539 && !outra.isEmpty())
                xMotivo = motivo(539) + " [chNFe:" + outra.toLatin1() + "]";
        }
        if (xMotivo.isEmpty())
            xMotivo = motivo(cStat);
        // The result is kept under a new receipt number, "351000" followed by the counter, and is
        // given later by consReciNFe. The note is recorded as authorised only when that query
        // calls protocolo.
        if (assincrono) {
            const QString nRec = QStringLiteral("351000%1").arg(m_protocolo++);
            m_recibos.insert(nRec, {chave, cStat, xMotivo});
            return retEnviNFe(103, "<infRec>" + tag("nRec", nRec.toLatin1()) + "<tMed>1</tMed></infRec>");
        }
        // The synchronous answer is batch status 104 with the protocol, and building it records
        // the authorisation or denial.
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
        // An unknown receipt is answered with 225.
        if (!m_recibos.contains(nRec))
            return retConsReciNFe(nRec, 225, {});
        // A planned 105 leaves the receipt in place, so a later query can still get the result.
        if (plano->cStat == 105) // still being processed
            return retConsReciNFe(nRec, 105, {});
        const Recibo r = m_recibos.value(nRec);
        // Receipts are never removed, so a repeated query gives the same result and the same
        // nProt. A planned status replaces both the stored status and its reason.
        const int cStat = plano->cStat ? plano->cStat : r.cStat;
        return retConsReciNFe(nRec, 104, protocolo(r.chave, cStat, plano->cStat ? motivo(cStat) : r.xMotivo));
    }
    if (corpo.contains("<consSitNFe")) {
        recebidos << QStringLiteral("consSitNFe");
        proximo(ServicoSefaz::ConsultaProtocolo);
        if (plano->modo == Modo::Falha)
            return falha();
        const QString chave = fiscal::textoxml(corpo, u"chNFe");
        // Cancellation wins over authorisation, and authorisation wins over denial; an unknown key
        // gives 217.
        const int cStat = plano->cStat ? plano->cStat
                                       : canceladas.contains(chave)  ? 101
                                       : autorizadas.contains(chave) ? 100
                                       : denegadas.contains(chave)   ? 110
                                                                     : 217;
        // The protocol is attached for any authorised or denied key, even one since cancelled or
        // one answered with a planned status.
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
        return evento(corpo, plano->cStat);
    }
    if (corpo.contains("<inutNFe")) {
        recebidos << QStringLiteral("inutNFe");
        proximo(ServicoSefaz::Inutilizacao);
        if (plano->modo == Modo::Falha)
            return falha();
        const QByteArray pedido = bruto(corpo, "inutNFe");
        // Only nNFIni is read, so a single number is voided, and nNFFin in the answer repeats it.
        const qint64 n = fiscal::textoxml(pedido, u"nNFIni").toLongLong();
        int cStat = plano->cStat;
        if (const QString e = m_validador->valida(pedido, QStringLiteral("inutNFe_v4.00.xsd")); !e.isEmpty()) {
            problemas << QStringLiteral("215 inutilização: ") + e;
            cStat = 215;
        }
        // A different justification is recorded as a problem but does not change the status.
        if (fiscal::textoxml(pedido, u"xJust") != u"FALHA NO GERENCIAMENTO DA SEQUENCIA")
            problemas << QStringLiteral("justificativa da inutilização");
        // Gives 256 when the number is already voided. Gives 241 when any authorised or denied key
        // carries this number at positions 25 to 33, whatever its emitter or series.
        if (cStat == 0) {
            cStat = inutilizados.contains(n) ? 256 : 102;
            for (const auto* mapa : {&autorizadas, &denegadas})
                for (auto i = mapa->cbegin(); i != mapa->cend(); ++i)
                    if (i.key().mid(25, 9).toLongLong() == n)
                        cStat = 241;
        }
        // Only a status of 102 stores the number and gets a protocol number.
        if (cStat == 102)
            inutilizados.insert(n);
        const QDateTime agora = relogio ? relogio() : QDateTime::currentDateTime();
        return envelope("NFeInutilizacao4",
                        conferida("<retInutNFe xmlns=\"" + ns() + "\" versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>" +
                                      QByteArray(VersaoAplicativo) + "</verAplic>" + tag("cStat", QByteArray::number(cStat)) +
                                      tag("xMotivo", motivo(cStat)) + "<cUF>35</cUF>" + tag("nNFIni", QByteArray::number(n)) +
                                      tag("nNFFin", QByteArray::number(n)) + tag("dhRecbto", momento(agora)) +
                                      (cStat == 102 ? tag("nProt", QByteArray::number(m_protocolo++)) : QByteArray()) +
                                      "</infInut></retInutNFe>",
                                  "retInutNFe_v4.00.xsd"));
    }
    // Any request that is not recognised is logged as "?" and answered with a fault.
    recebidos << QStringLiteral("?");
    return falha();
}

} // namespace quelvo::simulador
