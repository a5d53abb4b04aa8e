// The NFC-e configuration: "confnf.xml", confignf and the settings of one document.
#include "fiscal/fiscal_config.h"

#include "app/context.h"
#include "common/text.h"
#include "customers/documents.h"
#include "fiscal/qrcode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quelvo::fiscal {

namespace {

const QString RaizConfNF = QStringLiteral("confnf");

// The fields of "confnf.xml" in the order they are written.
struct CampoConfNF {
    const char* nome;
    int ConfNF::*inteiro;
    bool ConfNF::*logico;
};
const CampoConfNF CamposConfNF[] = {
    {"AguardarConsultaRet", &ConfNF::AguardarConsultaRet, nullptr},
    {"AjustaAguardaConsultaRet", nullptr, &ConfNF::AjustaAguardaConsultaRet},
    {"IntervaloTentativas", &ConfNF::IntervaloTentativas, nullptr},
    {"Tentativas", &ConfNF::Tentativas, nullptr},
    {"TimeOut", &ConfNF::TimeOut, nullptr},
    {"SSLCryptLib", &ConfNF::SSLCryptLib, nullptr},
    {"SSLHttpLib", &ConfNF::SSLHttpLib, nullptr},
    {"SSLLib", &ConfNF::SSLLib, nullptr},
    {"SSLXmlSignLib", &ConfNF::SSLXmlSignLib, nullptr},
    {"NFCE_NFE_TLS_Protocolo", &ConfNF::NFCE_NFE_TLS_Protocolo, nullptr},
    {"retentativas", &ConfNF::retentativas, nullptr},
};

Status criaPasta(const QString& pasta) {
    if (QDir().mkpath(pasta)) return {};
    return fail(QStringLiteral("A pasta %1 não pôde ser criada.").arg(pasta));
}

} // namespace

QString arquivoconfnf(const QString& workDir) {
    return QDir(workDir).filePath(QStringLiteral("confnf.xml"));
}

Status gravaconfnf(const QString& workDir, const ConfNF& conf) {
    QSaveFile f(arquivoconfnf(workDir));
    if (!f.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("O arquivo %1 não pôde ser gravado.").arg(f.fileName()));
    QXmlStreamWriter w(&f);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(RaizConfNF);
    for (const CampoConfNF& c : CamposConfNF) {
        const QString valor = c.inteiro ? QString::number(conf.*c.inteiro)
                                        : (conf.*c.logico ? QStringLiteral("true") : QStringLiteral("false"));
        w.writeTextElement(QString::fromLatin1(c.nome), valor);
    }
    w.writeEndElement();
    w.writeEndDocument();
    if (!f.commit()) return fail(QStringLiteral("O arquivo %1 não pôde ser gravado.").arg(f.fileName()));
    return {};
}

Result<ConfNF> leconfnf(const QString& workDir) {
    const QString arquivo = arquivoconfnf(workDir);
    ConfNF conf;
    if (!QFileInfo::exists(arquivo)) {
        if (auto s = gravaconfnf(workDir, conf); !s) return fail(s.error());
        return conf;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("O arquivo %1 não pôde ser lido.").arg(arquivo));
    QXmlStreamReader r(&f);
    const auto invalido = [&arquivo](const QString& motivo) {
        return fail(QStringLiteral("O arquivo %1 não pôde ser lido: %2").arg(arquivo, motivo));
    };
    if (!r.readNextStartElement() || r.name() != RaizConfNF)
        return invalido(QStringLiteral("não é um arquivo de configuração da NFC-e."));
    while (r.readNextStartElement()) {
        const QString nome = r.name().toString();
        const QString texto = r.readElementText().trimmed();
        // Fields the program does not know are left alone; a known one must hold its kind of value.
        for (const CampoConfNF& c : CamposConfNF) {
            if (nome != QLatin1StringView(c.nome)) continue;
            if (c.inteiro) {
                bool ok = false;
                const int v = texto.toInt(&ok);
                if (!ok) return invalido(QStringLiteral("%1 deve ser um número inteiro.").arg(nome));
                conf.*c.inteiro = v;
            } else {
                if (texto.compare(u"true", Qt::CaseInsensitive) == 0 || texto == u"1")
                    conf.*c.logico = true;
                else if (texto.compare(u"false", Qt::CaseInsensitive) == 0 || texto == u"0")
                    conf.*c.logico = false;
                else
                    return invalido(QStringLiteral("%1 deve ser true ou false.").arg(nome));
            }
        }
    }
    if (r.hasError()) return invalido(r.errorString());
    return conf;
}

