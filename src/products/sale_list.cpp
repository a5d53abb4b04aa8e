#include "products/sale_list.h"

#include "terminal/current_sale.h"

namespace quelvo::products {

bool vendaSemOS(TerminalContext& ctx) {
    auto os = terminal::osdavenda(ctx.dblocal());
    if (!os) {
        ctx.dialogs().recusa(os.error());
        return false;
    }
    if (os.value() > 0) {
        ctx.dialogs().recusa(QStringLiteral("Operação não permitida. Dados procedentes de OS !"));
        return false;
    }
    return true;
}

Result<QList<store::Row>> linhasDeProduto(store::Database& dblocal) {
    return dblocal.rows(QStringLiteral("SELECT * FROM venda WHERE tipo=? AND codigo IS NOT NULL AND codigo<>0 "
                                       "ORDER BY rowid"),
                        {int(terminal::LinhaVenda)});
}

QList<store::Statement> limpezaDaVenda() {
    return {{QStringLiteral("DELETE FROM venda"), {}},
            {QStringLiteral("DELETE FROM venda1"), {}},
            {QStringLiteral("DELETE FROM venda2"), {}}};
}

QString arquivoDaOperacao(const QString& prefixo, const QString& id) {
    QString limpo = id;
    limpo.remove(u'-');
    return prefixo + limpo + QStringLiteral(".txt");
}

} // namespace quelvo::products
