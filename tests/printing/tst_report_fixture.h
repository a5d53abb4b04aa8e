// A terminal on a store of either engine with a shop, its people and products, and recorded sales to print:
// 123 with everything a report shows, 124 with discount, services, expenses and charges and nothing else.
#pragma once

#include "app/context.h"
#include "common/clock.h"
#include "common/text.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "work_folder.h"
#include "tools/workdir.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace quelvo::test {

inline Decimal dec(const char* texto) {
    return *Decimal::parse(QString::fromLatin1(texto));
}

// "514" + the sale in 7 digits + the line in 2 + the check digit.
inline QString dupDaLinha(qint64 venda, int linha) {
    const QString doze = QStringLiteral("514") + zeros(venda, 7) + zeros(linha, 2);
    return doze + QString::number(*digitoean(doze));
}

class ReportStore {
public:
    FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(18, 0))};
    ScriptedDialogs dialogs;
    std::unique_ptr<TerminalContext> ctx;

    // False (with `why`) when the engine is not available.
    bool open(const QString& engine, QString* why) {
        if (!m_pasta.prepara(engine, why))
            return false;
        auto tdm = store::Tdm::open(m_pasta.path(), connectionName(QStringLiteral("reports")));
        if (!tdm) {
            *why = tdm.error();
            return false;
        }
        ctx = std::make_unique<TerminalContext>(
            std::move(tdm.value()), clock, dialogs,
            TerminalIdentity{QStringLiteral("caixa-01"), QStringLiteral("10.0.0.7")});
        if (!seed()) {
            *why = m_erro;
            return false;
        }
        return ctx->reabrePath().ok() && ctx->reabreSistema().ok();
    }

    QString dir() const { return m_pasta.path(); }

    bool exec(const QString& sql, const QVariantList& valores = {}) {
        auto s = ctx->banco().execute(sql, valores);
        if (!s && m_erro.isEmpty()) m_erro = s.error() + QStringLiteral(" in ") + sql;
        return s.ok();
    }

    bool preview(bool ligado) {
        return ctx->dblocal().execute(QStringLiteral("UPDATE path SET preview=?"), {ligado}).ok();
    }

    // A product line of `venda` at position `linha`.
    bool item(qint64 venda, int linha, qint64 codigo, const char* qtde, const char* valor,
              const char* desconto) {
        return exec(QStringLiteral("INSERT INTO cupom1 (numero,item,codigo,qtde,valor,custo,desconto) "
                                   "VALUES (?,?,?,?,?,?,?)"),
                    {venda, venda * 100 + linha, codigo, dec(qtde).toVariant(), dec(valor).toVariant(),
                     dec("1").toVariant(), dec(desconto).toVariant()});
    }

    bool pagamento(qint64 venda, int linha, const QString& forma, int evento, const char* valor,
                   const QDate& venc = QDate(2024, 3, 15), const QString& vale = {}) {
        return exec(
            QStringLiteral("INSERT INTO cupom2 (numero,dup,venc,valor,forma,pgto,evento,numero_do_vale) "
                           "VALUES (?,?,?,?,?,?,?,?)"),
            {venda, dupDaLinha(venda, linha), venc, dec(valor).toVariant(), forma, evento != 1, evento,
             vale.isEmpty() ? QVariant() : QVariant(vale)});
    }

    bool venda(qint64 numero, qint64 cliente, const char* produtos, const char* servicos,
               const char* desconto, const char* arredondamento, const char* encargos, const char* despesas,
               const char* total) {
        return exec(
            QStringLiteral(
                "INSERT INTO cupom (numero,data,hora,codigo,produtos,servicos,desconto,arredondamento,"
                "taxa_desc_total,encargos,despesas,total,movimento,vendedor,atendente,terminal,"
                "vl_frete) VALUES (?,?,?,?,?,?,?,?,0,?,?,?,?,4,3,'caixa-01',0)"),
            {numero, QDate(2024, 3, 15), QTime(10, 20, 30), cliente, dec(produtos).toVariant(),
             dec(servicos).toVariant(), dec(desconto).toVariant(), dec(arredondamento).toVariant(),
             dec(encargos).toVariant(), dec(despesas).toVariant(), dec(total).toVariant(), numero + 9000});
    }

