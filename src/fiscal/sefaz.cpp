// The SOAP messages of the NFC-e services, the reading of their answers, and the HTTPS carrier.
#include "fiscal/sefaz.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace quelvo::fiscal {

namespace {

const QByteArray nsNfe = QByteArrayLiteral("http://www.portalfiscal.inf.br/nfe");

const char* metodo(ServicoSefaz s) {
    switch (s) {
    case ServicoSefaz::Autorizacao: return "nfeAutorizacaoLote";
    case ServicoSefaz::RetAutorizacao: return "nfeRetAutorizacaoLote";
    case ServicoSefaz::ConsultaProtocolo: return "nfeConsultaNF";
    case ServicoSefaz::Inutilizacao: return "nfeInutilizacaoNF";
    case ServicoSefaz::RecepcaoEvento: return "nfeRecepcaoEvento";
    case ServicoSefaz::StatusServico: return "nfeStatusServicoNF";
    }
    return "";
}

// The key of the certificate as PEM, which every TLS backend of Qt reads.
QSslKey chavepem(const QByteArray& der) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    EVP_PKEY* k = d2i_AutoPrivateKey(nullptr, &p, long(der.size()));
    if (!k)
        return {};
    BIO* bio = BIO_new(BIO_s_mem());
    QSslKey chave;
    if (PEM_write_bio_PrivateKey_traditional(bio, k, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
        char* dados = nullptr;
        const long n = BIO_get_mem_data(bio, &dados);
        QByteArray pem(dados, int(n));
        chave = QSslKey(pem, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
        pem.fill('\0');
    }
    BIO_free(bio);
    EVP_PKEY_free(k);
    return chave;
}

class TransporteHttps : public TransporteSefaz {
public:
    TransporteHttps(std::shared_ptr<const CertificadoA1> c, OpcoesHttps o) : m_cert(std::move(c)), m_opcoes(std::move(o)) {}

    RespostaSefaz envia(const QUrl& endereco, ServicoSefaz servico, const QByteArray& envelope) override {
        RespostaSefaz r;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setProtocol(QSsl::TlsV1_2OrLater);
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!m_opcoes.autoridades.isEmpty())
            conf.setCaCertificates(m_opcoes.autoridades);
        if (m_cert) {
            conf.setLocalCertificate(QSslCertificate(m_cert->certificadoDer(), QSsl::Der));
            conf.setPrivateKey(chavepem(m_cert->chavePrivadaDer()));
        }
        // A plain HTTP/1.1 exchange on our own socket: the network access manager sends a request again
        // by itself when a connection drops, and a document must never go twice without a query first.
        QSslSocket s;
        s.setSslConfiguration(conf);
        const QByteArray caminho = endereco.path(QUrl::FullyEncoded).toLatin1();
        const QByteArray pedido =
            "POST " + (caminho.isEmpty() ? QByteArray("/") : caminho) + " HTTP/1.1\r\nHost: " + endereco.host().toLatin1() +
            "\r\nContent-Type: application/soap+xml; charset=utf-8; action=\"" + namespacesefaz(servico).toLatin1() + "/" +
            metodo(servico) + "\"\r\nContent-Length: " + QByteArray::number(envelope.size()) +
            "\r\nConnection: close\r\n\r\n" + envelope;
        QEventLoop laco;
        QTimer limite;
        limite.setSingleShot(true);
        bool esgotou = false;
        bool conectou = false;
        bool enviou = false;
        QByteArray recebido;
        QObject::connect(&limite, &QTimer::timeout, &laco, [&] {
            esgotou = true;
            laco.quit();
        });
        QObject::connect(&s, &QSslSocket::encrypted, &laco, [&] {
            conectou = true;
            s.write(pedido);
            enviou = true;
        });
        QObject::connect(&s, &QSslSocket::readyRead, &laco, [&] {
            recebido += s.readAll();
            const qsizetype fim = recebido.indexOf("\r\n\r\n");
            if (fim < 0)
                return;
            for (const QByteArray& linha : recebido.left(fim).split('\n'))
                if (linha.toLower().startsWith("content-length:") &&
                    recebido.size() >= fim + 4 + linha.mid(15).trimmed().toLongLong())
                    laco.quit();
        });
        QObject::connect(&s, &QSslSocket::disconnected, &laco, &QEventLoop::quit);
        QObject::connect(&s, &QSslSocket::errorOccurred, &laco, [&](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError || recebido.isEmpty())
                laco.quit();
        });
        limite.start(m_opcoes.timeoutMs);
        s.connectToHostEncrypted(endereco.host(), quint16(endereco.port(443)));
        laco.exec();
        limite.stop();
        recebido += s.readAll();
        const QString erro = s.errorString();
        s.abort();
        const qsizetype fim = recebido.indexOf("\r\n\r\n");
        if (fim < 0) {
            if (!enviou || !conectou) {
                r.falha = esgotou && conectou ? FalhaTransporte::SemResposta : FalhaTransporte::SemConexao;
                r.erro = esgotou ? QStringLiteral("Tempo esgotado na conexão com a SEFAZ") : erro;
            } else {
                r.falha = FalhaTransporte::SemResposta;
                r.erro = esgotou ? QStringLiteral("Tempo esgotado aguardando a resposta da SEFAZ")
                                 : QStringLiteral("Conexão encerrada sem resposta da SEFAZ: %1").arg(erro);
            }
            return r;
        }
        const QList<QByteArray> status = recebido.left(recebido.indexOf("\r\n")).split(' ');
        const int http = status.size() > 1 ? status.at(1).toInt() : 0;
        r.corpo = recebido.mid(fim + 4);
        if (http != 200 || r.corpo.contains(":Fault>") || r.corpo.contains("<Fault")) {
            r.falha = FalhaTransporte::FaltaSoap;
            QString texto = textoxml(r.corpo, u"Text");
            if (texto.isEmpty())
                texto = QString::fromLatin1(status.mid(2).join(' ')).trimmed();
            r.erro = QStringLiteral("A SEFAZ respondeu com erro (HTTP %1): %2").arg(http).arg(texto);
        }
        return r;
    }

