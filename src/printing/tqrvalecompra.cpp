// The graphic change voucher: what the 40-column voucher says, on a page with the shop's header.
#include "common/formats.h"
#include "printing/tqrformas.h"

namespace quelvo::printing {

Relatorio Rlvalecompra::monta(const DadosVenda& d, const QString& terminal) {
    const Estilo fixa{10, false, true};
    const Estilo fixaNegrito{10, true, true};
    const Estilo normal{8, false, false};
    constexpr double L = 18;
    Relatorio r;
    r.titulo = QStringLiteral("Vale compras");

    // The shop.
    Banda& c = r.cabecalhoPagina;
    double x = 0;
    if (!d.loja.logo.isEmpty()) {
        c.imagem(0, 0, 110, 76, d.loja.logo);
        x = 118;
    }
    c.texto(x, 0, LarguraUtil - x, 20, d.loja.fantasia, Estilo{12, true, false});
    c.texto(x, 20, LarguraUtil - x, 15, d.loja.razao, normal);
    c.texto(x, 35, LarguraUtil - x, 15, d.loja.endereco_completo, normal);
    c.texto(x, 50, LarguraUtil - x, 15,
            (QStringList{d.loja.bairro, d.loja.cidade, d.loja.uf}).join(QStringLiteral(" - ")), normal);
    c.texto(x, 65, LarguraUtil - x, 15,
            d.loja.telefone.isEmpty() ? QString() : QStringLiteral("Fone(s) ") + d.loja.telefone, normal);
    c.altura = 86;

    const ClienteVenda& cli = d.cliente;
    QString endereco = cli.endereco;
    if (!endereco.isEmpty()) endereco += u' ' + cli.numero + u' ' + cli.complemento;
    for (const ValeVenda& vale : d.vales) {
        Banda b;
        double y = 10;
        const auto poe = [&](const QString& texto, Estilo estilo) {
            b.texto(10, y, LarguraUtil - 20, L, texto, estilo);
            y += L;
        };
        poe(QStringLiteral("Terminal..:") + terminal, fixa);
        b.texto(0, y, LarguraUtil, 26, QStringLiteral("VALE COMPRAS"), Estilo{16, true, false},
                Qt::AlignHCenter | Qt::AlignVCenter);
        y += 30;
        b.linha(10, y, LarguraUtil - 10);
        y += 4;
        poe(QStringLiteral("%1 %2").arg(cli.codigo).arg(cli.nome), fixa);
        if (!endereco.isEmpty()) poe(endereco.trimmed(), fixa);
        if (!cli.bairro.isEmpty()) poe(cli.bairro, fixa);
        if (!cli.cidade.isEmpty()) poe(cli.cidade + u' ' + cli.uf, fixa);
        if (!cli.cnpj.isEmpty()) poe(QStringLiteral("CPF/CNPJ:") + cli.cnpj, fixa);
        if (!cli.ie.isEmpty()) poe(QStringLiteral("RG/Insc.Estadual:") + cli.ie, fixa);
        b.linha(10, y + 2, LarguraUtil - 10);
        y += 6;
        poe(QStringLiteral("Data.....:") + d.venda.data.toString(QStringLiteral("dd/MM/yyyy")), fixa);
        poe(QStringLiteral("Vale Nro.:") + vale.documento, fixaNegrito);
        poe(QStringLiteral("Valor R$.:") + formatavalor(vale.valor).trimmed(), fixa);
        if (const QString barras = barrasean13(vale.documento); !barras.isEmpty()) {
            b.barras(10, y + 6, 95 * 2.4, 56, barras);
            b.texto(10, y + 63, 95 * 2.4, 14, vale.documento, Estilo{9, false, true},
                    Qt::AlignHCenter | Qt::AlignVCenter);
            y += 80;
        }
        b.caixa(0, 6, LarguraUtil, y + 4 - 6);
        b.altura = y + 18;
        r.detalhes.append(b);
    }
    return r;
}

} // namespace quelvo::printing
