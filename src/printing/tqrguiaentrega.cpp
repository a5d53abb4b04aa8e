// The graphic delivery guide: the goods still to be delivered and where they go.
#include "common/formats.h"
#include "printing/tqrformas.h"

namespace quelvo::printing {

namespace {

struct Coluna {
    double x;
    double largura;
    bool direita;
};

// Referência, Descrição do Produto, UN, Marca / Fabricante, Qtde, Dt.Entrega, Hr.Entrega.
const Coluna Colunas[] = {{0, 85, false},  {88, 250, false}, {340, 24, false}, {366, 120, false},
                          {488, 56, true}, {556, 78, false}, {640, 78, false}};

void colunas(Banda& b, double y, double altura, const QStringList& textos, Estilo estilo) {
    for (int n = 0; n < int(std::size(Colunas)); ++n)
        b.texto(Colunas[n].x, y, Colunas[n].largura, altura, textos.value(n), estilo,
                (Colunas[n].direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

} // namespace

Relatorio Tqrguiaentrega::monta(const DadosVenda& d) {
    const Estilo normal{8, false, false};
    Relatorio r;
    r.titulo = QStringLiteral("Zirivo Entrega");
    r.cabecalhoPagina =
        tqr::cabecalho(d, {QStringLiteral("G U I A   P A R A   E N T R E G A"), false, false});

    Banda& t = r.titulosColunas;
    t.altura = 19;
    t.linha(0, 0, LarguraUtil);
    colunas(t, 1, 17,
            {QStringLiteral("Referência"), QStringLiteral("Descrição do Produto"), QStringLiteral("UN"),
             QStringLiteral("Marca / Fabricante"), QStringLiteral("Qtde"), QStringLiteral("Dt.Entrega"),
             QStringLiteral("Hr.Entrega")},
            Estilo{7.5, true, false});
    t.linha(0, 18, LarguraUtil);

    for (const ItemEntrega& i : d.entregas) {
        Banda b;
        b.altura = 14;
        colunas(b, 0, 14,
                {i.ref, i.descricao, i.un, i.marca, formataqtde(i.qtde).trimmed(),
                 i.data_para_entregar.isValid() ? i.data_para_entregar.toString(QStringLiteral("dd/MM/yyyy"))
                                                : QString(),
                 i.hora_para_entrega.isValid() ? i.hora_para_entrega.toString(QStringLiteral("hh:mm"))
                                               : QString()},
                normal);
        r.detalhes.append(b);
    }

    // Where the goods go, only when the sale has a delivery address.
    if (d.entrega) {
        const EnderecoEntrega& e = *d.entrega;
        Banda& s = r.resumo;
        s.altura = 108;
        s.caixa(0, 8, LarguraUtil, 94);
        s.texto(0, 12, LarguraUtil, 18, QStringLiteral("LOCAL DE ENTREGA"), Estilo{10, true, false},
                Qt::AlignHCenter | Qt::AlignVCenter);
        s.campo(8, 34, LarguraUtil - 16, 15, QStringLiteral("Endereço:"), e.enderecoentrega, normal);
        s.campo(8, 51, 340, 15, QStringLiteral("Bairro:"), e.bairroentrega, normal);
        s.campo(360, 51, LarguraUtil - 368, 15, QStringLiteral("Cidade:"), e.cidadeentrega, normal);
        s.campo(8, 68, LarguraUtil - 16, 15, QStringLiteral("Obs.:"), e.obsentrega, normal);
    }
    return r;
}

} // namespace quelvo::printing
