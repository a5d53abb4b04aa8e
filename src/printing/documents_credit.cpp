// The credit documents: the instalment booklet, the change voucher and the payment receipt of a title.
#include "common/formats.h"
#include "common/text.h"
#include "printing/documents_blocks.h"

namespace quelvo::printing {

using namespace blocos;

namespace {

// The customer's lines of the booklet and the voucher.
void dadosCliente(const ModeloImpressora& m, const ClienteDocumento& c, LinhasImpressas& l, bool comCep) {
    l << m.texto(QString::number(c.codigo) + u' ' + c.nome);
    if (c.temEndereco()) l << m.texto(c.endereco + QStringLiteral(", ") + c.numero + u' ' + c.complemento);
    if (!c.bairro.trimmed().isEmpty()) l << m.texto(c.bairro);
    const QString cidade = comCep ? (c.linhaCidade() + u' ' + c.cep.trimmed()).trimmed() : c.linhaCidade();
    if (!cidade.isEmpty()) l << m.texto(cidade);
    if (!c.cnpj.trimmed().isEmpty()) l << m.texto(QStringLiteral("CPF/CNPJ:") + c.cnpj);
    if (!c.ie.trimmed().isEmpty()) l << m.texto(QStringLiteral("RG/Insc.Estadual:") + c.ie);
}

} // namespace

LinhasImpressas carnepagamento(const Emissao& e, const VendaImpressa& d) {
    const ModeloImpressora& m = e.modelo;
    const closing::VendaRegistrada& v = d.venda;
    LinhasImpressas l;
    l << QByteArray() << m.fileira('-');
    l << m.expandido(centraliza(u"CARNE DE PAGAMENTO", m.largura / 2));
    l << m.fileira('-');
    l << m.texto(QStringLiteral("Terminal..:") + e.terminal);
    l << m.texto(QStringLiteral("Venda Nro.:") + QString::number(v.numero) + QStringLiteral(" Em:") +
                 data(v.data) + u' ' + v.hora.toString(QStringLiteral("hh:mm")));
    l << m.texto(QStringLiteral("Valor tot.:") + dinheiro(v.vl_total_geral()));
    ClienteDocumento c = d.cliente;
    c.codigo = v.codigo;
    dadosCliente(m, c, l, true);
    for (int k = 0; k < v.pagamentos.size(); ++k) {
        const closing::PagamentoRegistrado& p = v.pagamentos.at(k);
        if (p.evento != 1) continue;
        const QString documento = p.dup.left(12);
        l << m.fileira('-') << QByteArray();
        l << m.texto(QStringLiteral("Parcela Nr. ") + zeros(k + 1, 3));
        l << m.texto(QStringLiteral("Documento..: ")) + m.negrito(documento);
        l << m.texto(QStringLiteral("Vencimento.: ") + data(p.venc));
        l << m.texto(QStringLiteral("Valor R$...: ") + dinheiro(p.valor));
        if (const QByteArray barras = m.codigoDeBarras(documento); !barras.isEmpty()) l << barras;
    }
    l << m.fileira('-');
    termocompromisso(e, d, l);
    return l;
}

LinhasImpressas valecompras(const Emissao& e, const ClienteDocumento& cliente, const QDate& dia,
                            const ValeEmitido& vale) {
    const ModeloImpressora& m = e.modelo;
    LinhasImpressas l;
    l << QByteArray() << QByteArray() << m.fileira('-');
    l << m.texto(QStringLiteral("Terminal..:") + e.terminal);
    l << m.expandido(centraliza(u"VALE COMPRAS", m.largura / 2));
    l << m.fileira('-');
    dadosCliente(m, cliente, l, false);
    l << m.fileira('-');
    l << m.texto(QStringLiteral("Data.....:") + data(dia));
    l << m.texto(QStringLiteral("Vale Nro.:")) + m.negrito(vale.documento);
    l << m.texto(QStringLiteral("Valor R$.:") + dinheiro(vale.valor));
    if (const QByteArray barras = m.codigoDeBarras(vale.documento); !barras.isEmpty()) l << barras;
    l << QByteArray();
    return l;
}

LinhasImpressas comprovantepagamento(const Emissao& e, const TituloQuitado& t) {
    const ModeloImpressora& m = e.modelo;
    LinhasImpressas l;
    l << m.texto(QStringLiteral("        COMPROVANTE DE PAGAMENTO        "));
    l << m.texto(QStringLiteral("----------------------------------------"));
    l << m.texto(QStringLiteral("Terminal.........:") + e.terminal);
    l << m.texto(QStringLiteral("Data do documento:") + data(t.data));
    l << m.texto(QStringLiteral("Documento.......:") + t.documento);
    l << m.texto(QStringLiteral("Valor........R$.:") + dinheiro(t.valor));
    if (t.vlpgto > t.valor) {
        l << m.texto(QStringLiteral("Encargos ....R$.:") + dinheiro(t.vlpgto - t.valor));
        l << m.texto(QStringLiteral("Vl.Corrigido R$.:") + dinheiro(t.vlpgto));
    }
    l << m.texto(QStringLiteral("Vencimento :") + data(t.vencimento));
    l << m.texto(QStringLiteral("Nominal a ") + t.nome);
    l << m.texto(QStringLiteral("CPF / CNPJ :") + t.cnpj + QStringLiteral(" RG/IE:") + t.ie);
    if (!t.descricao.trimmed().isEmpty()) l << m.texto(t.descricao);
    l << m.texto(QStringLiteral(" "));
    if (t.juro > Decimal())
        l << m.texto(QStringLiteral("Juro......:") + dinheiro(t.juro) + QStringLiteral(" (") +
                     dinheiro(t.jurop).trimmed() + QStringLiteral("% ao Mes)"));
    if (t.multa > Decimal())
        l << m.texto(QStringLiteral("Multa.....:") + dinheiro(t.multa) + QStringLiteral(" (") +
                     dinheiro(t.multap).trimmed() + QStringLiteral(" %)"));
    l << m.texto(QStringLiteral("Data Pgto.:") + data(t.dtbaixa));
    l << m.texto(QStringLiteral("Vl. Pgto..:") + dinheiro(t.vlpgto));
    if (t.valor > t.vlpgto) l << m.texto(QStringLiteral("* * * > Pagamento parcial < * * *"));
    l << m.texto(QStringLiteral(" ")) << m.texto(QStringLiteral(" "));
    return l;
}

} // namespace quelvo::printing