    bool alcanca(const QUrl& endereco) override {
        QTcpSocket s;
        s.connectToHost(endereco.host(), quint16(endereco.port(443)));
        const bool ok = s.waitForConnected(m_opcoes.conexaoMs);
        s.abort();
        return ok;
    }

private:
    std::shared_ptr<const CertificadoA1> m_cert;
    OpcoesHttps m_opcoes;
};

} // namespace

std::unique_ptr<TransporteSefaz> transportehttps(std::shared_ptr<const CertificadoA1> certificado,
                                                 const OpcoesHttps& opcoes) {
    return std::make_unique<TransporteHttps>(std::move(certificado), opcoes);
}

QByteArray semdeclaracao(const QByteArray& xml) {
    QByteArray s = xml.trimmed();
    if (s.startsWith("<?xml")) {
        const qsizetype fim = s.indexOf("?>");
        s = s.mid(fim + 2);
        while (!s.isEmpty() && (s.front() == '\n' || s.front() == '\r' || s.front() == ' '))
            s.remove(0, 1);
    }
    return s;
}

QByteArray envelopesoap(ServicoSefaz servico, const QByteArray& dados) {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                             "<nfeDadosMsg xmlns=\"") +
           namespacesefaz(servico).toLatin1() + QByteArrayLiteral("\">") + semdeclaracao(dados) +
           QByteArrayLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
}

QString textoxml(const QByteArray& xml, QStringView nome, QStringView dentro) {
    QXmlStreamReader r(xml);
    int profundidadeDentro = dentro.isEmpty() ? 0 : -1;
    int profundidade = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++profundidade;
            if (profundidadeDentro < 0 && r.name() == dentro) {
                profundidadeDentro = profundidade;
                continue;
            }
            if (profundidadeDentro >= 0 && r.name() == nome)
                return r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (t == QXmlStreamReader::EndElement) {
            if (profundidadeDentro > 0 && profundidade == profundidadeDentro)
                return {};
            --profundidade;
        }
    }
    return {};
}

