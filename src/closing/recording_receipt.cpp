// The 40-column receipt of a receivable title paid at the closing screen.
#include "closing/recording_parts.h"

#include "common/formats.h"

namespace quelvo::closing::roteiro {

QStringList comprovantetitulo(const store::Row& titulo, const Encargos& encargos, const QString& cnpj,
                              const QString& ie, const QString& segundoTitulo, const QDate& dataPgto,
                              Decimal pago) {
    const auto dia = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    const auto taxa = [](Decimal v) { return formatPtBr(v, 2, RoundingMode::HalfEven); };
    QStringList l;
    l << QStringLiteral("        COMPROVANTE DE PAGAMENTO        ") << segundoTitulo
      << QStringLiteral("----------------------------------------")
      << QStringLiteral("Data do documento:") + dia(titulo.date(QStringLiteral("data")))
      << QStringLiteral("Documento.....:") + titulo.text(QStringLiteral("documento"))
      << QStringLiteral("Valor nominal.:") + formatavalor(titulo.decimal(QStringLiteral("valor")))
      << QStringLiteral("Vencimento    :") + dia(titulo.date(QStringLiteral("vencimento")))
      << QStringLiteral("Nominal a ") + titulo.text(QStringLiteral("nome"))
      << QStringLiteral("CPF / CNPJ :") + cnpj + QStringLiteral(" RG/IE:") + ie;
    const QString descricao = titulo.text(QStringLiteral("descricao"));
    if (!descricao.isEmpty()) l << descricao;
    l << QString();
    if (encargos.juro > Decimal())
        l << QStringLiteral("Juro......:") + formatavalor(encargos.juro) + QStringLiteral(" (") +
                 taxa(titulo.decimal(QStringLiteral("jurop"))) + QStringLiteral("% ao Mes)");
    if (encargos.multa > Decimal())
        l << QStringLiteral("Multa.....:") + formatavalor(encargos.multa) + QStringLiteral(" (") +
                 taxa(titulo.decimal(QStringLiteral("multap"))) + QStringLiteral(" %)");
    l << QStringLiteral("Data Pgto.:") + dia(dataPgto) << QStringLiteral("Vl. Pgto..:") + formatavalor(pago)
      << QString() << QString();
    return l;
}

} // namespace quelvo::closing::roteiro
