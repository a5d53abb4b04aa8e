#include "products/promotion.h"

#include "products/sale_list.h"


namespace quelvo::products {

PeriodoPromocao periodoinicial(const QDate& hoje) {
    return {hoje.addDays(1), QTime(0, 0), hoje.addDays(1), QTime(23, 59)};
}

QDate corrigedata(const QString& texto, const QDate& hoje) {
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d : hoje;
}

QTime corrigehora(const QString& texto, const QTime& padrao) {
    const QTime t = QTime::fromString(texto.trimmed() + QStringLiteral(":00"), QStringLiteral("hh:mm:ss"));
    return t.isValid() ? t : padrao;
}

bool criapromocoes(TerminalContext& ctx, const PeriodoPromocao& periodo, const operations::RunOptions& opcoes) {
    if (!periodo.dti.isValid() || !periodo.dtf.isValid() ||
        QDateTime(periodo.dtf, periodo.hf) < QDateTime(periodo.dti, periodo.hi)) {
        ctx.dialogs().recusa(QStringLiteral("O fim da promoção é anterior ao início !"));
        return false;
    }
    if (!ctx.dialogs().avisa(QStringLiteral("Os produtos selecionados serão enviados para promoção ?!"), Pergunta,
                             QStringLiteral("* * *")))
        return false;
    auto linhas = linhasDeProduto(ctx.dblocal());
    if (!linhas) {
        ctx.dialogs().recusa(linhas.error());
        return false;
    }

    operations::OperationJournal op(
        ctx, identidadeDaLista(operations::OperationKind::Promotion, QStringLiteral("ofertas_"), QStringLiteral("Promoção em massa")),
        opcoes);
    for (const store::Row& l : linhas.value()) {
        const store::Statement s{
            QStringLiteral("INSERT INTO ofertas (codigo,ref,venda,dti,hi,dtf,hf,ativo) VALUES (?,?,?,?,?,?,?,?)"),
            {l.integer(QStringLiteral("codigo")), l.text(QStringLiteral("ref")),
             QVariant::fromValue(l.decimal(QStringLiteral("valor"))), periodo.dti, periodo.hi, periodo.dtf,
             periodo.hf, true}};
        if (auto a = op.add(s); !a) {
            ctx.dialogs().recusa(a.error());
            return false;
        }
    }
    return executaEConsome(ctx, op);
}

} // namespace quelvo::products
