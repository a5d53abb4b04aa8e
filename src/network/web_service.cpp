// Requests to the network web service.
#include "network/web_service.h"

#include "customers/documents.h"
#include "network/http.h"
#include "network/protocol.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QXmlStreamReader>

namespace quelvo::network {

namespace {

// Compares after trimming and upper-casing, so " sp" matches "SP"; anything outside the 27
// two-letter codes listed is refused.
bool ufValida(const QString& uf) {
    static const QStringList Ufs = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
        QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
        QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"),
        QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PE"),
        QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
        QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};
    return Ufs.contains(uf.trimmed().toUpper());
}

// Strings pass through as they are. Numbers are written with up to 17 significant digits, so 1234
// gives "1234" and a coordinate keeps its full precision. Booleans, null, arrays and objects give
// an empty string, which the lookups then treat as absent.
QString textoJson(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    return {};
}

// A JSON string literal, quotes and escapes included.
QString textoJsonLiteral(const QString& v) {
    // Lets Qt do the escaping: for a"b the compact array is ["a\"b"], and dropping the first and
    // last characters leaves "a\"b" with its quotes.
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

QString chaveparticipante(const QDateTime& agora, const QString& marcador) {
    // The format's zzz is the milliseconds and hh, mm and ss the time, so at 14:05:09.007 the
    // token starts with "007140509" before the marker; yyyyddMM puts the day before the month.
    const QString texto =
        agora.toString(QStringLiteral("zzzhhmmss")) + marcador + agora.toString(QStringLiteral("yyyyddMM"));
    // Base64 is plain ASCII, so reading it back as Latin-1 loses nothing.
    return QString::fromLatin1(texto.toUtf8().toBase64());
}

QString chavecep(const QString& chave) {
    return QString::fromLatin1(chave.toUtf8().toBase64());
}

bool consultaparticipante(const ServicoRede& s, const Clock& relogio, const QString& cnpj,
                          TCadastro_cliente& registro) {
    const QString pedido =
        requisicao({{QStringLiteral("chave"), chaveparticipante(relogio.now(), s.marcador)},
                    {QStringLiteral("tpreq"), QStringLiteral("PART")},
                    {QStringLiteral("cnpj"), cnpj}});
    ClienteHttp cliente;
    cliente.tempolimite = s.tempolimite;
    auto r = cliente.post(QStringLiteral("http://%1:%2").arg(s.host).arg(s.portaParticipante),
                          corpoFormulario(pedido));
    // A missing answer or a status other than 200 is turned into the failure answer, so a single
    // respostaOk check covers both cases.
    const QString xml = r && r->status == 200 ? QString::fromUtf8(r->corpo) : respostaFalha();
    // Nothing in `registro` has been written yet, so a refused answer leaves it untouched.
    if (!respostaOk(xml)) return false;
    auto v = [&](const char* tag) { return valortag(QString::fromLatin1(tag), xml); };
    bool numero = false;
    const qint64 codigo = v("codigo").trimmed().toLongLong(&numero);
    // A code that is absent or not a whole number is stored as 0.
    registro.codigo = numero ? codigo : 0;
    registro.cnpj = v("cnpj");
    registro.nome = v("xNome");
    registro.fantasia = v("xFant");
    registro.endereco = v("xLgr");
    registro.numero = v("nro");
    registro.complemento = v("xCpl");
    registro.bairro = v("xBairro");
    registro.cidade = v("xMun");
    registro.uf = v("UF");
    registro.cep = v("CEP");
    registro.fone = v("fone");
    registro.ie = v("IE");
    // The state registration as the state writes it, kept to its digits; one that does not check is
    // left as it came.
    if (const auto ie = checkStateRegistration(registro.ie, registro.uf); ie && *ie != u"ISENTO")
        registro.ie = bareDocument(*ie);
    return true;
}

TEndereco consultacepservico(const ServicoRede& s, const QString& cep, const QString& uf) {
    TEndereco e;
    // A blank CEP makes no request and returns the address with `definido` false.
    if (cep.trimmed().isEmpty()) return e;
    // An unknown UF still sends the "uf" member, with an empty string as its value.
    const QString parteUf = ufValida(uf) ? QStringLiteral("<uf>") + uf + QStringLiteral("</uf>") : QString();
    // Members in this order, no blanks: the service reads the text as sent.
    const QString json =
        QStringLiteral("{\"cep\":%1,\"uf\":%2,\"chave\":%3}")
            .arg(textoJsonLiteral(cep), textoJsonLiteral(parteUf), textoJsonLiteral(chavecep(s.chaveCep)));
    ClienteHttp cliente;
    cliente.tempolimite = s.tempolimiteCep;
    // The whole JSON text is percent-encoded and becomes the entire query string.
    auto r = cliente.get(QStringLiteral("http://%1:%2/cep?%3")
                             .arg(s.host)
                             .arg(s.portaCep)
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(json))));
    QJsonObject resposta;
    // A body that is not a JSON object yields an empty object. Its status is then missing, and the
    // address comes back undefined.
    if (r && r->status == 200)
        resposta = QJsonDocument::fromJson(r->corpo).object();
    else
        resposta = QJsonObject{{QStringLiteral("status"), QStringLiteral("FALHA")},
                               {QStringLiteral("motivo"), QStringLiteral("Servidor inativo !")}};
    // A status that is not the string "OK", including a missing one, returns the address
    // undefined. `numero` is never filled from this answer.
    if (textoJson(resposta.value(QStringLiteral("status"))) != u"OK") return e;
    e.definido = true;
    e.logradouro = textoJson(resposta.value(QStringLiteral("xLgr")));
    e.complemento = textoJson(resposta.value(QStringLiteral("xCpl")));
    e.bairro = textoJson(resposta.value(QStringLiteral("xBairro")));
    e.cidade = textoJson(resposta.value(QStringLiteral("xMun")));
    e.uf = textoJson(resposta.value(QStringLiteral("UF")));
    e.cep = textoJson(resposta.value(QStringLiteral("CEP")));
    e.longitude = textoJson(resposta.value(QStringLiteral("longitude")));
    e.latitude = textoJson(resposta.value(QStringLiteral("latitude")));
    return e;
}

