// The additional sale data without its window.
#include "closing/sale_data.h"

#include "common/safe_text.h"
#include "common/text.h"

#include "customers/register.h"
#include "store/catalogue.h"
#include "store/cities.h"

namespace quelvo::closing {

namespace {

// What a text column of the catalogue holds; the whole text when the column is not a bounded text.
QString cabe(const QString& texto, const char* tabela, const char* coluna) {
    const store::TableDef* t = store::findTable(tabela);
    const store::ColumnDef* c = t ? t->column(coluna) : nullptr;
    return c && c->size > 0 ? texto.left(c->size) : texto;
}

} // namespace

QString mensagemNaoEncontrado() {
    return QStringLiteral("O cadastro solicitado não foi encontrado !");
}

QString mensagemSemCliente() {
    return QStringLiteral("Selecione um cliente ou crie o cadastro !");
}

Result<AberturaDadosVenda> abredadosvenda(TerminalContext& ctx) {
    SaleState& v = ctx.venda();
    if (v.Venda_Codigo_Cliente.trimmed().isEmpty() && v.terminal_consumidor > 0) {
        v.Venda_Codigo_Cliente = QString::number(v.terminal_consumidor);
        v.Venda_cliente_Nome = v.terminal_nome_consumidor;
    }
    if (auto s = ctx.reabrePath(); !s) return fail(s.error());

    AberturaDadosVenda a;
    for (int i = 0; i < 4; ++i) {
        const QString rotulo = ctx.path().text(QStringLiteral("idpdv%1").arg(i + 1)).trimmed();
        a.rotulos[size_t(i)] = rotulo.isEmpty() ? QStringLiteral("Identificador %1").arg(i + 1) : rotulo;
    }
    CamposDadosVenda& c = a.campos;
    c.id1 = v.Venda_ID1;
    c.id2 = v.Venda_ID2;
    c.id3 = v.Venda_ID3;
    c.id4 = v.Venda_ID4;
    c.enderecoentrega = v.enderecoentrega;
    c.bairroentrega = v.bairroentrega;
    c.cidadeentrega = v.cidadeentrega;
    c.obsentrega = v.obsentrega;
    if (v.Venda_Vendedor_Codigo > 0) c.vendedor = QString::number(v.Venda_Vendedor_Codigo);
    c.nomevendedor = v.Venda_Vendedor_Nome;
    if (v.terminal_codigo_servico > 0) {
        c.servico = QString::number(v.terminal_codigo_servico);
        c.descricaoservico = v.terminal_descricao_servico;
        c.valorservico = v.terminal_valor_servico;
    }

    const QString codigo = v.Venda_Codigo_Cliente.trimmed();
    a.consumidor = codigo.isEmpty() || codigo.toLongLong() == v.terminal_consumidor;
    if (a.consumidor) return a;
    c.codigo = codigo;
    auto cliente = clientedadosvenda(ctx.banco(), codigo.toLongLong());
    if (!cliente) return fail(cliente.error());
    if (cliente.value()) {
        // The service charge on screen is the sale's, which may have been changed since it was chosen.
        mostracliente(c, *cliente.value(), false);
        a.clienteEncontrado = true;
    }
    return a;
}

Result<std::optional<ClienteDadosVenda>> clientedadosvenda(store::Database& banco, qint64 codigo) {
    auto row = banco.firstRow(
        QStringLiteral(
            "SELECT codigo,nome,cnpj,ie,endereco,numero,complemento,bairro,cep,cidade,uf,fone,email_nfe,"
            "servico_cobrar_taxa,servico_codigo FROM cliente WHERE codigo=?"),
        {codigo});
    if (!row) return fail(row.error());
    if (row.value().isEmpty()) return std::optional<ClienteDadosVenda>{};
    const store::Row& r = row.value();
    auto t = [&r](const char* coluna) { return r.text(QString::fromLatin1(coluna)); };
    ClienteDadosVenda c;
    c.codigo = r.integer(QStringLiteral("codigo"));
    c.nome = t("nome");
    c.cnpj = t("cnpj");
    c.ie = t("ie");
    c.endereco = t("endereco");
    c.numero = t("numero");
    c.complemento = t("complemento");
    c.bairro = t("bairro");
    c.cep = t("cep");
    c.cidade = t("cidade");
    c.uf = t("uf");
    c.fone = t("fone");
    c.email_nfe = t("email_nfe");
    const qint64 servico = r.integer(QStringLiteral("servico_codigo"));
    if (r.boolean(QStringLiteral("servico_cobrar_taxa")) && servico > 0) {
        auto s = buscaservicocliente(banco, servico);
        if (!s) return fail(s.error());
        if (s.value())
            c.servico = ClienteDadosVenda::Servico{s.value()->codigo, s.value()->descricao, s.value()->valor};
    }
    return std::optional<ClienteDadosVenda>{std::move(c)};
}

void mostracliente(CamposDadosVenda& campos, const ClienteDadosVenda& cliente, bool servico) {
    campos.codigo = QString::number(cliente.codigo);
    campos.nome = cliente.nome;
    campos.cnpj = cliente.cnpj;
    campos.ie = cliente.ie;
    campos.endereco = cliente.endereco;
    campos.numero = cliente.numero;
    campos.complemento = cliente.complemento;
    campos.bairro = cliente.bairro;
    campos.cep = cliente.cep;
    campos.cidade = cliente.cidade;
    campos.uf = cliente.uf;
    campos.fone = cliente.fone;
    campos.email = cliente.email_nfe;
    if (!servico) return;
    if (cliente.servico) {
        campos.servico = QString::number(cliente.servico->codigo);
        campos.descricaoservico = cliente.servico->descricao;
        campos.valorservico = cliente.servico->valor;
    } else {
        limpaservico(campos);
    }
}

void limpacliente(CamposDadosVenda& campos) {
    for (QString* s : {&campos.codigo, &campos.nome, &campos.cnpj, &campos.ie, &campos.endereco,
                       &campos.numero, &campos.complemento, &campos.bairro, &campos.cep, &campos.cidade,
                       &campos.uf, &campos.fone, &campos.email})
        s->clear();
}

void limpaservico(CamposDadosVenda& campos) {
    campos.servico.clear();
    campos.descricaoservico.clear();
    campos.valorservico = Decimal();
}

void carregaentrega(CamposDadosVenda& campos) {
    const QString endereco = campos.endereco.trimmed() + QStringLiteral(", ") + campos.numero.trimmed() +
                             u' ' + campos.complemento.trimmed();
    campos.enderecoentrega = cabe(endereco.trimmed(), "cupom10", "enderecoentrega");
    campos.bairroentrega = cabe(campos.bairro.trimmed(), "cupom10", "bairroentrega");
    campos.cidadeentrega =
        cabe((campos.cidade.trimmed() + u' ' + campos.uf.trimmed()).trimmed(), "cupom10", "cidadeentrega");
    campos.obsentrega = cabe(campos.fone.trimmed(), "cupom10", "obsentrega");
}

Result<TCadastro_cliente> destinatario(store::Database& banco, const CamposDadosVenda& campos) {
    TCadastro_cliente d;
    d.codigo = campos.codigo.trimmed().toLongLong();
    d.cnpj = campos.cnpj.trimmed();
    d.ie = campos.ie.trimmed();
    d.nome = campos.nome.trimmed();
    d.endereco = campos.endereco.trimmed();
    d.numero = campos.numero.trimmed();
    d.complemento = campos.complemento.trimmed();
    d.bairro = campos.bairro.trimmed();
    d.cep = campos.cep.trimmed();
    d.cidade = campos.cidade.trimmed();
    d.uf = campos.uf.trimmed();
    d.fone = campos.fone.trimmed();
    d.email = campos.email.trimmed();
    auto id = store::idcidade(banco, d.cidade, d.uf);
    if (!id) return fail(id.error());
    d.id_cidade = id.value();
    return d;
}

Result<ConfirmacaoDadosVenda> confirmadadosvenda(TerminalContext& ctx, const CamposDadosVenda& digitados) {
    // As typed or pasted, less what no store keeps alike (NUL, lone surrogate halves).
    CamposDadosVenda campos = digitados;
    for (QString* c : {&campos.codigo, &campos.nome, &campos.cnpj, &campos.ie, &campos.endereco, &campos.numero,
                       &campos.complemento, &campos.bairro, &campos.cep, &campos.cidade, &campos.uf, &campos.fone,
                       &campos.email, &campos.id1, &campos.id2, &campos.id3, &campos.id4, &campos.enderecoentrega,
                       &campos.bairroentrega, &campos.cidadeentrega, &campos.obsentrega, &campos.vendedor,
                       &campos.nomevendedor, &campos.servico, &campos.descricaoservico})
        *c = textoseguro(*c);
    const QString codigo = campos.codigo.trimmed();
    if (!codigo.isEmpty()) {
        // A code nobody has would leave the sale with a customer the store does not know.
        auto achado = ctx.banco().scalar(QStringLiteral("SELECT codigo FROM cliente WHERE codigo=?"),
                                         {codigo.toLongLong()});
        if (!achado) return fail(achado.error());
        if (!achado.value().isValid() || achado.value().isNull()) return fail(mensagemNaoEncontrado());
    }
    auto registro = destinatario(ctx.banco(), campos);
    if (!registro) return fail(registro.error());

    SaleState& v = ctx.venda();
    v.terminal_NFe_Destinatario = registro.value();
    v.Venda_ID1 = campos.id1.trimmed();
    v.Venda_ID2 = campos.id2.trimmed();
    v.Venda_ID3 = campos.id3.trimmed();
    v.Venda_ID4 = campos.id4.trimmed();
    v.enderecoentrega = campos.enderecoentrega.trimmed();
    v.bairroentrega = campos.bairroentrega.trimmed();
    v.cidadeentrega = campos.cidadeentrega.trimmed();
    v.obsentrega = campos.obsentrega.trimmed();
    v.terminal_codigo_servico = campos.servico.trimmed().toLongLong();
    v.terminal_descricao_servico = campos.descricaoservico.trimmed();
    v.terminal_valor_servico = campos.valorservico;
    if (!campos.vendedor.trimmed().isEmpty()) {
        v.Venda_Vendedor_Codigo = campos.vendedor.trimmed().toLongLong();
        v.Venda_Vendedor_Nome = campos.nomevendedor.trimmed();
    }
    if (codigo.isEmpty()) return ConfirmacaoDadosVenda::SemCliente;

    const TCadastro_cliente& d = v.terminal_NFe_Destinatario;
    v.Venda_Codigo_Cliente = QString::number(d.codigo);
    v.Venda_cliente_Nome = d.nome;
    v.Venda_Produto_complementos = d.complemento;
    v.terminal_cliente_finalizar = d.codigo;
    return ConfirmacaoDadosVenda::Fechada;
}

void clientedavenda(SaleState& venda, qint64 codigo, const QString& nome) {
    venda.Venda_Codigo_Cliente = QString::number(codigo);
    venda.Venda_cliente_Nome = nome;
    venda.terminal_cliente_finalizar = codigo;
}

} // namespace quelvo::closing
