// A shop that issues NFC-e in homologation (São Paulo): its store with the fiscal settings, products,
// classifications, payment methods and customers, a terminal context standing at a fixed moment, and
// helpers that record sales the way the recording leaves them.
#pragma once

#include "app/context.h"
#include "common/clock.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "test_certificates.h"
#include "testsupport.h"
#include "work_folder.h"
#include "tools/workdir.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace quelvo::test {

// The official schemas the terminal ships (data/schemas), laid out as a working folder's "Schemas".
inline QString pastaEsquemas() {
    return QStringLiteral(QUELVO_SCHEMAS_DIR);
}

// 10 March 2026, 14:30 in Brasília (UTC-3).
inline QDateTime momentoFiscal() {
    return QDateTime(QDate(2026, 3, 10), QTime(14, 30, 0), QTimeZone(-3 * 3600));
}

inline const QString CnpjLoja = QStringLiteral("41827365000171");
inline const QString CscTeste = QStringLiteral("CSC0TESTE0HOMOLOGACAO0123456789A");

// One row for a table, its columns given as constants of the test.
inline bool insere(store::Database& db, const char* tabela,
                   const QList<std::pair<const char*, QVariant>>& campos, QString* why = nullptr) {
    QStringList nomes;
    QStringList marcas;
    QVariantList valores;
    for (const auto& [nome, valor] : campos) {
        nomes << db.dialect().id(nome);
        marcas << QStringLiteral("?");
        valores << valor;
    }
    auto s = db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(QString::fromLatin1(tabela), nomes.join(u','), marcas.join(u',')),
                        valores);
    if (!s && why) *why = s.error();
    return s.ok();
}

inline QVariant dec(const char* valor) {
    return QString::fromLatin1(valor);
}

class LojaFiscal {
    // First made, last gone: the terminal's connections close before its database is dropped.
    PastaDeTrabalho m_pasta;

public:
    FixedClock clock{momentoFiscal()};
    ScriptedDialogs dialogs;
    std::unique_ptr<TerminalContext> ctx;

    // Prepares the store of `engine` ("sqlite" or "pg") with the certificate files `certs`.
    bool prepara(const QString& engine, const CertificadosDeTeste& certs, QString* why) {
        if (!m_pasta.prepara(engine, why))
            return false;
        auto tdm = store::Tdm::open(m_pasta.path(), connectionName(QStringLiteral("nfce")));
        if (!tdm) {
            *why = tdm.error();
            return false;
        }
        ctx = std::make_unique<TerminalContext>(
            std::move(tdm.value()), clock, dialogs,
            TerminalIdentity{QStringLiteral("caixa-01"), QStringLiteral("10.0.0.7")});
        if (auto s = ctx->dblocal().execute(
                QStringLiteral(
                    "UPDATE path SET tipo_certificado=1,Pasta_arquivo_PFX=?,Senha_Certificado_PFX=?,"
                    "NFe_Pasta_Schemas=?,pix_psp_atual=2"),
                {certs.pfxLegado, certs.senha, pastaEsquemas()});
            !s) {
            *why = s.error();
            return false;
        }
        return semeia(why);
    }

    // Whether the store could not be made because PostgreSQL is not there (the test is skipped then).
    bool semServidor() const { return m_pasta.semServidor(); }
    store::Database& banco() { return ctx->banco(); }
    QString dir() const { return m_pasta.path(); }

