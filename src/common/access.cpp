// Rights checks and password verification against the employee register.
#include "common/access.h"

#include "common/badges.h"
#include "common/password.h"
#include "store/row.h"

namespace quelvo {

Result<bool> temdireito(store::Database& banco, qint64 codigo, int direito) {
    auto v = banco.scalar(QStringLiteral("SELECT 1 FROM acessos WHERE codigo=? AND acesso=?"), {codigo, direito});
    if (!v)
        return fail(v.error());
    return v.value().isValid();
}

bool autoriza(store::Database& banco, Dialogs& dialogs, OperatorState& estado, int direito) {
    auto own = temdireito(banco, estado.atendenteCodigo, direito);
    if (own.ok() && own.value()) {
        estado.quemfez = estado.atendenteCodigo;
        estado.nomequemfez = estado.atendenteNome;
        return true;
    }
    if (!pedesenha(banco, dialogs, estado, direito, estado.pedirsenha))
        return false;
    estado.quemfez = estado.quem;
    estado.nomequemfez = estado.nomequem;
    return true;
}

bool pedesenha(store::Database& banco, Dialogs& dialogs, OperatorState& estado, int direito, bool pedir) {
    if (!pedir) {
        estado.quem = CodigoAutomatico;
        estado.nomequem = nomeAutomatico();
        return true;
    }
    const auto quem = dialogs.pedesenha(
        direito,
        [&](const QString& usuario, const QString& senha) { return verificaSenha(banco, direito, usuario, senha); },
        [&](const QString& cracha) { return verificaCracha(banco, direito, cracha); });
    if (!quem)
        return false;
    estado.quem = quem->codigo;
    estado.nomequem = quem->nome;
    return true;
}

std::optional<OperadorAutorizado> verificaSenha(store::Database& banco, int direito, const QString& usuario,
                                                const QString& senha) {
    if (usuario.isEmpty() || senha.isEmpty())
        return std::nullopt;
    auto rows = banco.rows(QStringLiteral("SELECT funcion.codigo,funcion.nome,funcion.senha FROM funcion,acessos "
                                          "WHERE acessos.codigo=funcion.codigo AND acessos.acesso=? AND "
                                          "funcion.codenome=? ORDER BY funcion.codigo"),
                           {direito, usuario});
    if (!rows)
        return std::nullopt;
    for (const store::Row& r : rows.value()) {
        const QString stored = r.text(QStringLiteral("senha"));
        const qint64 codigo = r.integer(QStringLiteral("codigo"));
        bool match = false;
        if (isPasswordHash(stored)) {
            match = verifyPassword(senha, stored);
        } else if (!stored.isEmpty() && stored == senha) {
            // Left in clear by an older store: accept this once and keep only the hash from now on.
            match = true;
            banco.execute(QStringLiteral("UPDATE funcion SET senha=? WHERE codigo=? AND senha=?"),
                          {hashPassword(senha), codigo, stored});
        }
        if (match)
            return OperadorAutorizado{codigo, r.text(QStringLiteral("nome"))};
    }
    return std::nullopt;
}

ResultadoCracha verificaCracha(store::Database& banco, int direito, const QString& cracha) {
    if (cracha.isEmpty())
        return {};
    auto row = banco.firstRow(QStringLiteral("SELECT codigo,nome FROM funcion WHERE id=? ORDER BY codigo LIMIT 1"),
                              {cracha});
    if (!row || row.value().isEmpty())
        return {};
    const qint64 codigo = row.value().integer(QStringLiteral("codigo"));
    // An older store's badge, derived from the code anyone may know, stops opening once the shop has
    // random badges: it then reads as no badge at all.
    auto derivado = crachaderivadorecusado(banco, codigo, cracha);
    if (!derivado || derivado.value())
        return {};
    auto allowed = temdireito(banco, codigo, direito);
    if (!allowed || !allowed.value())
        return {true, std::nullopt};
    return {true, OperadorAutorizado{codigo, row.value().text(QStringLiteral("nome"))}};
}

QString nomefuncionario(store::Database& banco, qint64 codigo) {
    auto v = banco.scalar(QStringLiteral("SELECT nome FROM funcion WHERE codigo=?"), {codigo});
    return v.ok() && v.value().isValid() ? v.value().toString() : QString();
}

bool pedirsenhaDoTerminal(store::Database& dblocal) {
    auto row = dblocal.firstRow(QStringLiteral("SELECT senha FROM configs WHERE programa=?"), {QStringLiteral("VENDA")});
    if (!row || row.value().isEmpty() || row.value().isNull(QStringLiteral("senha")))
        return true;
    return row.value().boolean(QStringLiteral("senha"));
}

} // namespace quelvo