QByteArray elementoxml(const QByteArray& xml, QStringView nome) {
    // The element is taken as the bytes stand, so a protocol kept with the document is the one received.
    const QByteArray n = nome.toLatin1();
    qsizetype a = -1;
    qsizetype prefixo = 0;
    for (qsizetype i = xml.indexOf('<'); i >= 0; i = xml.indexOf('<', i + 1)) {
        qsizetype j = i + 1;
        qsizetype k = j;
        while (k < xml.size() && xml[k] != ' ' && xml[k] != '>' && xml[k] != '/' && xml[k] != '\n')
            ++k;
        const QByteArray tag = xml.mid(j, k - j);
        const qsizetype dois = tag.indexOf(':');
        if ((dois < 0 ? tag : tag.mid(dois + 1)) == n) {
            a = i;
            prefixo = dois < 0 ? 0 : dois + 1;
            break;
        }
    }
    if (a < 0)
        return {};
    const QByteArray fecho = "</" + xml.mid(a + 1, prefixo) + n + ">";
    const qsizetype b = xml.indexOf(fecho, a);
    if (b < 0)
        return {};
    return xml.mid(a, b + fecho.size() - a);
}

RetornoSefaz leretorno(const QByteArray& envelope) {
    RetornoSefaz r;
    for (const auto* raiz : {u"retEnviNFe", u"retConsReciNFe", u"retEnvEvento", u"retConsSitNFe", u"retInutNFe"}) {
        const QStringView v(raiz);
        const QString c = textoxml(envelope, u"cStat", v);
        if (c.isEmpty())
            continue;
        r.cStatLote = c.toInt();
        r.xMotivoLote = textoxml(envelope, u"xMotivo", v);
        r.nRec = textoxml(envelope, u"nRec", v);
        if (v == u"retConsSitNFe") {
            // The query's own status says what the document is (100, 101, 217...).
            r.cStat = r.cStatLote;
            r.xMotivo = r.xMotivoLote;
            r.chave = textoxml(envelope, u"chNFe", v);
            r.nProt = textoxml(envelope, u"nProt", u"infProt");
            // A cancelled document's query carries the event's protocol as well; the authorisation's
            // protocol is the one kept with it.
            r.protocolo = elementoxml(envelope, u"protNFe");
        } else if (v == u"retEnvEvento") {
            r.cStat = textoxml(envelope, u"cStat", u"retEvento").toInt();
            r.xMotivo = textoxml(envelope, u"xMotivo", u"retEvento");
            r.nProt = textoxml(envelope, u"nProt", u"retEvento");
            r.chave = textoxml(envelope, u"chNFe", u"retEvento");
            r.protocolo = elementoxml(envelope, u"retEvento");
        } else if (v == u"retInutNFe") {
            r.cStat = r.cStatLote;
            r.xMotivo = r.xMotivoLote;
            r.nProt = textoxml(envelope, u"nProt", v);
            r.protocolo = elementoxml(envelope, u"retInutNFe");
        } else {
            const QString p = textoxml(envelope, u"cStat", u"infProt");
            r.cStat = p.isEmpty() ? 0 : p.toInt();
            r.xMotivo = textoxml(envelope, u"xMotivo", u"infProt");
            r.nProt = textoxml(envelope, u"nProt", u"infProt");
            r.chave = textoxml(envelope, u"chNFe", u"infProt");
            r.protocolo = elementoxml(envelope, u"protNFe");
        }
        break;
    }
    return r;
}

QByteArray envinfe(qint64 idLote, const QByteArray& nfeAssinada) {
    return "<enviNFe xmlns=\"" + nsNfe + "\" versao=\"4.00\"><idLote>" + QByteArray::number(idLote) +
           "</idLote><indSinc>1</indSinc>" + semdeclaracao(nfeAssinada) + "</enviNFe>";
}

QByteArray consrecinfe(Ambiente ambiente, const QString& nRec) {
    return "<consReciNFe xmlns=\"" + nsNfe + "\" versao=\"4.00\"><tpAmb>" +
           QByteArray::number(static_cast<int>(ambiente)) + "</tpAmb><nRec>" + nRec.toLatin1() + "</nRec></consReciNFe>";
}

QByteArray conssitnfe(Ambiente ambiente, const QString& chave) {
    return "<consSitNFe xmlns=\"" + nsNfe + "\" versao=\"4.00\"><tpAmb>" +
           QByteArray::number(static_cast<int>(ambiente)) + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" +
           chave.toLatin1() + "</chNFe></consSitNFe>";
}

QByteArray nfeproc(const QByteArray& nfeAssinada, const QByteArray& protNFe) {
    QByteArray nfe = semdeclaracao(nfeAssinada);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" + nsNfe + "\" versao=\"4.00\">" + nfe +
           protNFe + "</nfeProc>";
}

} // namespace quelvo::fiscal
