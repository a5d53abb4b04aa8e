// Tax data of an item (dadosncm): the emitter's defaults, the product, and the classification by NCM.
#include "fiscal/nfce_assembly_p.h"

#include "common/text.h"

namespace quelvo::fiscal {

namespace {

TDados_NCM padrao(const ConfigNF& cfg) {
    TDados_NCM t;
    t.NCM = QStringLiteral("00000000");
    t.CFOP = cfg.NFCE_sem_ST_Cfop;
    t.ICMS_CST_CSOSN = cfg.NFCE_sem_ST_Cst;
    t.IBPT_Total_tributos = cfg.tributos_nacionais;
    t.IBPT_ibpt_aliq_est = cfg.tributos_nacionais;
    t.CST_PIS_COFINS = QStringLiteral("07");
    return t;
}

// An NCM has eight digits; the punctuation some registers keep ("8482.10.90") does not count. Anything
// else goes out as "00000000".
QString ncm8(const QString& ncm) {
    const QString d = extraidigitos(ncm);
    return d.size() == 8 ? d : QStringLiteral("00000000");
}

Status classificacao(store::Database& banco, TDados_NCM& t) {
    auto linha = banco.firstRow(QStringLiteral("SELECT * FROM cf WHERE cf=?"), {t.NCM});
    if (!linha) return fail(linha.error());
    if (linha->isEmpty()) return {};
    const store::Row& r = linha.value();
    const auto sobrepoe = [&r](QString& campo, const char* coluna) {
        const QString v = r.text(QString::fromLatin1(coluna)).trimmed();
        if (!v.isEmpty()) campo = v;
    };
    sobrepoe(t.CFOP, "CFOP");
    sobrepoe(t.ICMS_CST_CSOSN, "ICMS_CST_CSOSN");
    sobrepoe(t.CST_PIS_COFINS, "PIS_COFINS_CST");
    t.descricao = r.text(QStringLiteral("descricao")).trimmed();
    t.IBPT_Total_tributos = r.decimal(QStringLiteral("IBPT_Trib_Total"));
    t.IBPT_ibpt_aliq_fed = r.decimal(QStringLiteral("IBPT_Trib_Fed"));
    t.IBPT_ibpt_aliq_est = r.decimal(QStringLiteral("IBPT_Trib_Est"));
    t.IBPT_ibpt_aliq_mun = r.decimal(QStringLiteral("IBPT_Trib_Mun"));
    // The rate and reduction of the column pair IRS/RRS, whatever the emitter's state: the back office
    // keeps the rate that applies to the shop there.
    t.aliquota_ICMS = r.decimal(QStringLiteral("IRS"));
    t.reducao_ICMS = r.decimal(QStringLiteral("RRS"));
    t.aliquota_COFINS = r.decimal(QStringLiteral("COFINS_Aliq"));
    t.aliquota_PIS = r.decimal(QStringLiteral("PIS_Aliq"));
    return {};
}

} // namespace

Result<TDados_NCM> dadosproduto(store::Database& banco, const ConfigNF& cfg, const store::Row& p) {
    TDados_NCM t = padrao(cfg);
    t.NCM = ncm8(p.text(QStringLiteral("ncm")));
    t.Qtde_trib = p.decimal(QStringLiteral("Qtde_Trib"));
    t.UN_Trib = p.text(QStringLiteral("UN_Trib")).trimmed();
    const QString cest = p.text(QStringLiteral("CEST")).trimmed();
    if (!cest.isEmpty()) {
        t.CEST = cest;
        t.CFOP = cfg.NFCE_ST_Cfop;
        t.ICMS_CST_CSOSN = cfg.NFCE_ST_Cst;
    }
    if (auto s = classificacao(banco, t); !s) return fail(s.error());
    // The product's own values win last.
    if (const Decimal pis = p.decimal(QStringLiteral("pis")); pis > Decimal()) t.aliquota_PIS = pis;
    if (const Decimal cofins = p.decimal(QStringLiteral("cofins")); cofins > Decimal())
        t.aliquota_COFINS = cofins;
    for (const auto& [campo, coluna] :
         {std::pair{&t.CST_PIS_COFINS, "cstpis_cofins"}, std::pair{&t.ICMS_CST_CSOSN, "CST_CSOSN_ICMS"},
          std::pair{&t.CFOP, "CFOP"}}) {
        const QString v = p.text(QString::fromLatin1(coluna)).trimmed();
        if (!v.isEmpty()) *campo = v;
    }
    return t;
}

Result<TDados_NCM> dadosclassificacao(store::Database& banco, const ConfigNF& cfg, const QString& ncm) {
    TDados_NCM t = padrao(cfg);
    t.NCM = ncm8(ncm);
    if (auto s = classificacao(banco, t); !s) return fail(s.error());
    return t;
}

Result<TDados_NCM> dadosncm(store::Database& banco, const ConfigNF& cfg, const QString& codigo) {
    bool numero = false;
    const qint64 c = codigo.trimmed().toLongLong(&numero);
    if (numero) {
        auto produto = banco.firstRow(QStringLiteral("SELECT * FROM produtos WHERE codigo=?"), {c});
        if (!produto) return fail(produto.error());
        if (!produto->isEmpty()) return dadosproduto(banco, cfg, produto.value());
    }
    return dadosclassificacao(banco, cfg, codigo.trimmed());
}

} // namespace quelvo::fiscal