private:
    bool seed() {
        const QString produto =
            QStringLiteral("INSERT INTO produtos (codigo,ref,descricao,un,marca,venda) VALUES (?,?,?,?,?,?)");
        const QString componente = QStringLiteral(
            "INSERT INTO prod1 (produto,codigo,ref,descricao,un,marca,qtde) VALUES (?,?,?,?,?,?,?)");
        const QString pessoa = QStringLiteral("INSERT INTO funcion (codigo,nome) VALUES (?,?)");
        const bool cadastros =
            exec(QStringLiteral(
                "INSERT INTO sistema (codigo,fantasia,razao,endereco,nro,complemento,bairro,cidade,uf,"
                "telefone,email) VALUES (1,'MERCADO VILA AURORA','VILA AURORA COMERCIO LTDA',"
                "'AVENIDA DAS PALMEIRAS','1480','LOJA 2','JARDIM AURORA','CAMPINAS','SP',"
                "'(19) 3254-7781','contato@vilaaurora.com.br')")) &&
            exec(QStringLiteral("INSERT INTO cliente (codigo,nome) VALUES (1,'CONSUMIDOR')")) &&
            exec(QStringLiteral(
                "INSERT INTO cliente (codigo,nome,endereco,numero,complemento,bairro,cidade,uf,fone,"
                "email,cnpj,ie) VALUES (2,'ANA MARIA SILVA','RUA DOS IPES','77','CASA 3','CAMBUI',"
                "'CAMPINAS','SP','(19) 99876-5432','ana@exemplo.com.br','123.456.789-09',"
                "'12.345.678-9')")) &&
            exec(pessoa, {3, QStringLiteral("JULIANA PEREIRA")}) &&
            exec(pessoa, {4, QStringLiteral("RAFAEL LIMA")}) &&
            exec(produto, {10, QStringLiteral("ARZ-5"), QStringLiteral("ARROZ BRANCO TIPO 1 5KG"),
                           QStringLiteral("PC"), QStringLiteral("GRAO BOM"), dec("25.9").toVariant()}) &&
            exec(produto, {11, QStringLiteral("FEJ-1"), QStringLiteral("FEIJAO CARIOCA 1KG"),
                           QStringLiteral("PC"), QStringLiteral("GRAO BOM"), dec("8.5").toVariant()}) &&
            exec(produto, {20, QStringLiteral("KIT01"), QStringLiteral("CESTA BASICA"), QStringLiteral("UN"),
                           QStringLiteral("VILA AURORA"), dec("100").toVariant()}) &&
            exec(componente, {20, 10, QStringLiteral("ARZ-5"), QStringLiteral("ARROZ BRANCO TIPO 1 5KG"),
                              QStringLiteral("PC"), QStringLiteral("GRAO BOM"), dec("2").toVariant()}) &&
            exec(componente, {20, 11, QStringLiteral("FEJ-1"), QStringLiteral("FEIJAO CARIOCA 1KG"),
                              QStringLiteral("PC"), QStringLiteral("GRAO BOM"), dec("4").toVariant()});
        if (!cadastros) return false;

        // 123: three lines (the second with a discount and an alternative description, the third a kit),
        // six settlement lines, an identifier, a delivery address with two goods to deliver, a return and
        // a change voucher.
        const bool venda123 =
            venda(123, 2, "177.3", "0", "2.55", "0.75", "0", "0", "174") &&
            item(123, 1, 10, "2", "25.9", "0") && item(123, 2, 11, "3", "8.5", "10") &&
            item(123, 3, 20, "1", "100", "0") &&
            exec(QStringLiteral("INSERT INTO cupom13 (numero,item,codigo,serie,descricao_alternativa) "
                                "VALUES (123,12302,11,'','FEIJAO ESPECIAL DA CASA')")) &&
            exec(QStringLiteral("INSERT INTO cupom13 (numero,item,codigo,serie,descricao_alternativa) "
                                "VALUES (123,12301,10,'SN-991','')")) &&
            pagamento(123, 1, QStringLiteral("DINHEIRO"), 0, "50") &&
            pagamento(123, 2, QStringLiteral("CREDIARIO"), 1, "30", QDate(2024, 4, 15)) &&
            pagamento(123, 3, QStringLiteral("TEF CREDITO"), 2, "20") &&
            pagamento(123, 4, QStringLiteral("VALE COMPRAS"), 5, "10", QDate(2024, 3, 15),
                      QStringLiteral("5340000000017")) &&
            pagamento(123, 5, QStringLiteral("CONVENIO"), 7, "14") &&
            pagamento(123, 6, QStringLiteral("PAYER"), 8, "50") &&
            exec(QStringLiteral(
                "INSERT INTO cupom9 (numero,id1,id2,id3,id4,descricao_id1,descricao_id2,descricao_id3,"
                "descricao_id4) VALUES (123,'ABC1D23','','','','Placa','Km','Obra','Pedido')")) &&
            exec(QStringLiteral(
                "INSERT INTO cupom10 (numero,enderecoentrega,bairroentrega,cidadeentrega,obsentrega) "
                "VALUES (123,'RUA DAS FLORES 12','CENTRO','VALINHOS','PORTAO AZUL')")) &&
            exec(QStringLiteral("INSERT INTO cupom11 (numero,item,codigo,ref,descricao,un,marca,qtde,status,"
                                "data_para_entregar,hora_para_entrega) VALUES (123,123001,10,'ARZ-5',"
                                "'ARROZ BRANCO TIPO 1 5KG','PC','GRAO BOM',2,'A',?,?)"),
                 {QDate(2024, 3, 16), QTime(9, 30)}) &&
            exec(QStringLiteral("INSERT INTO cupom11 (numero,item,codigo,ref,descricao,un,marca,qtde,status) "
                                "VALUES (123,123003,20,'KIT01','CESTA BASICA','UN','VILA AURORA',1,'A')")) &&
            exec(QStringLiteral("INSERT INTO cupom14 (numero,item,qtde_devolvida) VALUES (123,12301,1)")) &&
            exec(
                QStringLiteral("INSERT INTO cupom6 (numero,documento,valor) VALUES (123,'5340000000024',5)"));

        // 124: discount, services, expenses and charges all present.
        const bool venda124 =
            venda(124, 1, "25.9", "20", "5", "0", "2", "3", "45.9") && item(124, 1, 10, "1", "25.9", "0") &&
            exec(QStringLiteral(
                "INSERT INTO cupom3 (numero,codigo,descricao,valor,desconto,vlliquido,un,qtde) "
                "VALUES (124,7,'MONTAGEM',20,0,20,'UN',1)")) &&
            pagamento(124, 1, QStringLiteral("DINHEIRO"), 0, "45.9");
        return venda123 && venda124;
    }

    PastaDeTrabalho m_pasta;
    QString m_erro;
};

inline void engines() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
}

} // namespace quelvo::test
