// Reading a recorded sale for its page reports, and the lists and texts those reports print.
#include "printing/report_data.h"

#include "common/formats.h"
#include "common/text.h"

#include <QDir>
#include <QFileInfo>

namespace quelvo::printing {

namespace {

QString data(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString hora(const QTime& t) {
    return t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : QString();
}

// A number in a column of its own: right-aligned, without the padding of its display format.
QString numero(const QString& exibido, int largura) {
    return alinhadireita(exibido.trimmed(), largura);
}

QString traco(int largura) {
    return QString(largura, u'-');
}

QString t(const store::Row& r, const char* campo) {
    return r.text(QString::fromLatin1(campo)).trimmed();
}

} // namespace

QString DadosVenda::descricaoItem(const closing::ItemRegistrado& i) const {
    const auto alternativa = descricoesAlternativas.constFind(i.item);
    return alternativa != descricoesAlternativas.cend() ? alternativa.value() : i.descricao;
}

const closing::ItemRegistrado* DadosVenda::itemPorChave(qint64 item) const {
    for (const auto& i : venda.itens)
        if (i.item == item) return &i;
    return nullptr;
}

CabecalhoLoja cabecalholoja(const store::Row& sistema, const QString& workDir) {
    CabecalhoLoja c;
    c.fantasia = t(sistema, "fantasia");
    c.razao = t(sistema, "razao");
    QString endereco = t(sistema, "endereco");
    if (const QString nro = t(sistema, "nro"); !nro.isEmpty())
        endereco += (endereco.isEmpty() ? QString() : QStringLiteral(", ")) + nro;
    if (const QString compl_ = t(sistema, "complemento"); !compl_.isEmpty())
        endereco += (endereco.isEmpty() ? QString() : QStringLiteral(" ")) + compl_;
    c.endereco_completo = endereco;
    c.bairro = t(sistema, "bairro");
    c.cidade = t(sistema, "cidade");
    c.uf = t(sistema, "uf");
    c.telefone = t(sistema, "telefone");
    c.email = t(sistema, "email");
    const QString logo = QDir(workDir).filePath(QStringLiteral("logo.bmp"));
    if (QFileInfo(logo).isFile()) c.logo = logo;
    return c;
}

Result<std::optional<DadosVenda>> carregadadosvenda(TerminalContext& ctx, qint64 numero) {
    store::Database& banco = ctx.banco();
    if (auto s = ctx.reabreSistema(); !s) return fail(s.error());
    auto existe = banco.scalar(QStringLiteral("SELECT numero FROM cupom WHERE numero=?"), {numero});
    if (!existe) return fail(existe.error());
    if (!existe.value().isValid()) return std::optional<DadosVenda>();

    auto venda = closing::carregavenda(banco, numero);
    if (!venda) return fail(venda.error());
    DadosVenda d;
    d.venda = std::move(venda.value());
    d.loja = cabecalholoja(ctx.sistema(), ctx.workDir());

    auto cliente = banco.firstRow(QStringLiteral("SELECT * FROM cliente WHERE codigo=?"), {d.venda.codigo});
    if (!cliente) return fail(cliente.error());
    const store::Row& c = cliente.value();
    d.cliente.codigo = d.venda.codigo;
    d.cliente.nome = c.isEmpty() ? d.venda.nome_cliente : t(c, "nome");
    if (!c.isEmpty()) {
        d.cliente.endereco = t(c, "endereco");
        d.cliente.numero = t(c, "numero");
        d.cliente.complemento = t(c, "complemento");
        d.cliente.bairro = t(c, "bairro");
        d.cliente.cidade = t(c, "cidade");
        d.cliente.uf = t(c, "uf");
        d.cliente.telefone = t(c, "fone");
        d.cliente.email = t(c, "email");
        d.cliente.cnpj = t(c, "cnpj");
        d.cliente.ie = t(c, "ie");
    }

    const QString nomeFuncionario = QStringLiteral("SELECT nome FROM funcion WHERE codigo=?");
    auto vendedor = banco.scalar(nomeFuncionario, {d.venda.vendedor});
    if (!vendedor) return fail(vendedor.error());
    d.nomevendedor = vendedor.value().toString().trimmed();
    auto atendente = banco.scalar(nomeFuncionario, {d.venda.atendente});
    if (!atendente) return fail(atendente.error());
    d.nomeatendente = atendente.value().toString().trimmed();

    auto ids = banco.firstRow(QStringLiteral("SELECT * FROM cupom9 WHERE numero=?"), {numero});
    if (!ids) return fail(ids.error());
    for (int n = 1; n <= 4; ++n) {
        IdentificadorVenda id;
        if (!ids->isEmpty()) {
            id.rotulo = ids->text(QStringLiteral("descricao_id%1").arg(n)).trimmed();
            id.valor = ids->text(QStringLiteral("id%1").arg(n)).trimmed();
        }
        d.identificadores.append(id);
    }

    auto entrega = closing::leenderecoentrega(banco, numero);
    if (!entrega) return fail(entrega.error());
    if (const auto& e = entrega.value();
        e && !(e->enderecoentrega + e->bairroentrega + e->cidadeentrega + e->obsentrega).trimmed().isEmpty())
        d.entrega = *e;

    // A serial number may have a cupom13 row without an alternative description: such a line keeps the
    // product's own description.
    auto alternativas = banco.rows(
        QStringLiteral("SELECT item,descricao_alternativa FROM cupom13 WHERE numero=? ORDER BY item"),
        {numero});
    if (!alternativas) return fail(alternativas.error());
    for (const store::Row& r : alternativas.value())
        if (const QString a = t(r, "descricao_alternativa"); !a.isEmpty())
            d.descricoesAlternativas.insert(r.integer(QStringLiteral("item")), a);

    auto vales = banco.rows(QStringLiteral("SELECT dup,numero_do_vale FROM cupom2 WHERE numero=?"), {numero});
    if (!vales) return fail(vales.error());
    for (const store::Row& r : vales.value())
        d.valesPagamento.insert(r.text(QStringLiteral("dup")), t(r, "numero_do_vale"));

    auto servicos = banco.rows(
        QStringLiteral("SELECT codigo,descricao,qtde,vlliquido FROM cupom3 WHERE numero=?"), {numero});
    if (!servicos) return fail(servicos.error());
    for (const store::Row& r : servicos.value())
        d.servicos.append({r.integer(QStringLiteral("codigo")), t(r, "descricao"),
                           r.decimal(QStringLiteral("qtde")), r.decimal(QStringLiteral("vlliquido"))});

    // Returned quantities belong to the sold lines by item; a reversal writes its own number into
    // cupom14.numero, so the sale's rows are found through its lines.
    auto devolucoes =
        banco.rows(QStringLiteral("SELECT d.item,d.qtde_devolvida FROM cupom14 d "
                                  "INNER JOIN cupom1 i ON i.item=d.item WHERE i.numero=? ORDER BY d.item"),
                   {numero});
    if (!devolucoes) return fail(devolucoes.error());
    for (const store::Row& r : devolucoes.value())
        d.devolucoes.append({r.integer(QStringLiteral("item")), r.decimal(QStringLiteral("qtde_devolvida"))});

    auto entregas =
        banco.rows(QStringLiteral("SELECT * FROM cupom11 WHERE numero=? ORDER BY item"), {numero});
    if (!entregas) return fail(entregas.error());
    for (const store::Row& r : entregas.value())
        d.entregas.append({t(r, "ref"), t(r, "descricao"), t(r, "un"), t(r, "marca"),
                           r.decimal(QStringLiteral("qtde")), r.date(QStringLiteral("data_para_entregar")),
                           r.time(QStringLiteral("hora_para_entrega"))});

    auto vouchers = banco.rows(
        QStringLiteral("SELECT documento,valor FROM cupom6 WHERE numero=? ORDER BY documento"), {numero});
    if (!vouchers) return fail(vouchers.error());
    for (const store::Row& r : vouchers.value())
        d.vales.append({t(r, "documento"), r.decimal(QStringLiteral("valor"))});

    return std::optional<DadosVenda>(std::move(d));
}

QList<ProdImpressao> linhasimpressao(const DadosVenda& d) {
    QList<ProdImpressao> linhas;
    for (const auto& i : d.venda.itens) {
        ProdImpressao p;
        p.ref = i.ref.trimmed();
        p.descricao = alinhaesquerda(d.descricaoItem(i), 40);
        p.un = i.un.trimmed();
        p.marca = i.marca.trimmed();
        p.qtde = formataqtde(i.qtde);
        p.preco = formatavalor(i.valor);
        p.desconto = formatavalor(i.desconto);
        p.total = formatavalor(d.venda.total_liquido(i));
        linhas.append(p);
    }
    return linhas;
}

QStringList listasimplificada(const DadosVenda& d) {
    const closing::VendaRegistrada& v = d.venda;
    QStringList linhas;
    for (const auto& i : v.itens)
        linhas << numero(QString::number(i.codigo), 5) + u' ' + alinhaesquerda(i.ref.trimmed(), 10) + u' ' +
                      alinhaesquerda(d.descricaoItem(i), 40) + u' ' + formataqtde(i.qtde) +
                      QStringLiteral(" x ") +
                      formata5(closing::valor_liquido_unitario(i.valor, i.desconto, v.taxa_desc_total)) +
                      QStringLiteral(" => ") + formatavalor(v.total_liquido(i));
    if (v.servicos > Decimal()) {
        linhas << traco(117);
        for (const auto& s : d.servicos)
            linhas << QStringLiteral(" Serviço  ") + numero(QString::number(s.codigo), 3) + u' ' +
                          alinhaesquerda(s.descricao, 40) + espacos(37) + formatavalor(s.vlliquido);
    }
    linhas << traco(117);
    for (const auto& p : v.pagamentos) {
        const QString forma = alinhaesquerda(p.forma.trimmed(), 35);
        const QString valor = formatavalor(p.valor);
        switch (p.evento) {
        case 0:
            linhas << QStringLiteral(" Pagamento     ") + forma + espacos(35) + valor;
            break;
        case 1:
            linhas << QStringLiteral(" Ct.Receber    ") + forma + u' ' + alinhaesquerda(data(p.venc), 10) +
                          espacos(5) + alinhaesquerda(p.dup, 13) + espacos(6) + valor;
            break;
        case 2:
            linhas << QStringLiteral(" TEF PAYGO     ") + forma + espacos(35) + valor;
            break;
        case 3:
        case 4:
            linhas << QStringLiteral(" Sem efeito    ") + forma + espacos(37) + valor;
            break;
        case 5:
            linhas << QStringLiteral(" VALE COMPRAS  ") + forma + u' ' +
                          alinhaesquerda(d.valesPagamento.value(p.dup), 13) + espacos(21) + valor;
            break;
        case 7:
            linhas << QStringLiteral(" CONVENIO      ") + forma + espacos(35) + valor;
            break;
        case 8:
            linhas << QStringLiteral(" TEF PAYER     ") + forma + espacos(35) + valor;
            break;
        default:
            linhas << QString();
        }
    }
    return linhas;
}

Result<QStringList> listamontado(store::Database& banco, const DadosVenda& d) {
    // The component columns under the kit's line: quantity, reference, description, unit, brand.
    const QString separador = espacos(20) + traco(12) + espacos(3) + traco(15) + u' ' + traco(45) + u' ' +
                              traco(2) + u' ' + traco(25);
    QStringList linhas;
    for (const auto& i : d.venda.itens) {
        linhas << alinhaesquerda(QStringLiteral("Cód. %1").arg(i.codigo), 20) +
                      numero(formataqtde(i.qtde), 12) + QStringLiteral(" x ") +
                      alinhaesquerda(i.ref.trimmed(), 15) + u' ' + alinhaesquerda(d.descricaoItem(i), 45) +
                      u' ' + alinhaesquerda(i.un.trimmed(), 2) + QStringLiteral(" R$ ") +
                      formatavalor(i.valor).trimmed() + QStringLiteral(" = ") +
                      formatavalor(i.qtde * i.valor).trimmed();
        auto componentes = banco.rows(
            QStringLiteral("SELECT qtde,ref,descricao,un,marca FROM prod1 WHERE produto=? ORDER BY codigo"),
            {i.codigo});
        if (!componentes) return fail(componentes.error());
        if (componentes->isEmpty()) continue;
        linhas << separador;
        for (const store::Row& c : componentes.value())
            linhas << espacos(21) + u'*' + numero(formataqtde(c.decimal(QStringLiteral("qtde"))), 10) +
                          QStringLiteral(" x ") + alinhaesquerda(t(c, "ref"), 15) + u' ' +
                          alinhaesquerda(t(c, "descricao"), 45) + u' ' + alinhaesquerda(t(c, "un"), 2) +
                          u' ' + alinhaesquerda(t(c, "marca"), 25);
        linhas << separador;
    }
    return linhas;
}

QStringList listadevolucao(const DadosVenda& d) {
    QStringList linhas;
    for (const auto& dev : d.devolucoes) {
        const closing::ItemRegistrado* i = d.itemPorChave(dev.item);
        if (!i) continue;
        linhas << alinhaesquerda(i->ref.trimmed(), 20) + u' ' + alinhaesquerda(d.descricaoItem(*i), 60) +
                      alinhaesquerda(i->marca.trimmed(), 20) + numero(formataqtde(dev.qtde_devolvida), 10) +
                      u' ' + numero(formatavalor(i->valor), 20) + u' ' +
                      formatavalor(dev.qtde_devolvida * i->valor);
    }
    return linhas;
}

Decimal totaldevolucao(const DadosVenda& d) {
    Decimal total;
    for (const auto& dev : d.devolucoes)
        if (const closing::ItemRegistrado* i = d.itemPorChave(dev.item))
            total += (dev.qtde_devolvida * i->valor).rounded(2, RoundingMode::HalfEven);
    return total;
}

ColunasPagamento colunaspagamento(const DadosVenda& d, int naEsquerda, int larguraForma, bool canhoto) {
    ColunasPagamento c;
    for (qsizetype n = 0; n < d.venda.pagamentos.size(); ++n) {
        const closing::PagamentoRegistrado& p = d.venda.pagamentos.at(n);
        const bool esquerda = n < naEsquerda;
        const QString depoisDaForma = canhoto && !esquerda ? QString() : QStringLiteral(" ");
        const QString linha = alinhaesquerda(p.forma.trimmed(), larguraForma) + depoisDaForma +
                              alinhaesquerda(data(p.venc), 10) + QStringLiteral("  ") + formatavalor(p.valor);
        (esquerda ? c.esquerda : c.direita) << linha;
    }
    return c;
}

ResumoVisivel resumovisivel(const closing::VendaRegistrada& v, Decimal desconto) {
    ResumoVisivel r;
    r.desconto = !desconto.isZero();
    r.servicos = !v.servicos.isZero();
    r.despesas = !v.despesas.isZero();
    r.encargos = !v.encargos.isZero();
    r.bruto = !(r.desconto && r.servicos && r.despesas && r.encargos);
    return r;
}

QString nomearquivopdf(qint64 numero) {
    return QStringLiteral("PD-%1.pdf").arg(numero);
}

EmailVenda emailvenda(const DadosVenda& d) {
    EmailVenda e;
    e.assunto = QStringLiteral("Venda ") + d.loja.fantasia;
    e.corpo << QStringLiteral("Venda Nr.:%1").arg(d.venda.numero)
            << QStringLiteral("Data.:") + data(d.venda.data) + QStringLiteral("  Hora.:") +
                   hora(d.venda.hora);
    if (d.venda.codigo != 1) e.corpo << QStringLiteral("Nome.:") + d.cliente.nome;
    return e;
}

QString barrasean13(QStringView codigo) {
    const auto digito = digitoean(codigo);
    if (codigo.size() < 12 || !digito) return {};
    // Left-hand odd (L) codes; the even ones (G) are the right-hand (R) codes reversed, R is L inverted.
    static constexpr const char* L[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                        "0110001", "0101111", "0111011", "0110111", "0001011"};
    static constexpr const char* Paridade[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                               "LGGLLG", "LGGGLG", "LGLGLG", "LGLGGL", "LGGLGL"};
    const auto r = [](int n) {
        QString s = QString::fromLatin1(L[n]);
        for (QChar& c : s)
            c = c == u'0' ? u'1' : u'0';
        return s;
    };
    QString digitos = codigo.left(12).toString() + QString::number(*digito);
    const int primeiro = digitos.at(0).digitValue();
    QString barras = QStringLiteral("101");
    for (int n = 1; n <= 6; ++n) {
        const int v = digitos.at(n).digitValue();
        if (Paridade[primeiro][n - 1] == 'L') {
            barras += QString::fromLatin1(L[v]);
        } else {
            QString g = r(v);
            std::reverse(g.begin(), g.end());
            barras += g;
        }
    }
    barras += QStringLiteral("01010");
    for (int n = 7; n <= 12; ++n)
        barras += r(digitos.at(n).digitValue());
    barras += QStringLiteral("101");
    return barras;
}

} // namespace quelvo::printing
