// The sale receipts: the receipt, the receipt without discounts and the withdrawal ticket.
#include "common/formats.h"
#include "common/text.h"
#include "printing/documents_blocks.h"

namespace quelvo::printing {

using namespace blocos;

namespace {

const Decimal Cem = 100;

// Title, "=", the sale and its customer, "=": how both receipts begin.
void inicioComprovante(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l) {
    const ModeloImpressora& m = e.modelo;
    l << m.expandido(centraliza(u"COMPROVANTE DE VENDA", m.largura / 2));
    l << m.fileira('=');
    identificacaovenda(e, d, l);
    l << m.fileira('=');
}

QString codigoImpresso(const Emissao& e, const closing::ItemRegistrado& i) {
    return e.codigoDeBarras ? i.barra : i.ref;
}

} // namespace

LinhasImpressas comprovantevenda(const Emissao& e, const VendaImpressa& d) {
    const ModeloImpressora& m = e.modelo;
    const int w = m.largura;
    const closing::VendaRegistrada& v = d.venda;
    LinhasImpressas l;
    inicioComprovante(e, d, l);

    for (const closing::ItemRegistrado& i : v.itens) {
        l << m.comprimido(alinhaesquerda(quantidade(i.qtde).trimmed(), 7) + QStringLiteral(" x ") +
                          alinhaesquerda(d.descricao(i), w - 14) + u' ' + i.un);
        const Decimal total = (i.valor - i.valor * i.desconto / Cem) * i.qtde;
        const QString codigo = alinhadireita(codigoImpresso(e, i), 15);
        if (i.desconto > Decimal())
            l << m.comprimido(codigo + QStringLiteral(" R$ ") + dinheiro(i.valor) + QStringLiteral(" -") +
                              dinheiro(i.desconto).trimmed() + QStringLiteral("% = ") + dinheiro(total));
        else
            l << m.comprimido(codigo + QStringLiteral(" R$") + quantidade(i.valor) + QStringLiteral(" = ") +
                              alinhadireita(dinheiro(total).trimmed(), 12));
    }

    l << m.fileira('-');
    l << m.texto(QStringLiteral(" Total           ---> ") + dinheiro(v.produtos));
    const bool comDesconto = v.desconto > Decimal();
    if (v.servicos > Decimal()) l << m.texto(QStringLiteral(" Serviços        ---> ") + dinheiro(v.servicos));
    if (comDesconto) l << m.texto(QStringLiteral(" Desconto        ---> ") + dinheiro(v.desconto));
    if (v.encargos > Decimal()) l << m.texto(QStringLiteral(" Encargos        ---> ") + dinheiro(v.encargos));
    if (v.vl_frete > Decimal()) l << m.texto(QStringLiteral(" Frete           ---> ") + dinheiro(v.vl_frete));
    if (v.arredondamento > Decimal())
        l << m.texto(QStringLiteral(" Arredondamento  ---> ") + dinheiro(v.arredondamento));
    if (comDesconto || v.total > v.produtos)
        l << m.texto(QStringLiteral(" Valor liquido   ---> ") + dinheiro(v.total));

    l << m.fileira('-');
    l << m.texto(QStringLiteral("  F O R M A   D E   P A G A M E N T O  "));
    l << m.texto(QStringLiteral("======================================="));
    Decimal pagamentos;
    for (const closing::PagamentoRegistrado& p : v.pagamentos) {
        pagamentos += p.valor;
        QString marca;
        switch (p.evento) {
        case 0:
            marca = QStringLiteral(" *>PAGO<*  ");
            break;
        case 1:
            marca = QStringLiteral("  ") + data(p.venc) + QStringLiteral("  ");
            break;
        case 2:
        case 3:
        case 4:
            marca = QStringLiteral("*>CARTAO<* ");
            break;
        case 5:
            marca = QStringLiteral(" *>VALE<*  ");
            break;
        case 6:
            marca = QStringLiteral(" *>TROCA<*  ");
            break;
        case 7:
            marca = QStringLiteral(" >CONVENIO<");
            break;
        case 99:
            marca = QStringLiteral(">DEVOLUCAO<");
            break;
        default:
            continue; // the checkout and PIX lines only count
        }
        l << m.texto(alinhaesquerda(p.forma, 15) + marca + dinheiro(p.valor));
    }
    l << m.fileira('-');
    if (pagamentos > v.total) {
        l << m.texto(QStringLiteral(" Pagamentos -> R$ ") + dinheiro(pagamentos));
        l << m.texto(QStringLiteral(" Troco ------> R$ ") + dinheiro(pagamentos - v.total));
    }

    enderecoentrega(e, d, l);
    identificadores(e, d, l);
    if (d.imprimetermo) termocompromisso(e, d, l);
    termoscupom(e, d, l);
    return l;
}

LinhasImpressas comprovantesemdesconto(const Emissao& e, const VendaImpressa& d) {
    const ModeloImpressora& m = e.modelo;
    const closing::VendaRegistrada& v = d.venda;
    LinhasImpressas l;
    inicioComprovante(e, d, l);

    for (const closing::ItemRegistrado& i : v.itens) {
        const QString descricao = d.descricao(i);
        if (descricao.size() > 35) {
            l << m.comprimido(quantidade(i.qtde) + QStringLiteral(" x "));
            l << m.comprimido(descricao);
        } else {
            l << m.comprimido(quantidade(i.qtde) + QStringLiteral(" x ") + alinhaesquerda(descricao, 35));
        }
        l << m.comprimido(alinhadireita(QString::number(i.codigo), 6) + u' ' +
                          alinhaesquerda(codigoImpresso(e, i), 20) + u' ' + alinhaesquerda(i.marca, 20));
        l << m.comprimido(QStringLiteral("   R$ ") + quantidade(i.valor) + QStringLiteral(" ==> ") +
                          dinheiro(i.qtde * i.valor));
    }

    l << m.texto(QStringLiteral(" Total           ---> ") + dinheiro(v.produtos));
    if (v.servicos > Decimal()) l << m.texto(QStringLiteral(" Serviços        ---> ") + dinheiro(v.servicos));
    if (v.encargos > Decimal()) l << m.texto(QStringLiteral(" Encargos        ---> ") + dinheiro(v.encargos));
    if (v.vl_frete > Decimal()) l << m.texto(QStringLiteral(" Frete           ---> ") + dinheiro(v.vl_frete));
    l << m.texto(QStringLiteral(" Valor Total     ---> ") + dinheiro(v.produtos + v.servicos + v.vl_frete));

    enderecoentrega(e, d, l);
    identificadores(e, d, l);
    if (d.imprimetermo) termocompromisso(e, d, l);
    termoscupom(e, d, l);
    return l;
}

std::pair<LinhasImpressas, LinhasImpressas> ticketretirada(const Emissao& e, const VendaImpressa& d) {
    const ModeloImpressora& m = e.modelo;
    const closing::VendaRegistrada& v = d.venda;
    const ClienteDocumento& c = d.cliente;
    const QByteArray titulo = m.expandido(centraliza(u"TIKET RETIRADA", m.largura / 2));
    const QByteArray numero =
        m.texto(QStringLiteral("Nro........: ")) + m.expandido(zeros(v.numero, 6).right(3));
    const QByteArray emissao = m.texto(QStringLiteral("Emitido em.: ") + data(v.data) +
                                       QStringLiteral("        Hora.:") + hora(v.hora));

    LinhasImpressas cliente;
    cliente << titulo << QByteArray() << m.texto(QStringLiteral("Terminal...:") + e.terminal) << numero
            << emissao;

    LinhasImpressas loja;
    loja << titulo << QByteArray() << numero << emissao;
    if (v.codigo != 1) {
        loja << m.texto(QStringLiteral("Cliente....: ") + QString::number(v.codigo) + u' ' + c.nome);
        for (const QString& linha :
             {c.temEndereco() ? c.linhaEndereco() : QString(), c.bairro, c.linhaCidade(), c.fone})
            if (!linha.trimmed().isEmpty()) loja << m.texto(linha);
    }
    if (d.identificacao)
        for (int i = 0; i < 3; ++i)
            if (!(*d.identificacao)[i].trimmed().isEmpty())
                loja << m.texto(e.idpdv[i] + u' ' + (*d.identificacao)[i]);
    loja << m.fileira('=') << QByteArray();
    return {cliente, loja};
}

} // namespace quelvo::printing
