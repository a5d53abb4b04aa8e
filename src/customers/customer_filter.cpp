// Building the register's filter conditions, every value bound.
#include "customers/customer_filter.h"

#include "common/safe_text.h"

namespace quelvo {

namespace {

enum class Posicao { Comeca, Contem };

void clausula(store::Statement& st, const QString& expressao, const QString& digitado, Posicao p) {
    // The typed text is cleaned by textodebusca; when nothing is left, no clause is added.
    const QString texto = textodebusca(digitado);
    if (texto.isEmpty()) return;
    st.sql += QStringLiteral(" AND UPPER(%1) LIKE ?").arg(expressao);
    const QString t = texto.toUpper();
    // Both sides are upper-cased, so case is ignored. "silva" gives "SILVA%" for Comeca and
    // "%SILVA%" for Contem.
    st.values << (p == Posicao::Comeca ? t + u'%' : u'%' + t + u'%');
}

void escolha(store::Statement& st, const char* coluna, CamposFiltroCliente::Escolha e) {
    // A flag never set counts as not set: "IS NOT TRUE" keeps those rows among the "no" ones.
    if (e == CamposFiltroCliente::Sim)
        st.sql += QStringLiteral(" AND %1 IS TRUE").arg(QString::fromLatin1(coluna));
    if (e == CamposFiltroCliente::Nao)
        st.sql += QStringLiteral(" AND %1 IS NOT TRUE").arg(QString::fromLatin1(coluna));
}

// Every column of the register that "any field" looks into, joined; an empty column must not blank
// out the whole text.
QString todosOsCampos() {
    static const char* const colunas[] = {"nome",     "fantasia", "contato", "pagina",      "profissao",
                                          "endereco", "bairro",   "cidade",  "fone",        "email",
                                          "cnpj",     "ie",       "im",      "obs",         "referencia",
                                          "pai",      "mae",      "conjuge", "naturalidade"};
    QStringList partes;
    for (const char* c : colunas)
        partes << QStringLiteral("COALESCE(%1,'')").arg(QString::fromLatin1(c));
    return partes.join(QStringLiteral("||"));
}

} // namespace

store::Statement filtroDosCampos(const CamposFiltroCliente& c) {
    // The starting condition also excludes codes of 0 and below. It lets every clause begin with "
    // AND".
    store::Statement st{QStringLiteral("codigo>0"), {}};
    // Each clause appends its SQL and its value together, so the placeholders and st.values stay
    // in the same order.
    clausula(st, QStringLiteral("fantasia"), c.fantasia, Posicao::Comeca);
    clausula(st, QStringLiteral("nome"), c.nome, Posicao::Comeca);
    clausula(st, QStringLiteral("contato"), c.contato, Posicao::Contem);
    clausula(st, QStringLiteral("bairro"), c.bairro, Posicao::Comeca);
    clausula(st, QStringLiteral("cidade"), c.cidade, Posicao::Comeca);
    clausula(st, QStringLiteral("uf"), c.uf, Posicao::Comeca);
    clausula(st, QStringLiteral("email"), c.email, Posicao::Contem);
    clausula(st, QStringLiteral("profissao"), c.profissao, Posicao::Comeca);
    clausula(st, QStringLiteral("fone"), c.fone, Posicao::Contem);
    clausula(st, QStringLiteral("obs"), c.obs, Posicao::Contem);
    // The "any field" text is looked for anywhere in the joined columns.
    clausula(st, todosOsCampos(), c.qualquer, Posicao::Contem);
    escolha(st, "cliente", c.clientes);
    escolha(st, "fornecedor", c.fornecedores);
    return st;
}

QString padraoDePesquisa(const QString& texto) {
    QString p;
    for (QChar ch : texto) {
        // Example: "MA*RIA " drops the '*', the space becomes "* ", and trimming gives "MARIA*".
        // Since it already ends with '*', nothing more is added.
        if (ch == u'*') continue;
        p += ch == u' ' ? QStringLiteral("* ") : QString(ch);
    }
    p = p.trimmed();
    // Empty text stays empty; the last word is made a beginning too.
    if (!p.isEmpty() && !p.endsWith(u'*')) p += u'*';
    return p;
}

Result<store::Statement> filtroDePesquisa(store::Database& banco, const QString& texto) {
    // Wrapped in '%' at both ends; an empty search gives "%%".
    const QString padrao = u'%' + padraoDePesquisa(textodebusca(texto)) + u'%';
    store::Statement st;
    QStringList termos;
    for (const char* coluna :
         {"nome", "fantasia", "cidade", "bairro", "contato", "referencia", "fone", "endereco"}) {
        // Each column's condition comes from the database's textSearch. Its values are appended in
        // the same pass to keep the placeholders aligned. Any failure drops the whole filter.
        auto t = banco.textSearch("cliente", coluna, padrao);
        if (!t) return fail(t.error());
        termos << u'(' + t->sql + u')';
        st.values << t->values;
    }
    // The OR terms sit inside one pair of parentheses, so an AND added later by ambos binds to the
    // whole.
    st.sql = u'(' + termos.join(QStringLiteral(" OR ")) + u')';
    return st;
}

store::Statement ambos(const store::Statement& a, const store::Statement& b) {
    // Empty SQL means "no condition", so the other one is returned unchanged.
    if (a.sql.isEmpty()) return b;
    if (b.sql.isEmpty()) return a;
    // Values are joined a then b, the order of their placeholders.
    return store::Statement{u'(' + a.sql + QStringLiteral(") AND (") + b.sql + u')', a.values + b.values};
}

} // namespace quelvo
