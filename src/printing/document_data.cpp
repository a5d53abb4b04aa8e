// Reading a recorded sale with what its text documents print.
#include "printing/document_data.h"

namespace quelvo::printing {

QString ClienteDocumento::linhaEndereco() const {
    return endereco + u' ' + numero + u' ' + complemento;
}

QString ClienteDocumento::linhaCidade() const {
    return (cidade.trimmed() + u' ' + uf.trimmed()).trimmed();
}

QString VendaImpressa::descricao(const closing::ItemRegistrado& i) const {
    const QString alternativa = descricao_alternativa.value(i.item);
    return alternativa.trimmed().isEmpty() ? i.descricao : alternativa;
}

Result<ClienteDocumento> carregacliente(store::Database& banco, qint64 codigo) {
    ClienteDocumento c;
    c.codigo = codigo;
    auto r = banco.firstRow(
        QStringLiteral("SELECT nome,endereco,numero,complemento,bairro,cidade,uf,cep,fone,email,"
                       "cnpj,ie FROM cliente WHERE codigo=?"),
        {codigo});
    if (!r) return fail(r.error());
    const store::Row& l = r.value();
    if (l.isEmpty()) return c;
    const auto t = [&l](const char* campo) { return l.text(QString::fromLatin1(campo)); };
    c.nome = t("nome");
    c.endereco = t("endereco");
    c.numero = t("numero");
    c.complemento = t("complemento");
    c.bairro = t("bairro");
    c.cidade = t("cidade");
    c.uf = t("uf");
    c.cep = t("cep");
    c.fone = t("fone");
    c.email = t("email");
    c.cnpj = t("cnpj");
    c.ie = t("ie");
    return c;
}

Result<VendaImpressa> carregavendaimpressa(store::Database& banco, qint64 numero) {
    auto venda = closing::carregavenda(banco, numero);
    if (!venda) return fail(venda.error());
    VendaImpressa d;
    d.venda = std::move(venda).value();
    const closing::VendaRegistrada& v = d.venda;

    auto vendedor = banco.scalar(QStringLiteral("SELECT nome FROM funcion WHERE codigo=?"), {v.vendedor});
    if (!vendedor) return fail(vendedor.error());
    d.nomevendedor = vendedor.value().toString();

    auto cliente = carregacliente(banco, v.codigo);
    if (!cliente) return fail(cliente.error());
    d.cliente = cliente.value();
    if (d.cliente.nome.isEmpty()) d.cliente.nome = v.nome_cliente;

    auto entrega = closing::leenderecoentrega(banco, numero);
    if (!entrega) return fail(entrega.error());
    d.entrega = entrega.value();

    auto ids = banco.firstRow(QStringLiteral("SELECT id1,id2,id3,id4 FROM cupom9 WHERE numero=?"), {numero});
    if (!ids) return fail(ids.error());
    if (!ids->isEmpty())
        d.identificacao =
            std::array<QString, 4>{ids->text(QStringLiteral("id1")), ids->text(QStringLiteral("id2")),
                                   ids->text(QStringLiteral("id3")), ids->text(QStringLiteral("id4"))};

    auto alternativas =
        banco.rows(QStringLiteral("SELECT item,descricao_alternativa FROM cupom13 WHERE numero=? "
                                  "AND descricao_alternativa IS NOT NULL"),
                   {numero});
    if (!alternativas) return fail(alternativas.error());
    for (const store::Row& r : alternativas.value())
        d.descricao_alternativa.insert(r.integer(QStringLiteral("item")),
                                       r.text(QStringLiteral("descricao_alternativa")));

    // What the sale's payment methods ask of the printed receipt.
    auto formas = banco.firstRow(
        QStringLiteral("SELECT SUM(CASE WHEN imprimirtermo IS TRUE THEN 1 ELSE 0 END) AS termo,"
                       "SUM(CASE WHEN imprimeadicional IS TRUE THEN 1 ELSE 0 END) AS adicional FROM formas "
                       "WHERE descricao IN (SELECT forma FROM cupom2 WHERE numero=?)"),
        {numero});
    if (!formas) return fail(formas.error());
    d.imprimetermo = formas->integer(QStringLiteral("termo")) > 0;
    d.imprimeadicional = formas->integer(QStringLiteral("adicional")) > 0;

    auto vales = banco.rows(
        QStringLiteral("SELECT documento,valor FROM cupom6 WHERE numero=? ORDER BY documento"), {numero});
    if (!vales) return fail(vales.error());
    for (const store::Row& r : vales.value())
        d.vales << ValeEmitido{r.text(QStringLiteral("documento")), r.decimal(QStringLiteral("valor"))};

    auto entregas = banco.rows(
        QStringLiteral("SELECT ref,descricao,un,marca,qtde FROM cupom11 WHERE numero=? ORDER BY item"),
        {numero});
    if (!entregas) return fail(entregas.error());
    for (const store::Row& r : entregas.value())
        d.entregas << ItemParaEntregar{r.text(QStringLiteral("ref")), r.text(QStringLiteral("descricao")),
                                       r.text(QStringLiteral("un")), r.text(QStringLiteral("marca")),
                                       r.decimal(QStringLiteral("qtde"))};

    // Returned quantities are found by item alone: item keys are unique across sales, and a reversal
    // writes its own number in cupom14.numero.
    auto devolucoes =
        banco.rows(QStringLiteral("SELECT d.qtde_devolvida,i.valor,p.ref,p.descricao,p.marca FROM cupom14 d "
                                  "JOIN cupom1 i ON i.item=d.item LEFT JOIN produtos p ON p.codigo=i.codigo "
                                  "WHERE i.numero=? AND d.qtde_devolvida>0 ORDER BY i.item"),
                   {numero});
    if (!devolucoes) return fail(devolucoes.error());
    for (const store::Row& r : devolucoes.value())
        d.devolucoes << ItemDevolvido{r.text(QStringLiteral("ref")), r.text(QStringLiteral("descricao")),
                                      r.text(QStringLiteral("marca")),
                                      r.decimal(QStringLiteral("qtde_devolvida")),
                                      r.decimal(QStringLiteral("valor"))};
    return d;
}

Result<QList<TituloQuitado>> carregatitulosquitados(store::Database& banco, qint64 numero) {
    auto linhas = banco.rows(
        QStringLiteral(
            "SELECT cr.nro,cr.data,cr.vencimento,cr.dtbaixa,cr.documento,cr.nome,cr.descricao,cr.valor,"
            "cr.vlpgto,cr.juro,cr.multa,cr.jurop,cr.multap,c.cnpj,c.ie FROM cupom16 q "
            "JOIN cr ON cr.nro=q.cr_nro LEFT JOIN cliente c ON c.codigo=cr.codigo "
            "WHERE q.numero=? ORDER BY q.cr_nro"),
        {numero});
    if (!linhas) return fail(linhas.error());
    QList<TituloQuitado> titulos;
    for (const store::Row& r : linhas.value()) {
        TituloQuitado t;
        t.nro = r.integer(QStringLiteral("nro"));
        t.data = r.date(QStringLiteral("data"));
        t.vencimento = r.date(QStringLiteral("vencimento"));
        t.dtbaixa = r.date(QStringLiteral("dtbaixa"));
        t.documento = r.text(QStringLiteral("documento"));
        t.nome = r.text(QStringLiteral("nome"));
        t.descricao = r.text(QStringLiteral("descricao"));
        t.cnpj = r.text(QStringLiteral("cnpj"));
        t.ie = r.text(QStringLiteral("ie"));
        t.valor = r.decimal(QStringLiteral("valor"));
        t.vlpgto = r.decimal(QStringLiteral("vlpgto"));
        t.juro = r.decimal(QStringLiteral("juro"));
        t.multa = r.decimal(QStringLiteral("multa"));
        t.jurop = r.decimal(QStringLiteral("jurop"));
        t.multap = r.decimal(QStringLiteral("multap"));
        titulos << t;
    }
    return titulos;
}

} // namespace quelvo::printing
