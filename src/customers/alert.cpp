// Customer reminder contents and display.
#include "customers/alert.h"

#include "common/system.h"
#include "customers/register.h"

namespace quelvo {

Result<std::optional<AvisoCliente>> alertaDoCliente(TerminalContext& ctx, qint64 codigo) {
    auto row = ctx.banco().firstRow(
        QStringLiteral("SELECT codigo,nome,cnpj,fone,endereco,numero,bairro,cidade,uf,alerta FROM cliente WHERE codigo=?"),
        {codigo});
    // A database error is passed up; an unknown code is not an error.
    if (!row)
        return fail(row.error());
    const store::Row& r = row.value();
    // No row (unknown code) or an unset flag both give an empty optional.
    if (r.isEmpty() || !r.boolean(QStringLiteral("alerta")))
        return std::optional<AvisoCliente>{};
    AvisoCliente a;
    a.codigo = codigo;
    a.nome = r.text(QStringLiteral("nome"));
    // Street and number joined, e.g. "RUA A" and "10" give "RUA A, 10".
    const QString endereco = QStringList{r.text(QStringLiteral("endereco")), r.text(QStringLiteral("numero"))}
                                 .join(QStringLiteral(", "))
                                 .trimmed();
    // Four lines in this order, each kept even when its column is empty.
    for (const QString& line : {QStringLiteral("CPF/CNPJ: ") + r.text(QStringLiteral("cnpj")),
                                QStringLiteral("Fone: ") + r.text(QStringLiteral("fone")),
                                endereco + QStringLiteral(" - ") + r.text(QStringLiteral("bairro")),
                                r.text(QStringLiteral("cidade")) + QStringLiteral(" / ") + r.text(QStringLiteral("uf"))})
        a.dados << line;
    auto notas = lenotascliente(ctx, codigo);
    // Notes that cannot be read do not fail the alert; the text names the file instead.
    a.observacoes = notas ? notas.value()
                          : QStringLiteral("(não foi possível ler as observações do cliente: %1)")
                                .arg(arquivoNotasCliente(codigo));
    return std::optional<AvisoCliente>{a};
}

bool avisocliente(TerminalContext& ctx, qint64 codigo) {
    auto a = alertaDoCliente(ctx, codigo);
    // A read error shows nothing and is not reported; the result is true either way.
    if (a.ok() && a.value())
        ctx.dialogs().avisocliente(*a.value());
    return true;
}

} // namespace quelvo
