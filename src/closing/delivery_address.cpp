// The delivery address of a recorded sale.
#include "closing/delivery_address.h"

namespace quelvo::closing {

Result<std::optional<EnderecoEntrega>> leenderecoentrega(store::Database& banco, qint64 venda) {
    auto row = banco.firstRow(
        QStringLiteral(
            "SELECT enderecoentrega,bairroentrega,cidadeentrega,obsentrega FROM cupom10 WHERE numero=?"),
        {venda});
    if (!row) return fail(row.error());
    if (row.value().isEmpty()) return std::optional<EnderecoEntrega>{};
    const store::Row& r = row.value();
    return std::optional<EnderecoEntrega>{
        EnderecoEntrega{r.text(QStringLiteral("enderecoentrega")), r.text(QStringLiteral("bairroentrega")),
                        r.text(QStringLiteral("cidadeentrega")), r.text(QStringLiteral("obsentrega"))}};
}

Status gravaenderecoentrega(store::Database& banco, qint64 venda, const EnderecoEntrega& e) {
    store::Transaction tx(banco);
    if (!tx.status()) return tx.status();
    const QVariantList textos{e.enderecoentrega, e.bairroentrega, e.cidadeentrega, e.obsentrega};
    auto alterada = banco.exec(QStringLiteral("UPDATE cupom10 SET enderecoentrega=?,bairroentrega=?,"
                                              "cidadeentrega=?,obsentrega=? WHERE numero=?"),
                               textos + QVariantList{venda});
    if (!alterada) return fail(alterada.error());
    const int linhas = alterada.value().numRowsAffected();
    alterada.value().finish();
    if (linhas == 0) {
        if (auto s = banco.execute(QStringLiteral("INSERT INTO cupom10 (numero,enderecoentrega,bairroentrega,"
                                                  "cidadeentrega,obsentrega) VALUES (?,?,?,?,?)"),
                                   QVariantList{venda} + textos);
            !s)
            return s;
    }
    return tx.commit();
}

} // namespace quelvo::closing