QString hostdoservico(const QString& urllista, const QString& reserva) {
    // With no list URL, no request is made.
    if (urllista.trimmed().isEmpty()) return reserva.trimmed();
    ClienteHttp cliente;
    cliente.tempolimite = TempoLimitePadrao;
    auto r = cliente.get(urllista.trimmed());
    if (!r || r->status != 200) return reserva.trimmed();
    QXmlStreamReader xml(r->corpo);
    // Only the first `host` element counts, wherever it sits in the document.
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"host") {
            const QString host = xml.readElementText().trimmed();
            // An empty host, or XML broken inside the element, falls back to `reserva`.
            return host.isEmpty() || xml.hasError() ? reserva.trimmed() : host;
        }
    }
    return reserva.trimmed();
}

Result<bool> enviaarquivoservico(const QString& base, const QString& remoto, const QString& arquivo) {
    // Missing arguments or a path that is not a regular file give false rather than an error, so
    // the caller sees "not sent" without a message.
    if (base.isEmpty() || remoto.isEmpty() || arquivo.isEmpty() || !QFileInfo(arquivo).isFile()) return false;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Não foi possível ler o arquivo %1").arg(arquivo));
    const QByteArray dados = f.readAll();
    // The file travels Base64-encoded under "dados" and its remote name under "chave", with the
    // whole file held in memory.
    const QByteArray corpo =
        QJsonDocument(QJsonObject{{QStringLiteral("chave"), remoto},
                                  {QStringLiteral("dados"), QString::fromLatin1(dados.toBase64())}})
            .toJson(QJsonDocument::Compact);
    ClienteHttp cliente;
    cliente.tipoConteudo = "application/octet-stream";
    auto r = cliente.post(base + QStringLiteral("/upload"), corpo);
    // Only a failure to send is an error; any HTTP status other than 200 is false.
    if (!r) return fail(r.error());
    return r->status == 200;
}

} // namespace quelvo::network
