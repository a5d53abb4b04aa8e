// The graphic return receipt: the sale's returned quantities as prepared text lines under their columns.
#include "common/formats.h"
#include "printing/tqrformas.h"

namespace quelvo::printing {

Relatorio Tqrdevolve::monta(const DadosVenda& d, const QStringList& tbllista) {
    constexpr double Pontos = 6;
    const double c = larguraCaractere(Pontos);
    const Estilo titulo{6.5, true, false};
    Relatorio r;
    r.titulo = QStringLiteral("Zirivo Recibo Devolução");
    r.cabecalhoPagina =
        tqr::cabecalho(d, {QStringLiteral("R E C I B O   D E    D E V O L U Ç Ã O"), false, false});

    // The columns stand over the characters of the prepared lines: reference 20, a blank, description 60,
    // brand 20, quantity 10, a blank, price 20, a blank, total.
    Banda& t = r.titulosColunas;
    t.altura = 18;
    t.linha(0, 0, LarguraUtil);
    t.texto(0, 1, 20 * c, 16, QStringLiteral("Referência"), titulo);
    t.texto(21 * c, 1, 60 * c, 16, QStringLiteral("Descrição do Produto"), titulo);
    t.texto(81 * c, 1, 25 * c, 16, QStringLiteral("Marca / Fabricante"), titulo);
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    t.texto(101 * c, 1, 10 * c, 16, QStringLiteral("Qtde"), titulo, direita);
    t.texto(112 * c, 1, 20 * c, 16, QStringLiteral("Valor R$"), titulo, direita);
    t.texto(133 * c, 1, 14 * c, 16, QStringLiteral("Total R$"), titulo, direita);
    t.linha(0, 17, LarguraUtil);

    for (const QString& linha : tbllista)
        r.detalhes.append(tqr::linhaTexto(linha, Pontos));

    Banda& s = r.resumo;
    s.linha(0, 2, LarguraUtil);
    s.texto(LarguraUtil - 230, 6, 120, 15, QStringLiteral("Total R$"), Estilo{8, true, false});
    s.texto(LarguraUtil - 110, 6, 110, 15, formatavalor(totaldevolucao(d)).trimmed(), Estilo{8, true, false},
            direita);
    s.altura = 26;
    return r;
}

} // namespace quelvo::printing
