// Birthday alert rules.
#include "customers/birthday.h"

namespace quelvo {

namespace {

// How many days after today the rule looks.
std::optional<int> janela(int regra) {
    // Days after today, not counting today: rule 1 checks today only. Rule 5 is handled before
    // this is called, and any other rule gives nothing.
    switch (regra) {
    case 1:
        return 0;
    case 2:
        return 6;
    case 3:
        return 14;
    case 4:
        return 30;
    default:
        return std::nullopt;
    }
}

bool fazAniversario(QDate nascimento, QDate dia) {
    // Born 29 February: in a non-leap year only the 28th matches. In a leap year the plain
    // comparison below matches the 29th.
    if (nascimento.month() == 2 && nascimento.day() == 29 && !QDate::isLeapYear(dia.year()))
        return dia.month() == 2 && dia.day() == 28;
    return nascimento.month() == dia.month() && nascimento.day() == dia.day();
}

} // namespace

std::optional<Aniversario> classificaAniversario(int regra, QDate hoje, QDate nascimento) {
    // Returned before the dates are checked, so rule 5 yields Sempre even with no valid birth
    // date.
    if (regra == 5) return Aniversario::Sempre;
    // Example with rule 4, hoje 20 January and birth on 15 February: d runs 1 to 30, and d = 26
    // reaches 15 February, giving Proximo.
    const auto dias = janela(regra);
    if (!dias || !nascimento.isValid() || !hoje.isValid()) return std::nullopt;
    // Today is checked first, so Hoje wins over Proximo.
    if (fazAniversario(nascimento, hoje)) return Aniversario::Hoje;
    // Day by day: comparing day numbers month by month would skip a whole month in a 30-day window
    // that starts at the end of January.
    for (int d = 1; d <= *dias; ++d)
        if (fazAniversario(nascimento, hoje.addDays(d))) return Aniversario::Proximo;
    return std::nullopt;
}

QString textoAniversario(Aniversario tipo) {
    switch (tipo) {
    case Aniversario::Hoje:
        return QStringLiteral("O Aniversário do cliente é hoje!");
    case Aniversario::Proximo:
        return QStringLiteral("Aniversário do Cliente está próximo");
    case Aniversario::Sempre:
        return QStringLiteral("Alerta de Aniversário Sempre!");
    }
    // Reached only for a value outside the three listed; gives an empty text.
    return {};
}

Result<std::optional<AvisoAniversario>> aniversariocliente(store::Database& banco, int regra, QDate hoje,
                                                           qint64 codigo) {
    // Rules outside 1 to 5, including 0, answer without a query.
    if (regra < 1 || regra > 5) return std::optional<AvisoAniversario>{};
    auto row =
        banco.firstRow(QStringLiteral("SELECT codigo,nome,dtnascim FROM cliente WHERE codigo=?"), {codigo});
    if (!row) return fail(row.error());
    // An unknown customer gives nothing, not an error.
    if (row.value().isEmpty()) return std::optional<AvisoAniversario>{};
    const store::Row& r = row.value();
    const QDate nascimento = r.date(QStringLiteral("dtnascim"));
    const auto tipo = classificaAniversario(regra, hoje, nascimento);
    if (!tipo) return std::optional<AvisoAniversario>{};
    return std::optional<AvisoAniversario>{AvisoAniversario{
        r.integer(QStringLiteral("codigo")), r.text(QStringLiteral("nome")), nascimento, *tipo}};
}

} // namespace quelvo
