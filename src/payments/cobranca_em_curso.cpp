// Charges in flight in the local store.
#include "payments/cobranca_em_curso.h"

namespace quelvo::payments {

// The insert and the read-back of the code happen in one transaction, so a failure at any step
// returns an error and no code.
Result<qint64> registracobranca(store::Database& dblocal, const CobrancaEmCurso& c, const QDateTime& agora) {
    store::Transaction tx(dblocal);
    if (!tx.status()) return fail(tx.status().error());
    if (Status s = dblocal.execute(
            QStringLiteral("INSERT INTO cobranca_em_curso (linha,evento,valor,documento,controle,rede,estado,criado) "
                           "VALUES (?,?,?,?,?,?,?,?)"),
            {c.linha, c.evento, c.valor.toVariant(), c.documento, c.controle, c.rede, int(c.estado),
             agora.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
        !s)
        return fail(s.error());
    // The new charge's code is taken as the largest codigo, read before the commit.
    auto id = dblocal.scalar(QStringLiteral("SELECT MAX(codigo) FROM cobranca_em_curso"));
    if (!id) return fail(id.error());
    if (Status s = tx.commit(); !s) return fail(s.error());
    return id.value().toLongLong();
}

Result<QList<CobrancaEmCurso>> cobrancasemcurso(store::Database& dblocal, int evento) {
    // An `evento` of 0 or less lists the charges of every event.
    auto rows = evento > 0 ? dblocal.rows(QStringLiteral("SELECT * FROM cobranca_em_curso WHERE evento=? ORDER BY codigo"),
                                          {evento})
                           : dblocal.rows(QStringLiteral("SELECT * FROM cobranca_em_curso ORDER BY codigo"));
    if (!rows) return fail(rows.error());
    QList<CobrancaEmCurso> r;
    for (const store::Row& row : rows.value()) {
        CobrancaEmCurso c;
        c.codigo = row.integer(QStringLiteral("codigo"));
        c.linha = row.integer(QStringLiteral("linha"));
        c.evento = int(row.integer(QStringLiteral("evento")));
        c.valor = row.decimal(QStringLiteral("valor"));
        c.documento = row.text(QStringLiteral("documento"));
        c.controle = row.text(QStringLiteral("controle"));
        c.rede = row.text(QStringLiteral("rede"));
        // Only a stored 1 reads as approved; any other value reads as sent.
        c.estado = row.integer(QStringLiteral("estado")) == 1 ? EstadoCobranca::Aprovada : EstadoCobranca::Enviada;
        r << c;
    }
    return r;
}

Status gravaaprovacao(store::Database& dblocal, qint64 codigo, const LinhaEletronica& l, const QString& controle) {
    store::Transaction tx(dblocal);
    if (!tx.status()) return tx.status();
    // The guarded statement fails with this message when the settlement line is gone. A negative
    // card flag is written as NULL.
    if (Status s = dblocal.execute(store::Statement::guarded(
            QStringLiteral("UPDATE venda1 SET NSU=?, rede=?, Nome_do_Produto=?, cAut=?, descricao=?, bandeira_cartao=?, "
                           "cnpj_integradora=?, tipo_integracao=?, e2e=?, cupomtef=? WHERE rowid=?"),
            {l.NSU, l.rede, l.Nome_do_Produto, l.cAut, l.descricao,
             l.bandeira_cartao >= 0 ? QVariant(l.bandeira_cartao) : QVariant(), l.cnpj_integradora, l.tipo_integracao,
             l.e2e, l.cupomtef, l.linha},
            QStringLiteral("A linha de pagamento da cobrança aprovada não existe mais.")));
        !s)
        return s;
    // Marks the charge approved and records the service's control. If either update fails, the
    // function returns before the commit.
    if (Status s = dblocal.execute(QStringLiteral("UPDATE cobranca_em_curso SET estado=1, controle=? WHERE codigo=?"),
                                   {controle, codigo});
        !s)
        return s;
    return tx.commit();
}

Status encerracobranca(store::Database& dblocal, qint64 codigo) {
    // Removing the row is what settles the charge, so it no longer appears in cobrancasemcurso.
    return dblocal.execute(QStringLiteral("DELETE FROM cobranca_em_curso WHERE codigo=?"), {codigo});
}

} // namespace quelvo::payments
