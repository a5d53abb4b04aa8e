// The simplified graphic receipt: a short header, the prepared text lines and the totals.
#include "common/formats.h"
#include "printing/tqrformas.h"

namespace quelvo::printing {

Relatorio Tqrcupom_simplificado::monta(const DadosVenda& d, const QStringList& tbllista) {
    const closing::VendaRegistrada& v = d.venda;
    const Estilo normal{8, false, false};
    const Estilo negrito{8, true, false};
    constexpr double L = 15;
    Relatorio r;
    r.titulo = QStringLiteral("Zirivo Cupom_simplificado");

    Banda& c = r.cabecalhoPagina;
    double x = 0;
    if (!d.loja.logo.isEmpty()) {
        c.imagem(0, 0, 90, 64, d.loja.logo);
        x = 98;
    }
    c.texto(x, 0, LarguraUtil - x, 20, d.loja.fantasia, Estilo{12, true, false});
    c.campo(x, 24, 240, L, QStringLiteral("Pedido Nro.:"), QString::number(v.numero), normal);
    c.campo(x + 250, 24, 140, L, QStringLiteral("Data:"), v.data.toString(QStringLiteral("dd/MM/yyyy")),
            normal);
    c.campo(x + 400, 24, LarguraUtil - x - 400, L, QStringLiteral("Hora:"),
            v.hora.toString(QStringLiteral("hh:mm:ss")), normal);
    c.campo(x, 40, LarguraUtil - x, L, QStringLiteral("Cliente.:"),
            QStringLiteral("%1 - %2").arg(d.cliente.codigo).arg(d.cliente.nome), normal);
    c.campo(x, 56, LarguraUtil - x, L, QStringLiteral("Vendedor.:"),
            QStringLiteral("%1 - %2").arg(v.vendedor).arg(d.nomevendedor), normal);
    c.linha(0, 76, LarguraUtil);
    c.altura = 80;

    for (const QString& linha : tbllista)
        r.detalhes.append(tqr::linhaTexto(linha, 7));

    Banda& s = r.resumo;
    s.linha(0, 2, LarguraUtil);
    const double xr = LarguraUtil - 230;
    double y = 6;
    const auto total = [&](const QString& rotulo, Decimal valor, bool destaque) {
        s.texto(xr, y, 120, L, rotulo, destaque ? negrito : normal);
        s.texto(xr + 120, y, 110, L, formatavalor(valor).trimmed(), negrito,
                Qt::AlignRight | Qt::AlignVCenter);
        y += L;
    };
    total(QStringLiteral("Valor bruto R$"), v.produtos, false);
    total(QStringLiteral("Desconto R$"), v.vl_descontos_geral(), false);
    total(QStringLiteral("Serviços R$"), v.servicos, false);
    total(QStringLiteral("Frete R$"), v.vl_frete, false);
    total(QStringLiteral("Valor líquido R$"), v.total, true);
    s.altura = y + 6;
    return r;
}

} // namespace quelvo::printing
