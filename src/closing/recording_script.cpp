// The recording script of a confirmed operation: reads the sale once and lets each writer add its part.
#include "closing/recording_parts.h"

#include "closing/document_numbers.h"
#include "closing/payment_methods.h"
#include "store/catalogue.h"

#include <algorithm>

#include <QStringList>

namespace quelvo::closing {

namespace roteiro {

QVariant valor(Decimal v) {
    return QVariant::fromValue(v.rounded(5, RoundingMode::HalfEven));
}

QVariant codigoOuNulo(qint64 codigo) {
    return codigo == 0 ? QVariant() : QVariant(codigo);
}

QVariant dataOuNula(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant horaOuNula(const QTime& t) {
    return t.isValid() ? QVariant(t) : QVariant();
}

QString cabe(const char* tabela, const char* coluna, const QString& texto) {
    const store::TableDef* t = store::findTable(tabela);
    const store::ColumnDef* c = t ? t->column(coluna) : nullptr;
    Q_ASSERT_X(c, "cabe", coluna);
    // PostgreSQL refuses a text longer than its column where the old store cut it: cut it here.
    if (c && c->type == store::ColumnType::Text && c->size > 0 && texto.size() > c->size)
        return texto.left(c->size);
    return texto;
}

namespace {

// Columns whose text names something: a document, an approval, a transaction, a delivery. Cut short, it
// would name something else (two sales could share a document), so it is never cut.
bool identificador(const char* coluna) {
    for (const char* nome : {"dup", "documento", "id", "caut", "nsu", "e2e", "cnpj"})
        if (QString::fromLatin1(coluna).compare(QLatin1StringView(nome), Qt::CaseInsensitive) == 0) return true;
    return false;
}

Result<QVariant> ajustado(const char* tabela, const char* coluna, const QVariant& v) {
    Q_ASSERT_X(store::findTable(tabela) && store::findTable(tabela)->column(coluna), "ajustado", coluna);
    if (v.typeId() != QMetaType::QString) return v;
    const QString texto = v.toString();
    const QString cabido = cabe(tabela, coluna, texto);
    if (cabido.size() < texto.size() && identificador(coluna))
        return fail(QStringLiteral("O identificador %1 não cabe em %2.%3: a operação não foi gravada !")
                        .arg(texto, QString::fromLatin1(tabela), QString::fromLatin1(coluna)));
    return QVariant(cabido);
}

} // namespace

Status Roteiro::executa(const QString& sql, const QVariantList& valores) {
    return jornal.add(sql, valores);
}

Status Roteiro::insere(const char* tabela, std::initializer_list<Campo> campos) {
    QStringList colunas, marcas;
    QVariantList valores;
    for (const Campo& c : campos) {
        auto v = ajustado(tabela, c.coluna, c.valor);
        if (!v) return fail(v.error());
        colunas << dialeto().id(c.coluna);
        marcas << QStringLiteral("?");
        valores << v.value();
    }
    Q_ASSERT_X(QStringList(colunas).removeDuplicates() == 0, "insere", tabela);
    return executa(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(dialeto().id(tabela), colunas.join(u','), marcas.join(u',')),
                   valores);
}

Status Roteiro::atualiza(const char* tabela, std::initializer_list<Campo> campos, const QString& onde,
                         const QVariantList& valoresOnde) {
    QStringList sets;
    QVariantList valores;
    for (const Campo& c : campos) {
        auto v = ajustado(tabela, c.coluna, c.valor);
        if (!v) return fail(v.error());
        sets << dialeto().id(c.coluna) + QStringLiteral("=?");
        valores << v.value();
    }
    valores << valoresOnde;
    return executa(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(dialeto().id(tabela), sets.join(u','), onde),
        valores);
}

Result<QList<Item>> leitens(TerminalContext& ctx) {
    auto linhas = ctx.dblocal().rows(QStringLiteral("SELECT * FROM venda ORDER BY rowid"));
    if (!linhas) return fail(linhas.error());
    QList<Item> itens;
    int posicao = 0;
    for (const store::Row& l : linhas.value()) {
        Item i;
        i.posicao = ++posicao;
        i.tipo = int(l.integer(QStringLiteral("tipo")));
        i.codigo = l.integer(QStringLiteral("codigo"));
        i.numero = l.text(QStringLiteral("numero"));
        i.ref = l.text(QStringLiteral("ref"));
        i.marca = l.text(QStringLiteral("marca"));
        i.descricao = l.text(QStringLiteral("descricao"));
        i.un = l.text(QStringLiteral("un"));
        i.serie = l.text(QStringLiteral("serie"));
        i.linha = l.text(QStringLiteral("linha"));
        i.descricao_alternativa = l.text(QStringLiteral("descricao_alternativa"));
        i.qtde = l.decimal(QStringLiteral("qtde"));
        i.valor = l.decimal(QStringLiteral("valor"));
        i.descontop = l.decimal(QStringLiteral("descontop"));
        i.liquidou = l.decimal(QStringLiteral("liquidou"));
        i.liquido = l.decimal(QStringLiteral("liquido"));
        i.bruto = l.decimal(QStringLiteral("bruto"));
        i.custo = l.decimal(QStringLiteral("custo"));
        i.vl_juro = l.decimal(QStringLiteral("vl_juro"));
        i.vl_multa = l.decimal(QStringLiteral("vl_multa"));
        i.devolucao = l.boolean(QStringLiteral("devolucao"));
        i.devolucao_fornecedor = l.boolean(QStringLiteral("devolucao_fornecedor"));
        i.destino = int(l.integer(QStringLiteral("destino")));
        i.cupom = l.integer(QStringLiteral("cupom"));
        i.codigocli = l.integer(QStringLiteral("codigocli"));
        i.item_devolvido = l.integer(QStringLiteral("numero_do_item_para_devolucao"));
        i.osnro = l.integer(QStringLiteral("osnro"));
        i.codigo_atendente = l.integer(QStringLiteral("codigo_atendente"));
        i.codigo_vendedor = l.integer(QStringLiteral("codigo_vendedor"));
        i.produto_nao_entregue = l.boolean(QStringLiteral("produto_nao_entregue"));
        i.data_entrega = l.date(QStringLiteral("data_entrega"));
        i.hora_entrega = l.time(QStringLiteral("hora_entrega"));
        itens << i;
    }
    return itens;
}

Result<QList<Parcela>> leparcelas(TerminalContext& ctx) {
    auto linhas = linhaspagamento(ctx.dblocal());
    if (!linhas) return fail(linhas.error());
    QList<Parcela> parcelas;
    int posicao = 0;
    for (const LinhaPagamento& l : linhas.value()) {
        Parcela p;
        p.posicao = ++posicao;
        p.venc = l.venc;
        p.valor = l.valor;
        // The confirmation sets every line's balance; a line it missed keeps its whole value.
        p.saldo = l.saldo.value_or(l.valor);
        p.pgto = l.pgto.value_or(false);
        p.forma = l.forma;
        p.evento = l.evento;
        p.numero = l.numero;
        p.descricao = l.descricao;
        p.imprimeadicional = l.imprimeadicional;
        p.imprimecarne = l.imprimecarne;
        if (l.bandeira_cartao) p.bandeira_cartao = *l.bandeira_cartao;
        p.rede = l.rede;
        p.NSU = l.NSU;
        p.cAut = l.cAut;
        p.cnpj_integradora = l.cnpj_integradora;
        p.e2e = l.e2e;
        if (l.tipo_integracao) p.tipo_integracao = *l.tipo_integracao;
        parcelas << p;
    }
    return parcelas;
}

Item itemservico(TerminalContext& ctx, qint64 vendedor, int posicao) {
    const SaleState& v = ctx.venda();
    Item i;
    i.posicao = posicao;
    i.tipo = 9;
    i.codigo = v.terminal_codigo_servico;
    i.descricao = v.terminal_descricao_servico;
    i.qtde = 1;
    i.valor = i.liquidou = i.liquido = i.bruto = v.terminal_valor_servico;
    i.codigo_vendedor = vendedor;
    i.servicoTerminal = true;
    return i;
}

Status gravacabecalho(Roteiro& r) {
    if (!r.vendaOuOS()) return {};
    const SaleState& v = r.ctx.venda();
    const bool devolucaoCompra =
        std::any_of(r.itens.cbegin(), r.itens.cend(), [](const Item& i) { return i.devolucao_fornecedor; });
    // Each column once: the old list named despesas twice, which neither engine accepts.
    if (Status s = r.insere(
            "cupom",
            {{"numero", r.n.numero},
             {"data", r.hoje},
             {"hora", r.agora},
             {"codigo", r.cliente},
             {"produtos", valor(v.Venda_Total_Bruto - v.Venda_Total_MO)},
             {"despesas", valor(0)},
             {"servicos", valor(v.Venda_Total_MO + v.terminal_valor_servico)},
             {"desconto", valor(r.dados.descontoProdutos)},
             {"arredondamento", valor(r.dados.arredondamento)},
             {"taxa_desc_total", valor(r.dados.junta_descontos ? r.dados.percentualDesconto : Decimal())},
             {"encargos", valor(r.dados.encargos)},
             {"total", valor(r.dados.totalAPagar)},
             {"movimento", r.n.movimento},
             {"vendedor", r.vendedor},
             {"terminal", r.ctx.terminal().nome},
             {"id", r.dados.identificador},
             {"turno_numero", r.ctx.turno().turno_numero},
             {"numero_receita_filial", r.n.numero},
             {"filial_geradora_da_receita", r.ctx.sistema().integer(QStringLiteral("filial"))},
             {"chave_compra", devolucaoCompra ? r.dados.chaveCompra : QString()},
             {"gravacao", r.n.gravacao}});
        !s)
        return s;
    // Any of the four identifiers is kept, the first one typed or not.
    if (!v.Venda_ID1.isEmpty() || !v.Venda_ID2.isEmpty() || !v.Venda_ID3.isEmpty() ||
        !v.Venda_ID4.isEmpty()) {
        const store::Row& path = r.ctx.path();
        if (Status s = r.insere("cupom9", {{"numero", r.n.numero},
                                           {"id1", v.Venda_ID1},
                                           {"id2", v.Venda_ID2},
                                           {"id3", v.Venda_ID3},
                                           {"id4", v.Venda_ID4},
                                           {"descricao_id1", path.text(QStringLiteral("idpdv1"))},
                                           {"descricao_id2", path.text(QStringLiteral("idpdv2"))},
                                           {"descricao_id3", path.text(QStringLiteral("idpdv3"))},
                                           {"descricao_id4", path.text(QStringLiteral("idpdv4"))}});
            !s)
            return s;
    }
    if (!v.enderecoentrega.isEmpty())
        if (Status s = r.insere("cupom10", {{"numero", r.n.numero},
                                            {"enderecoentrega", v.enderecoentrega},
                                            {"bairroentrega", v.bairroentrega},
                                            {"cidadeentrega", v.cidadeentrega},
                                            {"obsentrega", v.obsentrega}});
            !s)
            return s;
    if (v.pre_venda_Conferida) {
        const bool conferente = v.Codigo_conferente > 0;
        if (Status s = r.insere(
                "cupom8", {{"numero", r.n.numero},
                           {"conferencia_aprovada", true},
                           {"conferente", conferente ? QVariant(v.Codigo_conferente) : QVariant()},
                           {"data_conferencia", conferente ? dataOuNula(v.data_conferencia) : QVariant()},
                           {"hora_conferencia", conferente ? horaOuNula(v.hora_conferencia) : QVariant()},
                           {"data_prevenda", v.tem_pre_venda ? dataOuNula(v.data_pre_venda) : QVariant()},
                           {"hora_prevenda", v.tem_pre_venda ? horaOuNula(v.hora_pre_venda) : QVariant()}});
            !s)
            return s;
    }
    return gravavale(r);
}

Status gravaordemservico(Roteiro& r) {
    const qint64 os = r.ctx.venda().numero_os_carregada;
    if (os <= 0) return {};
    auto ordem = r.banco().firstRow(QStringLiteral("SELECT status_baixar FROM os WHERE numero=?"), {os});
    if (!ordem) return fail(ordem.error());
    if (ordem.value().isEmpty()) return {};
    const QString baixar = ordem.value().text(QStringLiteral("status_baixar")).trimmed();
    if (baixar == u"1") {
        const store::Row& sistema = r.ctx.sistema();
        if (Status s = r.atualiza("os",
                                  {{"dtbaixa", r.hoje},
                                   {"status", QStringLiteral("B")},
                                   {"movimento", r.n.movimento},
                                   {"codigo_usuario", sistema.integer(QStringLiteral("codigo"))},
                                   {"filial", sistema.integer(QStringLiteral("filial"))},
                                   {"numero_cupom", r.n.numero}},
                                  QStringLiteral("numero=?"), {os});
            !s)
            return s;
        return r.atualiza("cupom", {{"osnumero", os}}, QStringLiteral("numero=?"), {r.n.numero});
    }
    if (baixar == u"2") return r.atualiza("os", {{"status_baixar", 3}}, QStringLiteral("numero=?"), {os});
    return {};
}

Status gravaentrega(Roteiro& r) {
    if (!r.teleEntrega()) return {};
    const SaleState& v = r.ctx.venda();
    const QVariant prometido =
        v.Venda_Produto_Dt_Entrega.isValid()
            ? QVariant(QDateTime(v.Venda_Produto_Dt_Entrega, v.Venda_Produto_Hr_Entrega.isValid()
                                                                 ? v.Venda_Produto_Hr_Entrega
                                                                 : QTime(0, 0)))
            : QVariant();
    return r.insere("cupom12", {{"numero", r.n.numero},
                                {"data", r.hoje},
                                {"hora", r.agora},
                                {"status", 0},
                                {"cliente", r.dados.cliente != 0 ? r.dados.cliente : 1},
                                {"codigo_entregador", r.dados.vendedor != 0 ? r.dados.vendedor : 1},
                                {"id", identificadorEntrega(r.n.numero)},
                                {"data_hora_entrega", prometido}});
}

} // namespace roteiro

Result<RoteiroGravado> montaroteiro(TerminalContext& ctx, const DadosFechamento& dados,
                                    const NumerosGravacao& n, store::Journal& jornal) {
    using namespace roteiro;
    // The customer-ledger routine that spreads a payment on account over the open titles is not on
    // this terminal yet; recording the movements without it would take money for titles left open.
    if (dados.tipo_operacao == OperacaoPagamentoPorConta)
        return fail(QStringLiteral("Recebimento por conta ainda não disponível neste terminal !"));

    Roteiro r(ctx, dados, n, jornal);
    const QDateTime agora = ctx.clock().now();
    r.hoje = agora.date();
    r.agora = QTime(agora.time().hour(), agora.time().minute(), agora.time().second());
    const SaleState& venda = ctx.venda();
    r.cliente = dados.cliente != 0 ? dados.cliente : venda.Venda_Codigo_Cliente.trimmed().toLongLong();
    r.vendedor = dados.vendedor != 0 ? dados.vendedor : venda.Venda_Vendedor_Codigo;
    r.atendente = ctx.operador().atendenteCodigo;
    r.nomeCliente = venda.Venda_cliente_Nome;

    auto parcelas = leparcelas(ctx);
    if (!parcelas) return fail(parcelas.error());
    r.parcelas = parcelas.value();
    if (r.vendaOuOS()) {
        auto itens = leitens(ctx);
        if (!itens) return fail(itens.error());
        r.itens = itens.value();
        // The service charge is one more line of the script only: the local sale is left as it is, so
        // a recording confirmed again does not charge it twice.
        if (venda.terminal_codigo_servico > 0)
            r.itens << itemservico(ctx, r.vendedor, int(r.itens.size()) + 1);
    }

    for (auto parte : {gravaoperacao, gravacabecalho, gravaitens, gravaparcelas, gravaconvenio,
                       gravaordemservico, gravaentrega, gravadevolvidos, gravadevolucaocompra})
        if (Status s = parte(r); !s) return fail(s.error());
    return r.resultado;
}

} // namespace quelvo::closing
