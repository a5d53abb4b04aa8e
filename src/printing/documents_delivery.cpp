// The return receipt and the delivery guide of a sale.
#include "common/formats.h"
#include "common/text.h"
#include "printing/documents_blocks.h"

namespace quelvo::printing {

using namespace blocos;

namespace {

// The return receipt condenses its lines with these two bytes whatever the model says.
const QByteArray Comprime("\x0f", 1);
const QByteArray Descomprime("\x12", 1);

} // namespace

LinhasImpressas recibodevolucao(const Emissao& e, const VendaImpressa& d) {
    const ModeloImpressora& m = e.modelo;
    const closing::VendaRegistrada& v = d.venda;
    LinhasImpressas l;
    l << m.texto(QStringLiteral("                D E V O L U C A O               "));
    l << m.fileira('-');
    l << m.texto(QStringLiteral("Terminal..:") + e.terminal);
    l << m.texto(QStringLiteral("Nro.......:") + zeros(v.numero, 6));
    l << m.texto(QStringLiteral("Emitido em:") + data(v.data) + QStringLiteral("     Hora ") + hora(v.hora));
    l << m.texto(QStringLiteral("Vendedor..:") + QString::number(v.vendedor) + QStringLiteral(" - ") +
                 d.nomevendedor);
    l << m.texto(QStringLiteral("Cliente...:") + QString::number(v.codigo) + u' ' + d.cliente.nome);
    l << m.fileira('-');
    Decimal soma;
    for (const ItemDevolvido& i : d.devolucoes) {
        const Decimal total = i.qtde_devolvida * i.valor;
        soma += total;
        l << Comprime +
                 m.texto(quantidade(i.qtde_devolvida) + QStringLiteral(" x ") +
                         alinhaesquerda(i.descricao, 43)) +
                 Descomprime;
        l << Comprime + m.texto(alinhaesquerda(i.ref, 20) + u' ' + alinhaesquerda(i.marca, 30)) + Descomprime;
        l << m.texto(QStringLiteral("    R$ ") + dinheiro(i.valor) + QStringLiteral(" ==> ") +
                     dinheiro(total));
    }
    l << m.fileira('-');
    l << m.texto(QStringLiteral("        Total          ---> ") + dinheiro(soma));
    l << m.fileira('-');
    return l;
}

LinhasImpressas guiaentrega(const Emissao& e, const VendaImpressa& d) {
    const ModeloImpressora& m = e.modelo;
    const closing::VendaRegistrada& v = d.venda;
    const ClienteDocumento& c = d.cliente;
    LinhasImpressas l;
    l << m.expandido(u"GUIA DE ENTREGA");
    l << m.texto(QStringLiteral("----------------------------------------"));
    l << m.texto(QStringLiteral("Terminal.:") + e.terminal);
    l << m.texto(QStringLiteral("Venda Nr.:") + QString::number(v.numero) + QStringLiteral("  Em:") +
                 data(v.data) + QStringLiteral(" T ") + hora(v.hora));
    l << m.texto(QStringLiteral("Cliente:") + QString::number(v.codigo) + u' ' + c.nome);
    l << m.texto(QStringLiteral("CPF / CNPJ:") + c.cnpj + QStringLiteral("  RG/IE:") + c.ie);
    l << m.texto(QStringLiteral("Endereco:") + (c.temEndereco() ? c.linhaEndereco() : QString()));
    l << m.texto(QStringLiteral("Bairro:") + c.bairro);
    l << m.texto(QStringLiteral("Cidade:") + c.linhaCidade());
    l << m.texto(QStringLiteral("Telefone:") + c.fone);
    l << m.texto(QStringLiteral("Email:") + c.email);
    if (d.entrega) {
        l << m.texto(QStringLiteral("   ==================================   "));
        l << m.texto(QStringLiteral("   * * * > ENDERECO DE ENTREGA < * * *  "));
        for (const QString& campo : {d.entrega->enderecoentrega, d.entrega->bairroentrega,
                                     d.entrega->cidadeentrega, d.entrega->obsentrega})
            if (!campo.trimmed().isEmpty()) l << m.texto(campo);
    }
    l << m.texto(QStringLiteral(" Qtde     Ref.           Descricao             "));
    l << m.texto(QStringLiteral("====== ========== ============================="));
    for (const ItemParaEntregar& i : d.entregas)
        l << m.texto(alinhadireita(quantidade(i.qtde).trimmed(), 6) + u' ' + alinhaesquerda(i.ref, 10) +
                     u' ' + alinhaesquerda(i.descricao, 29));
    l << m.texto(QStringLiteral("Recebi o(s) produto(s) acima descritos"));
    l << m.texto(QStringLiteral("em perfeitas condições conforme combinado"));
    l << m.texto(QStringLiteral("Ass.:___________________________________"));
    l << m.texto(QStringLiteral("CPF / Nome do recebedor"));
    return l;
}

} // namespace quelvo::printing
