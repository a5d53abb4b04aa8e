// The shared pieces of the text documents, and what a document takes from the settings.
#include "printing/documents_blocks.h"

#include "common/formats.h"
#include "common/text.h"

#include <QDir>
#include <QFile>

namespace quelvo::printing {

Emissao emissao(TerminalContext& ctx, const ModeloImpressora& modelo) {
    Emissao e;
    e.modelo = modelo;
    e.terminal = ctx.terminal().nome;
    const store::Row& path = ctx.path();
    e.codigoDeBarras = path.boolean(QStringLiteral("ZV_Imprimir_Codigo_de_Barra_Comprovante"));
    for (int i = 0; i < 4; ++i) {
        e.idpdv[i] = path.text(QStringLiteral("idpdv%1").arg(i + 1));
        e.termos[i] = path.text(QStringLiteral("ZV_termo_cupom80mm_%1").arg(i + 1));
    }
    return e;
}

QStringList letermo(TerminalContext& ctx) {
    QFile::remove(
        QDir(QDir(ctx.workDir()).filePath(QStringLiteral("temp"))).filePath(QStringLiteral("termo.txt")));
    const QString texto = letextodados(ctx, QStringLiteral("documentos"), QStringLiteral("termo.txt"));
    if (texto.trimmed().isEmpty()) return {};
    return texto.split(u'\n');
}

namespace blocos {

QString dinheiro(Decimal v) {
    return formatavalor(v);
}

QString quantidade(Decimal v) {
    return formataqtde(v);
}

QString data(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString hora(const QTime& t) {
    return t.toString(QStringLiteral("hh:mm:ss"));
}

void identificacaovenda(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l) {
    const ModeloImpressora& m = e.modelo;
    const closing::VendaRegistrada& v = d.venda;
    const ClienteDocumento& c = d.cliente;
    l << m.texto(QStringLiteral("Terminal..:") + e.terminal);
    l << m.texto(QStringLiteral("Nro.......:") + zeros(v.numero, 6));
    l << m.texto(QStringLiteral("Emitido em:") + data(v.data) + QStringLiteral("    Hora ") + hora(v.hora));
    l << m.texto(QStringLiteral("Vendedor..:") + QString::number(v.vendedor) + QStringLiteral(" - ") +
                 d.nomevendedor);
    l << m.texto(QStringLiteral("Cliente...:") + QString::number(v.codigo) + u' ' + c.nome);
    if (c.temEndereco()) l << m.texto(c.linhaEndereco());
    const auto seHouver = [&](const QString& valor, const QString& texto) {
        if (!valor.trimmed().isEmpty()) l << m.texto(texto);
    };
    seHouver(c.bairro, c.bairro);
    seHouver(c.linhaCidade(), c.cidade + u' ' + c.uf);
    seHouver(c.fone, c.fone);
    seHouver(c.cnpj, QStringLiteral("CNPJ / CPF ") + c.cnpj);
    seHouver(c.ie, QStringLiteral("Insc.Estadual / RG ") + c.ie);
}

void enderecoentrega(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l) {
    if (!d.entrega) return;
    const ModeloImpressora& m = e.modelo;
    l << m.fileira('-');
    l << m.texto(QStringLiteral("       * * * > ENDERECO DE ENTREGA < * * *  "));
    l << m.fileira('-');
    for (const QString& campo : {d.entrega->enderecoentrega, d.entrega->bairroentrega,
                                 d.entrega->cidadeentrega, d.entrega->obsentrega})
        if (!campo.trimmed().isEmpty()) l << m.texto(campo);
}

void identificadores(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l) {
    if (!d.identificacao) return;
    const ModeloImpressora& m = e.modelo;
    l << m.fileira('-');
    for (int i = 0; i < 4; ++i)
        if (!(*d.identificacao)[i].trimmed().isEmpty())
            l << m.texto(e.idpdv[i] + u' ' + (*d.identificacao)[i]);
    l << m.fileira('-');
}

namespace {

void assinatura(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l) {
    const ModeloImpressora& m = e.modelo;
    l << m.texto(QStringLiteral("   "));
    l << m.texto(QStringLiteral("Ass.:___________________________________"));
    l << m.texto(QStringLiteral("     ") + QString::number(d.venda.codigo) + u' ' + d.cliente.nome);
}

} // namespace

void termocompromisso(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l) {
    if (e.termo.isEmpty()) return;
    const ModeloImpressora& m = e.modelo;
    l << m.texto(QStringLiteral("   ")) << m.texto(QStringLiteral("   "));
    l << m.texto(QStringLiteral("    T E R M O   D E   C O M P R O M I S S O     "));
    l << m.texto(QStringLiteral("   "));
    for (const QString& linha : e.termo)
        l << m.texto(linha);
    assinatura(e, d, l);
}

void termoscupom(const Emissao& e, const VendaImpressa& d, LinhasImpressas& l) {
    bool algum = false;
    for (const QString& t : e.termos)
        if (!t.trimmed().isEmpty()) {
            l << e.modelo.texto(t);
            algum = true;
        }
    if (algum) assinatura(e, d, l);
}

} // namespace blocos

} // namespace quelvo::printing
