#include "products/sale_list.h"

#include "terminal/current_sale.h"

#include <QUuid>

#include <algorithm>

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

store::Statement insercao(const store::Dialect& dialeto, const char* tabela,
                          std::initializer_list<std::pair<const char*, QVariant>> campos) {
    QStringList nomes;
    QVariantList valores;
    for (const auto& [nome, valor] : campos) {
        nomes << dialeto.id(nome);
        valores << valor;
    }
    return {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(dialeto.id(tabela), nomes.join(u','), QStringList(nomes.size(), QStringLiteral("?")).join(u',')),
            valores};
}

QList<store::Statement> limpezaDaVenda() {
    return {{QStringLiteral("DELETE FROM venda"), {}},
            {QStringLiteral("DELETE FROM venda1"), {}},
            {QStringLiteral("DELETE FROM venda2"), {}}};
}

bool executaEConsome(TerminalContext& ctx, operations::OperationJournal& op) {
    auto r = op.run();
    if (!r) {
        ctx.dialogs().recusa(r.error());
        return false;
    }
    operations::tellOperator(ctx, r.value().earlier);
    return vendaConsumida(r.value());
}

bool vendaConsumida(const operations::RunResult& r) {
    if (r.ran) return true;
    return std::any_of(r.earlier.cbegin(), r.earlier.cend(), [](const operations::PendingOutcome& p) { return p.stored; });
}

QString arquivoDaOperacao(const QString& prefixo, const QString& id) {
    QString limpo = id;
    limpo.remove(u'-');
    return prefixo + limpo + QStringLiteral(".txt");
}

operations::OperationIdentity identidadeDaLista(operations::OperationKind tipo, const QString& prefixo,
                                                const QString& descricao) {
    operations::OperationIdentity id;
    id.kind = tipo;
    id.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    id.file = arquivoDaOperacao(prefixo, id.id);
    id.description = descricao;
    id.localCleanup = limpezaDaVenda();
    return id;
}

} // namespace quelvo::products