    // A recorded sale: its row, then its lines with the helpers below.
    bool venda(qint64 numero, qint64 cliente, const char* produtos, const char* total,
               const char* desconto = "0", const char* arredondamento = "0", const char* servicos = "0",
               const char* encargos = "0", const char* frete = "0", qint64 atendente = 5) {
        return insere(banco(), "cupom",
                      {{"numero", numero},
                       {"data", QDate(2026, 3, 10)},
                       {"hora", QStringLiteral("14:29:00")},
                       {"codigo", cliente},
                       {"produtos", dec(produtos)},
                       {"servicos", dec(servicos)},
                       {"desconto", dec(desconto)},
                       {"arredondamento", dec(arredondamento)},
                       {"taxa_desc_total", dec("0")},
                       {"encargos", dec(encargos)},
                       {"despesas", dec("0")},
                       {"total", dec(total)},
                       {"vl_frete", dec(frete)},
                       {"vendedor", 5},
                       {"atendente", atendente},
                       {"terminal", QStringLiteral("caixa-01")}});
    }
    bool item(qint64 numero, int posicao, qint64 produto, const char* qtde, const char* valor,
              const char* desconto = "0") {
        return insere(banco(), "cupom1",
                      {{"numero", numero},
                       {"item", numero * 100 + posicao},
                       {"codigo", produto},
                       {"qtde", dec(qtde)},
                       {"valor", dec(valor)},
                       {"custo", dec("1")},
                       {"desconto", dec(desconto)}});
    }
    // A settlement line; `extras` adds the electronic payment's fields.
    bool pagamento(qint64 numero, int posicao, const QString& forma, const char* valor,
                   const QList<std::pair<const char*, QVariant>>& extras = {}) {
        QList<std::pair<const char*, QVariant>> campos = {{"numero", numero},
                                                          {"dup", QStringLiteral("514%1%2")
                                                                      .arg(numero, 7, 10, QLatin1Char('0'))
                                                                      .arg(posicao, 2, 10, QLatin1Char('0'))},
                                                          {"venc", QDate(2026, 3, 10)},
                                                          {"valor", dec(valor)},
                                                          {"forma", forma},
                                                          {"pgto", true},
                                                          {"tpIntegra", 0}};
        for (const auto& e : extras) {
            bool trocado = false;
            for (auto& c : campos)
                if (qstrcmp(c.first, e.first) == 0) {
                    c.second = e.second;
                    trocado = true;
                }
            if (!trocado) campos << e;
        }
        return insere(banco(), "cupom2", campos);
    }
    bool servico(qint64 numero, qint64 codigo, const QString& descricao, const char* qtde,
                 const char* valor) {
        return insere(banco(), "cupom3",
                      {{"numero", numero},
                       {"codigo", codigo},
                       {"descricao", descricao},
                       {"qtde", dec(qtde)},
                       {"valor", dec(valor)},
                       {"desconto", dec("0")},
                       {"vlliquido", dec(valor)},
                       {"un", QStringLiteral("UN")}});
    }
    bool entrega(qint64 numero, qint64 cliente) {
        return insere(banco(), "cupom12",
                      {{"numero", numero},
                       {"data", QDate(2026, 3, 10)},
                       {"hora", QStringLiteral("14:29:00")},
                       {"status", 0},
                       {"cliente", cliente},
                       {"id", QStringLiteral("5200000001079")}}) &&
               insere(banco(), "cupom10",
                      {{"numero", numero},
                       {"enderecoentrega", QStringLiteral("RUA DOS IPÊS, 45")},
                       {"bairroentrega", QStringLiteral("CAMBUÍ")},
                       {"cidadeentrega", QStringLiteral("CAMPINAS")},
                       {"obsentrega", QStringLiteral("PORTÃO AZUL")}});
    }
    bool configura(const char* coluna, const QVariant& valor) {
        return banco()
            .execute(QStringLiteral("UPDATE confignf SET %1=?").arg(banco().dialect().id(coluna)), {valor})
            .ok();
    }

private:
    bool semeia(QString* why) {
        store::Database& db = banco();
        const bool ok =
            insere(db, "sistema",
                   {{"codigo", 1},
                    {"fantasia", QStringLiteral("MERCADO VILA AURORA")},
                    {"razao", QStringLiteral("VILA AURORA COMÉRCIO DE ALIMENTOS LTDA")},
                    {"cnpj", QStringLiteral("41.827.365/0001-71")},
                    {"ie", QStringLiteral("244.617.380.118")},
                    {"endereco", QStringLiteral("AVENIDA DAS PALMEIRAS IMPERIAIS")},
                    {"nro", QStringLiteral("1480")},
                    {"complemento", QStringLiteral("LOJA 2")},
                    {"bairro", QStringLiteral("JARDIM AURORA")},
                    {"cidade", QStringLiteral("CAMPINAS")},
                    {"uf", QStringLiteral("SP")},
                    {"cep", QStringLiteral("13045-210")},
                    {"telefone", QStringLiteral("(19) 3254-7781 / (19) 99812-4470")},
                    {"numero_nfce", 0},
                    {"codigo_cliente_responsavel_tecnico", 13}},
                   why) &&
            insere(db, "cidades",
                   {{"id", QStringLiteral("3509502")},
                    {"codigouf", QStringLiteral("35")},
                    {"uf", QStringLiteral("SP")},
                    {"codigo", 3509502},
                    {"cidade", QStringLiteral("CAMPINAS")}},
                   why) &&
            insere(db, "confignf",
                   {{"operacao", 0},
                    {"NFCE_id_token", QStringLiteral("000001")},
                    {"NFCE_token", CscTeste},
                    {"NFCE_Serie", 1},
                    {"crt", 0},
                    {"NFCE_sem_ST_Cfop", QStringLiteral("102")},
                    {"NFCE_sem_ST_Cst", QStringLiteral("102")},
                    {"NFCE_ST_Cfop", QStringLiteral("405")},
                    {"NFCE_ST_Cst", QStringLiteral("500")},
                    {"tributos_nacionais", dec("12.5")},
                    {"NFCe_Servicos_forma", 0},
                    {"NFCe_NCM_Servicos", QStringLiteral("00000000")},
                    {"NFCe_Despesas_forma", 1},
                    {"NFCe_pag_igual_prod_os", false},
                    {"aliqfixasreformatrib2026", false},
                    {"obs1", QStringLiteral("Obrigado pela preferência")}},
                   why) &&
            insere(db, "funcion", {{"codigo", 1}, {"nome", QStringLiteral("ANA LIMA")}}, why) &&
            insere(db, "funcion", {{"codigo", 5}, {"nome", QStringLiteral("CARLOS SOUZA")}}, why) &&
            insere(db, "cliente", {{"codigo", 1}, {"nome", QStringLiteral("CONSUMIDOR")}}, why) &&
            insere(db, "cliente",
                   {{"codigo", 2},
                    {"nome", QStringLiteral("MARIA DAS DORES SILVA")},
                    {"cnpj", QStringLiteral("529.982.247-25")},
                    {"endereco", QStringLiteral("RUA DOS IPÊS")},
                    {"numero", QStringLiteral("45")},
                    {"bairro", QStringLiteral("CAMBUÍ")},
                    {"cidade", QStringLiteral("Campinas")},
                    {"uf", QStringLiteral("SP")},
                    {"cep", QStringLiteral("13025-000")},
                    {"fone", QStringLiteral("(19) 98877-6655")},
                    {"email_nfe", QStringLiteral("maria@example.com")}},
                   why) &&
            insere(db, "cliente",
                   {{"codigo", 3},
                    {"nome", QStringLiteral("PADARIA BOM PÃO LTDA")},
                    {"cnpj", QStringLiteral("09.173.648/0001-34")}},
                   why) &&
            insere(db, "cliente",
                   {{"codigo", 13},
                    {"nome", QStringLiteral("AUTOMACAO COMERCIAL LTDA")},
                    {"cnpj", QStringLiteral("27.490.513/0001-84")}},
                   why) &&
            produto(1, "ARZ5", "ARROZ TIPO 1 5KG", "PC", "7891000100011", "10063021", {}, why) &&
            produto(2, "", "REFRIGERANTE COLA 2L", "UN", "7891000100028", "22021000",
                    {{"CEST", QStringLiteral("0300700")},
                     {"vBCSTRet", dec("6.50")},
                     {"vICMSSTRet", dec("1.17")},
                     {"pST", dec("18")}},
                    why) &&
            produto(3, "PAR-8", "PARAFUSO SEXTAVADO 8MM", "UN", "123", "7318.15.00", {{"origem", 2}}, why) &&
            produto(4, "", "QUEIJO MINAS FRESCAL", "KG", "", "04069090", {}, why) &&
            produto(5, "CRV12", "CERVEJA LATA 350ML CX 12", "CX", "7891000100035", "22030000",
                    {{"UN_Trib", QStringLiteral("LT")}, {"Qtde_Trib", dec("12")}}, why) &&
            insere(db, "cf",
                   {{"cf", QStringLiteral("10063021")},
                    {"descricao", QStringLiteral("ARROZ SEMIBRANQUEADO")},
                    {"IBPT_Trib_Fed", dec("4.2")},
                    {"IBPT_Trib_Est", dec("7")},
                    {"IBPT_Trib_Mun", dec("0")},
                    {"IBPT_Trib_Total", dec("11.2")},
                    {"IRS", dec("7")}},
                   why) &&
            insere(db, "cf",
                   {{"cf", QStringLiteral("22021000")},
                    {"descricao", QStringLiteral("REFRIGERANTES")},
                    {"IBPT_Trib_Total", dec("28.5")},
                    {"ICMS_CST_CSOSN", QStringLiteral("500")},
                    {"PIS_COFINS_CST", QStringLiteral("04")},
                    {"IRS", dec("18")}},
                   why) &&
            insere(db, "prod9",
                   {{"codigo", 1},
                    {"cstcbs", QStringLiteral("000")},
                    {"cclasstribcbs", QStringLiteral("000001")},
                    {"aliqibsuf", dec("0.1")},
                    {"aliqcbs", dec("0.9")}},
                   why) &&
            insere(db, "prod9",
                   {{"codigo", 5},
                    {"cstis", QStringLiteral("000")},
                    {"cclasstribis", QStringLiteral("000001")},
                    {"aliqis", dec("1.5")},
                    {"cstcbs", QStringLiteral("200")},
                    {"cclasstribcbs", QStringLiteral("200003")},
                    {"aliqibsuf", dec("0.1")},
                    {"aliqredibsuf", dec("60")},
                    {"aliqcbs", dec("0.9")},
                    {"aliqredcbs", dec("60")},
                    {"aliqdifcbs", dec("10")}},
                   why) &&
            forma("DINHEIRO", 0, 0, why) && forma("CARTAO CREDITO", 2, 2, why) &&
            forma("CARTAO DEBITO", 3, 2, why) && forma("PIX", 11, 9, why) &&
            forma("PIX MAQUININHA", 11, 0, why) && forma("VALE DA CASA", -1, 0, why);
        return ok;
    }

    bool produto(qint64 codigo, const char* ref, const char* descricao, const char* un, const char* barra,
                 const char* ncm, QList<std::pair<const char*, QVariant>> extras, QString* why) {
        extras << std::pair<const char*, QVariant>{"codigo", codigo}
               << std::pair<const char*, QVariant>{"ref", QString::fromUtf8(ref)}
               << std::pair<const char*, QVariant>{"descricao", QString::fromUtf8(descricao)}
               << std::pair<const char*, QVariant>{"un", QString::fromUtf8(un)}
               << std::pair<const char*, QVariant>{"barra", QString::fromUtf8(barra)}
               << std::pair<const char*, QVariant>{"ncm", QString::fromUtf8(ncm)}
               << std::pair<const char*, QVariant>{"venda", dec("1")};
        return insere(banco(), "produtos", extras, why);
    }
    bool forma(const char* descricao, int tipo, int evento, QString* why) {
        return insere(
            banco(), "formas",
            {{"descricao", QString::fromUtf8(descricao)}, {"forma_nfe_nfce", tipo}, {"evento", evento}}, why);
    }
};

} // namespace quelvo::test