Result<ConfigNF> carregaconfignf(store::Database& banco) {
    auto linha = banco.firstRow(QStringLiteral("SELECT * FROM confignf"));
    if (!linha) return fail(linha.error());
    if (linha->isEmpty())
        return fail(QStringLiteral("A configuração da NFC-e (confignf) não foi cadastrada."));
    const store::Row& r = linha.value();
    const auto t = [&r](const char* campo) { return r.text(QString::fromLatin1(campo)).trimmed(); };
    const auto i = [&r](const char* campo) { return int(r.integer(QString::fromLatin1(campo))); };
    const auto b = [&r](const char* campo) { return r.boolean(QString::fromLatin1(campo)); };
    ConfigNF c;
    c.operacao = i("operacao");
    c.serie = t("serie");
    c.NFCE_id_token = t("NFCE_id_token");
    c.NFCE_token = t("NFCE_token");
    c.pastalogo = t("pastalogo");
    c.NFCE_Serie = i("NFCE_Serie");
    c.NFCE_Emitir_Contingencia = b("NFCE_Emitir_Contingencia");
    c.NFCE_Motivo_Cancelamento = t("NFCE_Motivo_Cancelamento");
    c.crt = i("crt");
    c.NFCE_sem_ST_Cfop = t("NFCE_sem_ST_Cfop");
    c.NFCE_sem_ST_Cst = t("NFCE_sem_ST_Cst");
    c.NFCE_ST_Cfop = t("NFCE_ST_Cfop");
    c.NFCE_ST_Cst = t("NFCE_ST_Cst");
    c.tributos_nacionais = r.decimal(QStringLiteral("tributos_nacionais"));
    c.NFCe_Servicos_forma = i("NFCe_Servicos_forma");
    c.NFCe_NCM_Servicos = t("NFCe_NCM_Servicos");
    c.NFCe_Despesas_forma = i("NFCe_Despesas_forma");
    c.NFCe_NCM_Despesas = t("NFCe_NCM_Despesas");
    c.NFCe_pag_igual_prod_os = b("NFCe_pag_igual_prod_os");
    c.aliqfixasreformatrib2026 = b("aliqfixasreformatrib2026");
    c.obs1 = t("obs1");
    c.obs2 = t("obs2");
    c.obs3 = t("obs3");
    c.obs4 = t("obs4");
    c.RespTec_CNPJ = t("RespTec_CNPJ");
    c.RespTec_Contato = t("RespTec_Contato");
    c.RespTec_Email = t("RespTec_Email");
    c.RespTec_Fone = t("RespTec_Fone");
    c.RespTec_idCSRT = t("RespTec_idCSRT");
    c.RespTec_CSRT = t("RespTec_CSRT");
    return c;
}

namespace {

// The communication settings, the emitter, the certificate and the folders; the CSC only for the NFC-e.
Result<ConfiguracaoNFCe> configura(TerminalContext& ctx, bool nfce) {
    ConfiguracaoNFCe c;
    auto conf = leconfnf(ctx.workDir());
    if (!conf) return fail(conf.error());
    c.comunicacao = conf.value();
    if (auto s = ctx.reabreSistema(); !s) return fail(s.error());
    if (auto s = ctx.reabrePath(); !s) return fail(s.error());
    auto cfg = carregaconfignf(ctx.banco());
    if (!cfg) return fail(cfg.error());
    c.confignf = cfg.value();
    c.sistema = ctx.sistema();
    const store::Row& path = ctx.path();

    const QString uf = c.sistema.text(QStringLiteral("uf")).trimmed();
    c.uf = unidadefederada(uf);
    if (!c.uf)
        return fail(QStringLiteral("A UF do emitente (%1) não é uma unidade federada conhecida.").arg(uf));
    const QString cnpj = bareDocument(c.sistema.text(QStringLiteral("cnpj")));
    if (!isValidCnpj(cnpj))
        return fail(QStringLiteral("O CNPJ do emitente (%1) é inválido.")
                        .arg(c.sistema.text(QStringLiteral("cnpj"))));

    c.ambiente = c.confignf.operacao != 0 ? Ambiente::Producao : Ambiente::Homologacao;
    c.serie = c.confignf.NFCE_Serie > 0 ? c.confignf.NFCE_Serie : 1;
    c.idCsc = idcsc(c.confignf.NFCE_id_token);
    c.csc = c.confignf.NFCE_token;
    if (nfce && (c.idCsc.isEmpty() || !somentedigitos(c.idCsc) || c.csc.isEmpty()))
        return fail(QStringLiteral(
            "O CSC da NFC-e não está configurado: informe o identificador e o código do CSC."));

    const QDir trabalho(ctx.workDir());
    c.pastaXml = trabalho.filePath(QStringLiteral("xml"));
    c.pastaLog = trabalho.filePath(QStringLiteral("qfx_log"));
    c.pastaTemp = trabalho.filePath(QStringLiteral("temp"));
    const QString schemas = path.text(QStringLiteral("NFe_Pasta_Schemas")).trimmed();
    c.pastaSchemas =
        schemas.isEmpty() ? trabalho.filePath(QStringLiteral("Schemas")) : trabalho.absoluteFilePath(schemas);
    for (const QString& p : {c.pastaXml, c.pastaLog, c.pastaTemp})
        if (auto s = criaPasta(p); !s) return fail(s.error());

    if (path.integer(QStringLiteral("tipo_certificado")) == 0)
        return fail(
            QStringLiteral("O certificado do repositório do sistema (número de série %1) não está disponível "
                           "neste terminal: configure o arquivo PFX do certificado A1.")
                .arg(c.confignf.serie));
    const QString pfx = path.text(QStringLiteral("Pasta_arquivo_PFX")).trimmed();
    auto certificado =
        CertificadoA1::carrega(pfx.isEmpty() ? QString() : trabalho.absoluteFilePath(pfx),
                               path.text(QStringLiteral("Senha_Certificado_PFX")), cnpj, ctx.clock().now());
    if (!certificado) return fail(certificado.error());
    c.certificado = certificado.value();
    return c;
}

} // namespace

Result<ConfiguracaoNFCe> configuranfce(TerminalContext& ctx) { return configura(ctx, true); }

Result<ConfiguracaoNFCe> configuranfe(TerminalContext& ctx) { return configura(ctx, false); }

} // namespace quelvo::fiscal
