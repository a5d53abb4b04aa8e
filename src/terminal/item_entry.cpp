// The item field, the entry row and writing lines of the current sale.
#include "terminal/item_entry.h"

#include "common/access.h"
#include "common/safe_text.h"
#include "common/text.h"
#include "store/product_lookup.h"
#include "store/products.h"
#include "terminal/scale_label.h"

namespace quelvo::terminal {

using store::Row;

namespace {

// What the search window receives of an ambiguous look-up: a first page; it browses the rest itself.
constexpr int PaginaDeBusca = 500;
// Descriptions are cut to this many characters both when a product fills the row and when a line
// is written.
constexpr int TamanhoDescricao = 60;

const QString SemPreco = QStringLiteral("Ítem sem preço de venda: não é possível calcular a quantidade !");
const QString DescontoInvalido = QStringLiteral("Percentual de desconto inválido !");

// A prefix number: digits, "," and "." (read as ","), nothing else.
std::optional<Decimal> numeroDoPrefixo(const QString& texto) {
    // Only digits and the two decimal marks count; any other character, a space or a minus sign
    // included, makes the whole text no number, so "3a" is not read as 3.
    if (texto.isEmpty()) return std::nullopt;
    for (QChar c : texto)
        if (!((c >= u'0' && c <= u'9') || c == u',' || c == u'.')) return std::nullopt;
    QString t = texto;
    // Both marks reach Decimal::parse as ',', so "2.5" and "2,5" give the same number.
    t.replace(u'.', u',');
    return Decimal::parse(t);
}

// The product's price floor: its list price less its maximum discount, or the list price itself
// when that works out to nothing.
Decimal pisoDoProduto(const Row& p) {
    const Decimal venda = p.decimal(QStringLiteral("venda"));
    // The floor is rounded to cents: a list price of 10 with a maximum discount of 15 gives 10 −
    // 1.5 = 8.50. A maximum discount of 100 or more gives 0 or less, and then the list price
    // itself is the floor.
    const Decimal vlminimo = comoValor(venda - venda * p.decimal(QStringLiteral("desconto")) / Decimal(100));
    return vlminimo > Decimal() ? vlminimo : venda;
}

// Wraps the exact Decimal in a QVariant of that type for the statement values.
QVariant dec(Decimal d) {
    return QVariant::fromValue(d);
}

} // namespace

// All four windows must be given; the assert checks this only in debug builds. A missing pre-sale
// window is replaced by a PreSalesUnavailable that m_semPrevenda owns, so the rest of the class
// calls m_janelas.prevenda without checking for null.
ItemEntry::ItemEntry(TerminalContext& ctx, Janelas janelas) : m_ctx(ctx), m_janelas(janelas) {
    Q_ASSERT(m_janelas.busca && m_janelas.similar && m_janelas.consulta && m_janelas.cliente);
    if (!m_janelas.prevenda) {
        m_semPrevenda = std::make_unique<PreSalesUnavailable>();
        m_janelas.prevenda = m_semPrevenda.get();
    }
    // Quick mode hides the discount field from the start; novoprod applies the same rule after
    // every line.
    m_row.descontoVisivel = !modoRapido();
}

ItemEntry::~ItemEntry() = default;

SaleState& ItemEntry::venda() {
    return m_ctx.venda();
}

// Reads the shared sale state on each call, so a change of operation form takes effect at the next
// keystroke.
bool ItemEntry::modoRapido() const {
    return m_ctx.venda().formaoperacao == OperacaoRapida;
}

// Reads a terminal option by its Latin-1 name from the path configuration.
bool ItemEntry::opcao(const char* campo) const {
    return m_ctx.path().boolean(QString::fromLatin1(campo));
}

// falha shows a refusal, while alerta shows a warning titled "* * *" with the Aviso kind.
void ItemEntry::falha(const QString& mensagem) {
    m_ctx.dialogs().recusa(mensagem);
}

void ItemEntry::alerta(const QString& mensagem) {
    m_ctx.dialogs().avisa(mensagem, Aviso, QStringLiteral("* * *"));
}

void ItemEntry::limpaRef() {
    m_row.edtref.clear();
}

void ItemEntry::fechaSerie() {
    m_row.serieVisivel = false;
    m_row.edt_serie.clear();
    m_row.lbref = rotuloProduto();
}

Desfecho ItemEntry::foco(Foco f) const {
    Desfecho d;
    d.foco = f;
    return d;
}

// --- Item field ------------------------------------------------------------------------------------

std::optional<QChar> ItemEntry::filtraTeclaItem(QChar tecla) {
    // A comma typed in the item field is stored as '.', so prefix numbers are always typed with
    // one mark. Enter, Esc and the apostrophe never reach the field.
    if (tecla == u',') return QChar(u'.');
    if (tecla == u'\n' || tecla == QChar(0x1b) || tecla == u'\'') return std::nullopt;
    return tecla;
}

bool ItemEntry::teclaPrefixo(QChar tecla) {
    // The text already typed in the field is the prefix's number. With an empty field the key is
    // no prefix, and false leaves it to the caller.
    const QString texto = m_row.edtref.trimmed();
    if (texto.isEmpty()) return false;
    auto& v = venda();
    const auto numero = numeroDoPrefixo(texto);
    switch (tecla.unicode()) {
    // For example, "3" then '*' sets the quantity to 3.000 and drops any total given with '/'.
    // Text that is not a number with '*' resets the quantity to 1.
    case u'*':
        if (numero) {
            // A quantity replaces a line total given before it.
            m_row.edtqtde = comoQtde(*numero);
            m_row.edtsubtotal = Decimal();
            v.Venda_Definiu_Subtotal = false;
            v.Venda_Subtotal_definido = Decimal();
            v.Venda_Produto_Vl_Total = Decimal();
        } else {
            m_row.edtqtde = 1;
        }
        break;
    // '-', '=' and '/' are prefixes only in quick mode. In normal mode they return false. Without
    // a number, '-' clears the discount, and the discount field is shown only while a discount is
    // set.
    case u'-':
        if (!modoRapido()) return false;
        m_row.edtdescontop = numero ? comoValor(*numero) : Decimal();
        m_row.descontoVisivel = m_row.edtdescontop > Decimal();
        break;
    case u'=':
        if (!modoRapido()) return false;
        m_row.edtvalor = numero ? comoQtde(*numero) : Decimal();
        break;
    // A line total sets the quantity to 1 until a product is known. preenche then divides the
    // total by the price: "10" then '/' and then a product at 4.000 gives a quantity of 2.500.
    case u'/':
        if (!modoRapido()) return false;
        if (numero) {
            const Decimal total = comoValor(*numero);
            m_row.edtsubtotal = total;
            v.Venda_Definiu_Subtotal = true;
            v.Venda_Subtotal_definido = total;
            v.Venda_Produto_Vl_Total = total;
            m_row.edtqtde = 1;
        } else {
            m_row.edtsubtotal = Decimal();
            v.Venda_Definiu_Subtotal = false;
            v.Venda_Subtotal_definido = Decimal();
            v.Venda_Produto_Vl_Total = Decimal();
        }
        break;
    default:
        return false;
    }
    // Every accepted prefix empties the field, so the next text typed is the item itself.
    limpaRef();
    return true;
}

Desfecho ItemEntry::confirmaItem() {
    // Typed, scanned or pasted: less what no store keeps alike (NUL, lone surrogate halves).
    const QString texto = textoseguro(m_row.edtref).trimmed();
    m_row.edtref = texto;
    // An empty field opens the product search with no filter. A product picked there warns of low
    // stock even at a minimum of zero. Cancelling only returns the focus to the item field.
    if (texto.isEmpty()) {
        Row p;
        if (escolhe(FiltroProdutos{}, p) != Busca::Achou) return foco(Foco::Ref);
        avisoEstoqueBaixo(p, true);
        preenche(p, false, false);
        return concluiPreenchimento(true);
    }
    if (texto == QStringLiteral(".")) return similar();

    // Scale labels are tried first, so a range code such as "52…" is read as a scale label when
    // the mask decodes it and its scale code is known. Only when etiquetaBalanca returns nothing
    // does the code reach the range prefixes: 51 receivable title, 53 payable title, 52 pre-sale,
    // 54 customer card.
    if (texto.size() == 13 && gtinvalido(texto)) {
        // A shop's own barcodes may also begin with 2: a label whose scale code is unknown goes on
        // to the ordinary look-ups instead of being refused outright.
        if (texto.startsWith(u'2'))
            if (auto d = etiquetaBalanca(texto)) return *d;
        if (opcao("ZV_Habilitar_Range_Codigo_de_Barras")) {
            if (texto.startsWith(QStringLiteral("52"))) return etiquetaPrevenda(texto);
            if (texto.startsWith(QStringLiteral("54"))) return cartaoCliente(texto);
            if (texto.startsWith(QStringLiteral("51"))) return titulo(texto, true);
            if (texto.startsWith(QStringLiteral("53"))) return titulo(texto, false);
        }
    }

    Row p;
    // Erro means the failure was already shown, and the row is reset without a second message. A
    // search the operator abandoned (Desistiu) gets the same "not found" warning as a code that
    // matched nothing.
    switch (buscaproduto(texto, p)) {
    case Busca::Achou:
        preenche(p, false, false);
        return concluiPreenchimento(true);
    case Busca::Erro:
        return novoprod();
    case Busca::NaoAchou:
    case Busca::Desistiu:
        break;
    }
    return naoEncontrado();
}

// Writes the chosen product at once: there is no price check, and the stock is shown with three
// decimals.
Desfecho ItemEntry::buscaRapida() {
    Row p;
    if (escolhe(FiltroProdutos{}, p) != Busca::Achou) return foco(Foco::Ref);
    avisoEstoqueBaixo(p, true);
    preenche(p, false, true);
    return gravaItem();
}

// The flag stays on across lines until novoprod clears it after each line. While it is on, a
// filled product opens the price-check window before it is written.
Desfecho ItemEntry::alternaConsultaPreco() {
    if (!modoRapido()) {
        falha(QStringLiteral("Consulta de preço não habilitada para este modo de operação do módulo !"));
        return foco(Foco::Mantem);
    }
    auto& v = venda();
    v.Venda_Produto_Consulta = !v.Venda_Produto_Consulta;
    m_row.lbdescricao = v.Venda_Produto_Consulta ? rotuloConsultaPreco() : rotuloDescricao();
    m_row.lbdescricaoAlerta = v.Venda_Produto_Consulta;
    return foco(Foco::Ref);
}

Desfecho ItemEntry::naoVendivel() {
    falha(QStringLiteral("Não é possível vender esse ítem !"));
    return novoprod();
}

Desfecho ItemEntry::naoEncontrado() {
    alerta(QStringLiteral("O ítem solicitado não foi encontrado ?"));
    return novoprod();
}

// An inactive product counts as absent, giving an empty optional rather than an error. Only a
// failed query is an error.
Result<std::optional<Row>> ItemEntry::produtoPorCodigo(qint64 codigo) {
    auto r = m_ctx.banco().firstRow(QStringLiteral("SELECT * FROM produtos WHERE codigo=? AND ") +
                                        store::activeProductCondition(),
                                    {codigo});
    if (!r) return fail(r.error());
    if (r.value().isEmpty()) return std::optional<Row>();
    return std::optional<Row>(r.value());
}

// The search window returns only a code, so the product is read again: one made inactive or
// deleted after it was listed gives NaoAchou. A failed read is shown here and gives Erro.
ItemEntry::Busca ItemEntry::escolhe(const FiltroProdutos& filtro, Row& achado) {
    const auto codigo = m_janelas.busca->escolheProduto(m_ctx, filtro);
    if (!codigo) return Busca::Desistiu;
    auto p = produtoPorCodigo(*codigo);
    if (!p) {
        falha(p.error());
        return Busca::Erro;
    }
    if (!p.value()) return Busca::NaoAchou;
    achado = *p.value();
    return Busca::Achou;
}

// Look-ups found here warn of low stock only when the product has a positive minimum. Every Erro
// result has already shown its message.
ItemEntry::Busca ItemEntry::buscaproduto(const QString& texto, Row& achado) {
    auto& banco = m_ctx.banco();
    auto achou = [&](const Row& p) {
        achado = p;
        avisoEstoqueBaixo(achado, false);
        return Busca::Achou;
    };
    auto escolhido = [&](FiltroProdutos filtro) {
        const Busca b = escolhe(filtro, achado);
        if (b == Busca::Achou) avisoEstoqueBaixo(achado, false);
        return b;
    };

    // Exact codes first: they are what a scanner types and they hit an index at once.
    for (auto busca : {store::productByBarcode, store::productByReference}) {
        auto r = busca(banco, texto);
        if (!r) {
            falha(r.error());
            return Busca::Erro;
        }
        if (!r.value().isEmpty()) return achou(r.value());
    }

    // At most PaginaDeBusca rows are read. A single match is taken directly, and several matches
    // open the search window with those rows as its first page.
    auto prefixo = store::productsByReferencePrefix(banco, texto, PaginaDeBusca);
    if (!prefixo) {
        falha(prefixo.error());
        return Busca::Erro;
    }
    if (prefixo.value().size() == 1) return achou(prefixo.value().first());
    if (prefixo.value().size() > 1)
        return escolhido({FiltroProdutos::Tipo::Referencia, texto, prefixo.value()});

    // Each space becomes "%* " and a '*' is added at the end, so "PARAFUSO 10" becomes "PARAFUSO%*
    // 10*" before productsByText reads it.
    QString padrao = texto;
    padrao.replace(u' ', QStringLiteral("%* "));
    padrao += u'*';
    auto palavras = store::productsByText(banco, padrao, PaginaDeBusca);
    if (!palavras) {
        falha(palavras.error());
        return Busca::Erro;
    }
    if (palavras.value().size() == 1) return achou(palavras.value().first());
    if (palavras.value().size() > 1)
        return escolhido({FiltroProdutos::Tipo::Texto, padrao, palavras.value()});
    return Busca::NaoAchou;
}

// With qualquerMinimo, stock at or below the minimum warns while the stock is not negative:
// minimum 0 with stock 0 warns. Without it, only a positive minimum warns, and negative stock
// warns too. Minimum 5, stock 3 and average 10 suggest "7,00" units.
void ItemEntry::avisoEstoqueBaixo(const Row& produto, bool qualquerMinimo) {
    if (!opcao("ZV_Mostrar_Mensagem_Estoque_baixo")) return;
    const Decimal minimo = produto.decimal(QStringLiteral("minimo"));
    const Decimal estoque = produto.decimal(QStringLiteral("qtde"));
    const bool baixo = minimo >= estoque && (qualquerMinimo ? estoque >= Decimal() : minimo > Decimal());
    if (!baixo) return;
    m_ctx.dialogs().beep();
    alerta(QStringLiteral("Estoque baixo - Sugestão de compra: ") +
           textoValor(produto.decimal(QStringLiteral("medio")) - estoque) + QStringLiteral(" unidades !"));
}

// mantemQtdePreco keeps the price already in the row, as a scale label set it. estoqueComoQtde
// shows the stock with three decimals instead of two. The closing recalculaLinha brings the
// discount, unit net and subtotal in line with the new values.
void ItemEntry::preenche(const Row& p, bool mantemQtdePreco, bool estoqueComoQtde) {
    auto& v = venda();
    const QDateTime agora = m_ctx.clock().now();
    const qint64 codigo = p.integer(QStringLiteral("codigo"));

    // An edit of the description, or its authorization, granted for the previous product does not
    // carry over to this one.
    m_row.descricaoEditavel = false;
    m_row.btnedtdescricaoHabilitado = true;
    v.descricao_alterada = false;
    m_descricaoAutorizada.clear();

    v.Venda_Produto_Similar = p.text(QStringLiteral("similar"));
    v.Venda_Produto_Codigo = codigo;
    m_row.edtref = p.text(QStringLiteral("ref"));
    v.Venda_Produto_Marca = limpatexto(p.text(QStringLiteral("marca")));
    v.Venda_Produto_Barra = p.text(QStringLiteral("barra"));
    m_row.edtdescricao = limpatexto(p.text(QStringLiteral("descricao"))).left(TamanhoDescricao);
    v.descricao_produto = m_row.edtdescricao;
    m_row.edtun = p.text(QStringLiteral("un"));

    v.Venda_Produto_Estoque = estoqueproduto(p);
    m_row.lbestoque =
        estoqueComoQtde ? textoQtde(v.Venda_Produto_Estoque) : textoValor(v.Venda_Produto_Estoque);

    v.Venda_Produto_Dt_Compra = p.date(QStringLiteral("data_ultima_compra"));
    v.Venda_Produto_Dt_Venda = p.date(QStringLiteral("data_ultima_venda"));
    v.Venda_Produto_Cod_Grupo = p.integer(QStringLiteral("codigo_grupo"));
    v.Venda_Produto_Linha = p.text(QStringLiteral("linha"));

    // A quantity of zero or less left in the row becomes 1 before the price can turn a total into
    // a quantity.
    if (m_row.edtqtde <= Decimal()) m_row.edtqtde = 1;

    const Decimal lista = p.decimal(QStringLiteral("venda"));
    Decimal oferta = lista;
    // When the offer price cannot be read, the error is shown and the list price is used.
    if (auto o = store::precooferta(m_ctx.banco(), codigo, lista, agora))
        oferta = o.value();
    else
        falha(o.error());
    // In quick mode a price typed with '=' wins over the offer price, and a total given with '/'
    // becomes a quantity at that price. In normal mode any discount is cleared, because it is
    // typed after the product.
    if (modoRapido()) {
        if (m_row.edtvalor.isZero()) m_row.edtvalor = comoQtde(oferta);
        if (v.Venda_Produto_Vl_Total > Decimal() && m_row.edtvalor > Decimal())
            m_row.edtqtde = comoQtde(v.Venda_Produto_Vl_Total / m_row.edtvalor);
    } else {
        if (!mantemQtdePreco) m_row.edtvalor = comoQtde(oferta);
        m_row.edtdescontop = Decimal();
    }

    v.Venda_Produto_Vl_Preco = lista;
    v.Venda_Produto_Vl_Custo = p.decimal(QStringLiteral("custo"));
    v.Venda_Produto_Prateleira = p.text(QStringLiteral("prateleira"));
    v.Venda_Produto_Box = p.text(QStringLiteral("box"));
    v.Venda_Produto_Vl_Minimo = pisoDoProduto(p);
    if (auto o = store::emoferta(m_ctx.banco(), codigo, agora)) v.promocao = o.value();
    v.Venda_Produto_vBCSTRet = p.decimal(QStringLiteral("vBCSTRet"));
    v.Venda_Produto_vICMSSTRet = p.decimal(QStringLiteral("vICMSSTRet"));
    v.Venda_Produto_pST = p.decimal(QStringLiteral("pST"));
    v.tipovenda = VendaProduto;
    recalculaLinha();
}

// Normal mode stops at the quantity field. Quick mode writes the line at once; with price checking
// on it first asks the price-check window, and when the window declines, the row is reset and
// nothing is written.
Desfecho ItemEntry::concluiPreenchimento(bool comConsulta) {
    if (!modoRapido()) return foco(Foco::Qtde);
    auto& v = venda();
    if (comConsulta && v.Venda_Produto_Consulta) {
        const ConsultaPreco item{m_row.edtref,          v.Venda_Produto_Barra, m_row.edtdescricao,
                                 v.Venda_Produto_Marca, m_row.edtun,           v.Venda_Produto_Vl_Preco,
                                 m_row.edtvalor};
        v.Venda_Confirmar = m_janelas.consulta->confirmaVenda(m_ctx, item);
        if (!v.Venda_Confirmar) return novoprod();
    }
    return gravaItem();
}

// The product is read again, so a product made inactive since it was filled is treated like having
// no product. Without a product or a similar group, the field is only cleared.
Desfecho ItemEntry::similar() {
    auto& v = venda();
    if (v.Venda_Produto_Codigo == 0 || v.Venda_Produto_Similar.trimmed().isEmpty()) {
        limpaRef();
        return foco(Foco::Ref);
    }
    auto atual = produtoPorCodigo(v.Venda_Produto_Codigo);
    if (!atual) {
        falha(atual.error());
        return novoprod();
    }
    if (!atual.value()) {
        limpaRef();
        return foco(Foco::Ref);
    }
    const Row anterior = *atual.value();
    const auto escolhido = m_janelas.similar->escolheSimilar(m_ctx, anterior);
    if (!escolhido) {
        // The entry row still holds the product it held: show its reference again.
        m_row.edtref = anterior.text(QStringLiteral("ref"));
        return foco(Foco::Ref);
    }
    auto p = produtoPorCodigo(*escolhido);
    if (!p) {
        falha(p.error());
        return novoprod();
    }
    if (!p.value()) return naoEncontrado();
    preenche(*p.value(), false, false);
    return concluiPreenchimento(true);
}

// An empty result means "not a known scale label", and confirmaItem goes on to the other look-ups.
// A Desfecho means the label was handled, errors included. When several products share a scale
// code, the lowest codigo wins.
std::optional<Desfecho> ItemEntry::etiquetaBalanca(const QString& texto) {
    const auto etiqueta =
        decodificaEtiqueta(texto, m_ctx.sistema().text(QStringLiteral("balanca_mascara_leitura")));
    if (!etiqueta) return std::nullopt;
    auto r = m_ctx.banco().firstRow(QStringLiteral("SELECT * FROM produtos WHERE codigo_balanca=? AND ") +
                                        store::activeProductCondition() +
                                        QStringLiteral(" ORDER BY codigo LIMIT 1"),
                                    {etiqueta->codigo});
    if (!r) {
        falha(r.error());
        return novoprod();
    }
    if (r.value().isEmpty()) return std::nullopt;
    const Row& p = r.value();
    auto& v = venda();
    auto oferta = store::precooferta(m_ctx.banco(), p.integer(QStringLiteral("codigo")),
                                     p.decimal(QStringLiteral("venda")), m_ctx.clock().now());
    if (!oferta) {
        falha(oferta.error());
        return novoprod();
    }
    const Decimal preco = comoQtde(oferta.value());
    m_row.edtvalor = preco;
    // A total of 12.50 at 25.000 gives a quantity of 0.500. The total also becomes the defined
    // line total, so the line writes 12.50 exactly instead of recomputing it from quantity times
    // price.
    if (etiqueta->total) {
        // The label's total is what the customer pays; the quantity is what it buys.
        const Decimal total = comoValor(*etiqueta->total);
        if (preco <= Decimal()) {
            falha(SemPreco);
            return novoprod();
        }
        // The quantity keeps three decimals: a total of 0.01 at 100.000 gives 0.0001, which rounds
        // to 0.000 and is refused below.
        const Decimal qtde = comoQtde(total / preco);
        // A label that buys nothing must not fall through to one unit at the full price.
        if (qtde <= Decimal()) return naoVendivel();
        m_row.edtqtde = qtde;
        v.Venda_Produto_Vl_Total = total;
        v.Venda_Definiu_Subtotal = true;
        v.Venda_Subtotal_definido = total;
    } else {
        // A label that carries the weight sells that weight at the current price.
        const Decimal peso = comoQtde(*etiqueta->peso);
        if (peso <= Decimal()) return naoVendivel();
        m_row.edtqtde = peso;
    }
    // The label's price and quantity are already in the row, and preenche keeps them
    // (mantemQtdePreco).
    preenche(p, true, false);
    if (modoRapido()) return concluiPreenchimento(true);
    // In normal mode the quantity and price come from the label, so the focus goes straight to the
    // discount.
    return foco(Foco::Descontop);
}

Desfecho ItemEntry::etiquetaPrevenda(const QString& texto) {
    auto& v = venda();
    auto& dblocal = m_ctx.dblocal();
    // A sale with an amount to pay is stored under the label as a pre-sale and then emptied. With
    // nothing to pay, the label's pre-sale is loaded instead. Approved outside charges block
    // storing, because the sale could then not be emptied.
    if (m_row.edtpgto > Decimal()) {
        if (auto aprovadas = temaprovadas(dblocal); !aprovadas || aprovadas.value()) {
            limpaRef();
            if (!aprovadas) falha(aprovadas.error());
            else m_ctx.dialogs().recusa(mensagemaprovadas());
            return foco(Foco::Ref);
        }
        auto numero = m_janelas.prevenda->guardaPrevenda(m_ctx, texto);
        limpaRef();
        if (!numero) {
            // An error with empty text means the window was cancelled, and nothing is shown.
            if (!numero.error().isEmpty()) falha(numero.error());
            return foco(Foco::Ref);
        }
        v.Venda_Prevenda_Numero_Ultima = zeros(numero.value(), 6);
        // Failures in emptying the sale or refreshing the totals are shown but do not stop the
        // rest.
        if (auto s = limpavenda(dblocal); !s) falha(s.error());
        if (auto s = soma(false); !s) falha(s.error());
        return foco(Foco::Ref);
    }
    auto carga = m_janelas.prevenda->carregaPrevenda(m_ctx, texto);
    limpaRef();
    if (!carga) {
        if (!carga.error().isEmpty()) falha(carga.error());
        return foco(Foco::Ref);
    }
    v.Venda_Prevenda_Carregada_Numero = carga->numero;
    v.pre_venda_formas = carga->comFormas;
    if (auto s = soma(false); !s) falha(s.error());
    Desfecho d = foco(Foco::Ref);
    // A pre-sale that brought its payment lines goes straight to the closing screen, with
    // forma_pgto 1 telling that screen so.
    if (carga->comFormas) {
        d.tela = Tela::Fechamento;
        d.passagem = passagem();
        d.passagem.forma_pgto = 1;
    }
    return d;
}

// The scanned card code is looked up as the customer's id. When several customers share it, the
// one with the lowest codigo is used.
Desfecho ItemEntry::cartaoCliente(const QString& texto) {
    auto r = m_ctx.banco().firstRow(
        QStringLiteral("SELECT codigo,nome FROM cliente WHERE id=? ORDER BY codigo LIMIT 1"), {texto});
    limpaRef();
    if (!r) {
        falha(r.error());
        return foco(Foco::Ref);
    }
    if (r.value().isEmpty()) {
        falha(QStringLiteral("O cliente solicitado não foi encontrado !"));
        return foco(Foco::Ref);
    }
    const qint64 codigo = r.value().integer(QStringLiteral("codigo"));
    m_janelas.cliente->carregaDestinatario(m_ctx, codigo);
    defineCliente(codigo, r.value().text(QStringLiteral("nome")));
    return foco(Foco::Ref);
}

namespace {
// Open titles only: settled and cancelled ones keep their documents (a balance title repeats the
// document of the one it came from), so they must not hide the open one.
QString tituloAberto(bool receber, const char* chave) {
    // Only the table and the key column are spliced into the text. Both come from fixed choices in
    // this file, and the document itself is bound.
    return QStringLiteral("SELECT * FROM %1 WHERE %2=? AND baixado IS NOT TRUE AND anulado IS NOT TRUE "
                          "ORDER BY nro LIMIT 1")
        .arg(receber ? QStringLiteral("cr") : QStringLiteral("cp"), QString::fromLatin1(chave));
}
} // namespace

Desfecho ItemEntry::titulo(const QString& texto, bool receber) {
    auto& v = venda();
    auto& banco = m_ctx.banco();
    // A receivable title and a payable title each need their own right. The autoriza call may ask
    // the operator for it through the dialogs.
    if (!autoriza(banco, m_ctx.dialogs(), m_ctx.operador(),
                  receber ? DireitoTituloReceber : DireitoTituloPagar)) {
        falha(QStringLiteral("Usuário não autorizado a realizar a operação !"));
        limpaRef();
        return foco(Foco::Ref);
    }
    Row t;
    // The code is tried first as the title's document and then as its number, and the first open
    // title found wins.
    for (const char* chave : {"documento", "numero"}) {
        auto r = banco.firstRow(tituloAberto(receber, chave), {texto});
        if (!r) {
            falha(r.error());
            return novoprod();
        }
        if (!r.value().isEmpty()) {
            t = r.value();
            break;
        }
    }
    if (t.isEmpty()) {
        falha(QStringLiteral("O título solicitado não foi encontrado !!"));
        return novoprod();
    }
    const qint64 dono = t.integer(QStringLiteral("codigo"));
    // A sale that already has a customer accepts only that customer's titles. A sale without one
    // takes the title's owner as its customer.
    if (!v.Venda_Codigo_Cliente.isEmpty() && v.Venda_Codigo_Cliente.toLongLong() != dono) {
        falha(QStringLiteral("O título não é do cliente solicitado. Selecione o cliente adequado !!"));
        limpaRef();
        v.tipovenda = VendaProduto;
        return foco(Foco::Ref);
    }
    m_janelas.cliente->carregaDestinatario(m_ctx, dono);
    defineCliente(dono, t.text(QStringLiteral("nome")));

    // novoprod clears the previous row, and the tipovenda it resets is set again below.
    novoprod();
    const QString documento = t.text(QStringLiteral("documento"));
    const Decimal valor = t.decimal(QStringLiteral("valor"));
    const Decimal juro = receber ? t.decimal(QStringLiteral("juro")) : Decimal();
    const Decimal multa = receber ? t.decimal(QStringLiteral("multa")) : Decimal();
    // For a receivable, interest and fine are added: 100 + 2 + 1.50 gives 103.50. A payable title
    // carries its face value only.
    const Decimal total = valor + juro + multa;
    QString descricao = t.text(QStringLiteral("descricao")).trimmed();
    // An empty description becomes "RECTO. " + document + " VENC." + due date in dd/MM/yyyy for a
    // receivable, and the document alone for a payable.
    if (descricao.isEmpty())
        descricao = receber ? QStringLiteral("RECTO. ") + documento + QStringLiteral(" VENC.") +
                                  t.date(QStringLiteral("vencimento")).toString(QStringLiteral("dd/MM/yyyy"))
                            : documento;

    // The title's nro stands as the line code. gravaTitulo reads the title again by it and finds
    // its line by it.
    v.Venda_Produto_Codigo = t.integer(QStringLiteral("nro"));
    m_row.edtref = documento;
    m_row.edtdescricao = limpatexto(descricao).left(TamanhoDescricao);
    v.descricao_produto = m_row.edtdescricao;
    m_row.lbestoque = textoValor(Decimal());
    m_row.edtqtde = 1;
    m_row.edtvalor = total;
    m_row.edtdescontop = Decimal();
    v.Venda_Produto_Vl_Liquido = total;
    v.Venda_Produto_Vl_Preco = total;
    // The floor keeps the face value without interest and fine.
    v.Venda_Produto_Vl_Minimo = valor;
    v.Venda_Produto_Vl_Juro = juro;
    v.Venda_Produto_Vl_Multa = multa;
    v.tipovenda = receber ? VendaTituloReceber : VendaTituloPagar;
    recalculaLinha();
    // In quick mode the focus never stays in the discount field, so Enter there could never come:
    // the title goes into the sale at once.
    if (modoRapido()) return gravaItem();
    return foco(Foco::Descontop);
}

// --- The other entry fields ------------------------------------------------------------------------

Foco ItemEntry::focoAoEntrar(Foco campo) const {
    switch (campo) {
    case Foco::Descricao:
    case Foco::Qtde:
    case Foco::Valor:
    case Foco::Descontop:
    case Foco::Subtotal:
    case Foco::Pgto:
        if (modoRapido() && !m_ctx.venda().Venda_Produto_Devolucao) return Foco::Ref;
        return campo;
    default:
        return campo;
    }
}

// Enter walks description or serial → quantity → price → discount and then writes the line. In a
// quick-mode return, Enter in the price writes at once, because the discount field cannot take the
// focus there.
Desfecho ItemEntry::enterNoCampo(Foco campo) {
    switch (campo) {
    case Foco::Descricao:
    case Foco::Serie:
        return foco(Foco::Qtde);
    case Foco::Qtde:
        return foco(Foco::Valor);
    case Foco::Valor:
        if (modoRapido() && venda().Venda_Produto_Devolucao) return gravaItem();
        return foco(Foco::Descontop);
    case Foco::Descontop:
    case Foco::Subtotal:
    case Foco::Pgto:
        return gravaItem();
    default:
        return foco(Foco::Mantem);
    }
}

std::optional<QChar> ItemEntry::teclaNumerica(Foco, QChar tecla) {
    // The serial field stays open with what was typed in it until the line is written: closing it
    // on the first digit of a discount would drop the serial from the line without a word.
    if (tecla == u'.') return QChar(u',');
    // Digits, the comma and backspace pass; every other key is swallowed.
    if ((tecla >= u'0' && tecla <= u'9') || tecla == u',' || tecla == QChar(0x08)) return tecla;
    return std::nullopt;
}

// Price 19.990 at 10% gives a discount of 1.999, which rounds to 2.00, then a unit net of 17.990.
// A quantity of 3 then gives a subtotal of 53.970. A zero quantity becomes 1, while a negative one
// stays as typed.
void ItemEntry::recalculaLinha() {
    auto& v = venda();
    m_row.edtqtde = comoQtde(m_row.edtqtde);
    if (m_row.edtqtde.isZero()) m_row.edtqtde = 1;
    m_row.edtvalor = comoQtde(m_row.edtvalor);
    m_row.edtdescontop = comoValor(m_row.edtdescontop);
    v.Venda_Produto_Vl_Desconto = comoValor(m_row.edtvalor * m_row.edtdescontop / Decimal(100));
    v.Venda_Produto_Vl_Liquido = comoQtde(m_row.edtvalor - v.Venda_Produto_Vl_Desconto);
    // A customer return gives back no more than the sold line still has.
    if (const auto limite = devolvivel(); limite && m_row.edtqtde > *limite) {
        m_ctx.dialogs().avisa(QStringLiteral("Devolução com quantidade maior que existente na Venda!"), Aviso,
                              QStringLiteral("* * *"));
        m_row.edtqtde = comoQtde(*limite);
    }
    // A defined line total, from '/' or a scale label, replaces quantity times unit net.
    m_row.edtsubtotal = v.Venda_Definiu_Subtotal && v.Venda_Subtotal_definido > Decimal()
                            ? v.Venda_Subtotal_definido
                            : comoQtde(v.Venda_Produto_Vl_Liquido * m_row.edtqtde);
}

// Gives no limit for a non-return, a supplier return, a line without an origin sale or item, or a
// failed read of the sold line. The balance is sold less already returned less this item in the
// sale's other return lines; the line being edited is excluded, and -1 matches no rowid. Sold 5,
// returned 1 and another line of 2 leave 2, and a negative balance becomes 0.
std::optional<Decimal> ItemEntry::devolvivel() {
    const auto& v = venda();
    if (!v.Venda_Produto_Devolucao || v.devolucao_fornecedor || v.Venda_Numero_venda <= 0 || v.Venda_Produto_Item <= 0)
        return std::nullopt;
    auto vendido = m_ctx.banco().firstRow(
        QStringLiteral("SELECT qtde,(SELECT SUM(qtde_devolvida) FROM cupom14 WHERE item=?) devolvida FROM cupom1 "
                       "WHERE numero=? AND item=?"),
        {v.Venda_Produto_Item, v.Venda_Numero_venda, v.Venda_Produto_Item});
    if (!vendido || vendido.value().isEmpty()) return std::nullopt;
    Decimal saldo = vendido.value().decimal(QStringLiteral("qtde")) - vendido.value().decimal(QStringLiteral("devolvida"));
    auto nestaVenda = m_ctx.dblocal().scalar(
        QStringLiteral("SELECT SUM(qtde) FROM venda WHERE devolucao=? AND cupom=? AND numero_do_item_para_devolucao=? "
                       "AND rowid<>?"),
        {true, v.Venda_Numero_venda, v.Venda_Produto_Item, m_registroEditado.value_or(-1)});
    if (nestaVenda) saldo = saldo - Decimal::fromVariant(nestaVenda.value());
    return saldo > Decimal() ? saldo : Decimal();
}

// The product fills the row first, and then the return fields replace its values. The quantity is
// the balance still returnable, and the price is the net the customer paid, with no discount.
// Destination 0 is set here.
Desfecho ItemEntry::devolucao(qint64 vendaOrigem, qint64 item, qint64 codigo, Decimal saldo, Decimal liquido) {
    auto p = produtoPorCodigo(codigo);
    if (!p) {
        falha(p.error());
        return novoprod();
    }
    if (!p.value()) return naoEncontrado();
    preenche(*p.value(), false, false);
    auto& v = venda();
    v.Venda_Produto_Devolucao = true;
    v.devolucao_fornecedor = false;
    v.Venda_Numero_venda = vendaOrigem;
    v.Venda_Produto_Item = item;
    v.Venda_Produto_Destino_Dev = 0;
    m_row.edtqtde = comoQtde(saldo);
    m_row.edtvalor = comoQtde(liquido);
    m_row.edtdescontop = Decimal();
    recalculaLinha();
    return foco(Foco::Qtde);
}

Desfecho ItemEntry::saiDescricao() {
    recalculaLinha();
    auto& v = venda();
    // An unchanged description, or one equal to the text already authorized, needs no new
    // authorization.
    if (m_row.edtdescricao == v.descricao_produto || m_row.edtdescricao == m_descricaoAutorizada)
        return foco(Foco::Mantem);
    if (autoriza(m_ctx.banco(), m_ctx.dialogs(), m_ctx.operador(), DireitoAlterarDescricao)) {
        m_descricaoAutorizada = m_row.edtdescricao;
        return foco(Foco::Mantem);
    }
    // On refusal the product's own description comes back and editing closes.
    falha(QStringLiteral("Usuário não autorizado a efetuar a operação (223) !"));
    m_row.edtdescricao = v.descricao_produto;
    m_row.descricaoEditavel = false;
    v.descricao_alterada = false;
    return foco(Foco::Mantem);
}

// Only a row with a product, shown by a non-empty description, can be edited. In quick mode
// focoAoEntrar keeps the focus in the item field, so the field becomes editable while the focus
// stays in the item field.
Desfecho ItemEntry::alteraDescricao() {
    if (m_row.edtdescricao.trimmed().isEmpty()) return foco(Foco::Mantem);
    if (opcao("ZV_block_altera_descricao_prod")) {
        alerta(QStringLiteral("Terminal configurado para não permitir alteração de descrição!"));
        return foco(Foco::Mantem);
    }
    m_row.descricaoEditavel = true;
    venda().descricao_alterada = true;
    return foco(focoAoEntrar(Foco::Descricao));
}

// While the serial field is open, the line is written with its text instead of the stored serial,
// and the item label reads "Nº de série".
Desfecho ItemEntry::habilitaSerie() {
    if (m_row.edtdescricao.trimmed().isEmpty()) return foco(Foco::Mantem);
    m_row.serieVisivel = true;
    m_row.lbref = rotuloSerie();
    return foco(Foco::Serie);
}

// --- Writing lines ---------------------------------------------------------------------------------

Desfecho ItemEntry::gravaItem() {
    auto& v = venda();
    m_row.edtqtde = comoQtde(m_row.edtqtde);
    // An entry row without a product or title writes nothing: blank lines have no place in a sale.
    if (v.Venda_Produto_Codigo == 0) return foco(Foco::Ref);
    // Titles and goods are written differently: a title line always holds one unit of the title
    // itself.
    Result<Gravacao> g = v.tipovenda == VendaTituloReceber ? gravaTitulo(true)
                         : v.tipovenda == VendaTituloPagar ? gravaTitulo(false)
                                                           : gravaProduto();
    // A failed write keeps the row as it is and puts the focus on the price.
    if (!g) {
        falha(g.error());
        return foco(Foco::Valor);
    }
    // The totals are refreshed even when the line was refused without an error, for example when a
    // title had been settled meanwhile.
    if (auto s = soma(false); !s) falha(s.error());
    // A written line resets the row for the next item. A refused one sends the focus to the field
    // named by the refusal, so in quick mode it goes to the item field.
    if (g->escrita) return novoprod();
    return foco(focoAoEntrar(g->foco));
}

Status ItemEntry::gravaLinha(const QStringList& colunas, const QVariantList& valores,
                             std::optional<qint64> registro) {
    auto& dblocal = m_ctx.dblocal();
    QStringList ids;
    // Column names go through the dialect's identifier quoting, and the values are always bound in
    // the same order.
    for (const QString& c : colunas)
        ids << dblocal.dialect().id(c.toLatin1().constData());
    if (registro) {
        QStringList sets;
        for (const QString& c : ids)
            sets << c + QStringLiteral("=?");
        QVariantList vals = valores;
        vals << *registro;
        auto q = dblocal.exec(
            QStringLiteral("UPDATE venda SET ") + sets.join(u',') + QStringLiteral(" WHERE rowid=?"), vals);
        if (!q) return fail(q.error());
        const int alteradas = q.value().numRowsAffected();
        // The UPDATE statement is finished before an INSERT may run on the same connection.
        q.value().finish();
        if (alteradas > 0) return {};
        // The line was removed meanwhile: the item goes in as a new line rather than vanishing.
    }
    return dblocal.execute(QStringLiteral("INSERT INTO venda (") + ids.join(u',') +
                               QStringLiteral(") VALUES (") +
                               QStringList(ids.size(), QStringLiteral("?")).join(u',') + u')',
                           valores);
}

// The title is read again as open: one settled or cancelled since it was read gives a message and
// no line. Its total comes from the title as stored, not from the row.
Result<ItemEntry::Gravacao> ItemEntry::gravaTitulo(bool receber) {
    auto& v = venda();
    auto t = m_ctx.banco().firstRow(tituloAberto(receber, "nro"), {v.Venda_Produto_Codigo});
    if (!t) return fail(t.error());
    if (t.value().isEmpty()) {
        falha(QStringLiteral("O título solicitado não foi encontrado !!"));
        return Gravacao{false, Foco::Ref};
    }
    recalculaLinha();
    const int tipo = receber ? LinhaTituloReceber : LinhaTituloPagar;
    const Decimal qtde = 1;
    const Decimal total =
        t.value().decimal(QStringLiteral("valor")) +
        (receber ? t.value().decimal(QStringLiteral("juro")) + t.value().decimal(QStringLiteral("multa"))
                 : Decimal());
    // One line per title: reading the same title twice updates its line instead of charging it twice.
    auto existente = m_ctx.dblocal().scalar(
        QStringLiteral("SELECT rowid FROM venda WHERE codigo=? AND tipo=? ORDER BY rowid LIMIT 1"),
        {v.Venda_Produto_Codigo, tipo});
    if (!existente) return fail(existente.error());
    std::optional<qint64> registro;
    if (existente.value().isValid()) registro = existente.value().toLongLong();

    const auto& op = m_ctx.operador();
    const QStringList colunas = {
        QStringLiteral("codigo"),
        QStringLiteral("ref"),
        QStringLiteral("descricao"),
        QStringLiteral("informacao_complementar"),
        QStringLiteral("serie"),
        QStringLiteral("estoque"),
        QStringLiteral("qtde"),
        QStringLiteral("valor"),
        QStringLiteral("descontop"),
        QStringLiteral("liquidou"),
        QStringLiteral("liquido"),
        QStringLiteral("preco"),
        QStringLiteral("minimo"),
        QStringLiteral("desconto"),
        QStringLiteral("bruto"),
        QStringLiteral("custo"),
        QStringLiteral("promocao"),
        QStringLiteral("tipo"),
        QStringLiteral("codigocli"),
        QStringLiteral("codigo_atendente"),
        QStringLiteral("nome_atendente"),
        QStringLiteral("codigo_vendedor"),
        QStringLiteral("nome_vendedor"),
        QStringLiteral("vl_juro"),
        QStringLiteral("vl_multa"),
        QStringLiteral("devolucao"),
        QStringLiteral("mo"),
    };
    // The quantity is always 1, so liquido is the unit net: a total of 103.50 at 5% gives a
    // discount of 5.18 and a net of 98.320. Bruto is the title's total for a receivable and 0 for
    // a payable. The customer is the title's owner.
    const QVariantList valores = {
        v.Venda_Produto_Codigo,
        m_row.edtref,
        limpatexto(m_row.edtdescricao).left(TamanhoDescricao),
        limpatexto(v.Venda_Produto_complementos),
        m_row.serieVisivel ? m_row.edt_serie : v.Venda_Produto_Serie,
        dec(Decimal()),
        dec(qtde),
        dec(m_row.edtvalor),
        dec(m_row.edtdescontop),
        dec(v.Venda_Produto_Vl_Liquido),
        dec(comoQtde(v.Venda_Produto_Vl_Liquido * qtde)),
        dec(v.Venda_Produto_Vl_Preco),
        dec(v.Venda_Produto_Vl_Minimo),
        dec(v.Venda_Produto_Vl_Desconto),
        dec(receber ? total : Decimal()),
        dec(v.Venda_Produto_Vl_Custo),
        false,
        tipo,
        t.value().integer(QStringLiteral("codigo")),
        op.atendenteCodigo,
        op.atendenteNome,
        v.Venda_Vendedor_Codigo,
        v.Venda_Vendedor_Nome,
        dec(v.Venda_Produto_Vl_Juro),
        dec(v.Venda_Produto_Vl_Multa),
        false,
        false,
    };
    if (auto s = gravaLinha(colunas, valores, registro); !s) return fail(s.error());
    return Gravacao{true, Foco::Ref};
}

Result<ItemEntry::Gravacao> ItemEntry::gravaProduto() {
    auto& v = venda();
    const QDateTime agora = m_ctx.clock().now();
    const Decimal preco = comoQtde(m_row.edtvalor);
    const Decimal pct = comoValor(m_row.edtdescontop);
    m_row.edtvalor = preco;
    m_row.edtdescontop = pct;
    // The discount is checked after rounding to cents, so 100.004 becomes 100.00 and passes, while
    // −0.01 is refused.
    if (pct < Decimal() || pct > Decimal(100)) {
        falha(DescontoInvalido);
        return Gravacao{false, Foco::Descontop};
    }
    if (m_row.edtqtde.isZero()) m_row.edtqtde = 1;
    v.Venda_Produto_Vl_Desconto = comoValor(preco * pct / Decimal(100));
    // Unlike recalculaLinha, the unit net here subtracts the unrounded discount: 19.990 at 10%
    // gives 17.991, while the stored desconto field is 2.00.
    v.Venda_Produto_Vl_Liquido = comoQtde(preco - preco * pct / Decimal(100));
    const Decimal unitario = v.Venda_Produto_Vl_Liquido;

    // A typed price of 0 is below any floor too: only a product without a floor sells for nothing unasked.
    if (v.Venda_Produto_Vl_Minimo > unitario) {
        m_ctx.dialogs().beep();
        if (!autoriza(m_ctx.banco(), m_ctx.dialogs(), m_ctx.operador(), DireitoPrecoMinimo)) {
            falha(QStringLiteral("Usuário não autorizado para a operacao !"));
            return Gravacao{false, Foco::Valor};
        }
    }

    Decimal qtde = m_row.edtqtde;
    Decimal liquido;
    Decimal bruto;
    // A line total of 10.00 at a unit net of 3.000 gives a quantity of 3.333. Liquido and bruto
    // are both the 10.00 typed, not the quantity times the price.
    if (v.Venda_Definiu_Subtotal && v.Venda_Subtotal_definido > Decimal()) {
        if (unitario <= Decimal()) {
            falha(SemPreco);
            return Gravacao{false, Foco::Valor};
        }
        liquido = v.Venda_Subtotal_definido;
        qtde = comoQtde(liquido / unitario);
        bruto = liquido;
    } else {
        // Quantity 3 at 19.990 with a unit net of 17.991 gives a liquido of 53.973 and a bruto of
        // 59.970, both with three decimals.
        liquido = comoQtde(unitario * qtde);
        bruto = comoQtde(preco * qtde);
    }
    m_row.edtqtde = qtde;

    const auto& op = m_ctx.operador();
    const QString descricao = limpatexto(m_row.edtdescricao).left(TamanhoDescricao);
    QStringList colunas;
    QVariantList valores;
    // Each call appends a name and its value together, so the two lists stay paired in order.
    auto campo = [&](const char* nome, const QVariant& valor) {
        colunas << QString::fromLatin1(nome);
        valores << valor;
    };
    campo("codigo", v.Venda_Produto_Codigo);
    campo("numero", v.Venda_Produto_Similar);
    campo("ref", m_row.edtref);
    campo("marca", v.Venda_Produto_Marca);
    campo("barra", v.Venda_Produto_Barra);
    campo("descricao", descricao);
    campo("informacao_complementar", limpatexto(v.Venda_Produto_complementos));
    campo("un", m_row.edtun);
    campo("serie", m_row.serieVisivel ? m_row.edt_serie : v.Venda_Produto_Serie);
    campo("estoque", dec(v.Venda_Produto_Estoque));
    campo("qtde", dec(qtde));
    campo("valor", dec(preco));
    campo("descontop", dec(pct));
    campo("liquidou", dec(unitario));
    // Only an edited description is written as the alternative one; editing a line again without
    // touching it keeps what it had.
    if (v.descricao_alterada) campo("descricao_alternativa", descricao);
    campo("liquido", dec(liquido));
    campo("bruto", dec(bruto));
    campo("preco", dec(v.Venda_Produto_Vl_Preco));
    campo("minimo", dec(v.Venda_Produto_Vl_Minimo));
    campo("desconto", dec(v.Venda_Produto_Vl_Desconto));
    campo("custo", dec(v.Venda_Produto_Vl_Custo));
    campo("prateleira", v.Venda_Produto_Prateleira);
    campo("box", v.Venda_Produto_Box);
    campo("promocao", v.promocao);
    campo("mo", false);
    campo("codigo_atendente", op.atendenteCodigo);
    campo("nome_atendente", op.atendenteNome);
    campo("codigo_vendedor", v.Venda_Vendedor_Codigo);
    campo("nome_vendedor", v.Venda_Vendedor_Nome);
    // A line to deliver without a date or time of its own takes the current date and time.
    if (v.Venda_Produto_Entregar) {
        campo("data_entrega",
              v.Venda_Produto_Dt_Entrega.isValid() ? v.Venda_Produto_Dt_Entrega : agora.date());
        campo("hora_entrega",
              v.Venda_Produto_Hr_Entrega.isValid() ? v.Venda_Produto_Hr_Entrega : agora.time());
        campo("produto_nao_entregue", true);
    } else {
        campo("data_entrega", QDate());
        campo("hora_entrega", QTime());
        campo("produto_nao_entregue", false);
    }
    campo("data_ultima_compra", v.Venda_Produto_Dt_Compra);
    campo("data_ultima_venda", v.Venda_Produto_Dt_Venda);
    // A group code of 0 is written as NULL.
    campo("codigo_grupo", v.Venda_Produto_Cod_Grupo != 0 ? QVariant(v.Venda_Produto_Cod_Grupo) : QVariant());
    campo("linha", v.Venda_Produto_Linha);
    if (v.Venda_Produto_Devolucao) {
        campo("cupom", v.Venda_Numero_venda);
        campo("numero_do_item_para_devolucao", v.Venda_Produto_Item);
        campo("tipo", int(LinhaDevolucao));
        campo("devolucao", true);
        campo("destino", v.Venda_Produto_Destino_Dev);
        const bool semCliente = v.Venda_Codigo_Cliente.isEmpty();
        // A return without a sale customer is written for customer 1, named "CONSUMIDOR".
        campo("codigocli", semCliente ? qint64(1) : v.Venda_Codigo_Cliente.toLongLong());
        campo("nome_cliente", semCliente ? QStringLiteral("CONSUMIDOR") : v.Venda_cliente_Nome);
        campo("devolucao_fornecedor", v.devolucao_fornecedor);
    } else {
        campo("tipo", v.tipovenda);
        campo("devolucao", false);
        campo("devolucao_fornecedor", false);
        // The sale's customer travels with its lines, so a restarted terminal finds it again.
        if (v.tipovenda == 0 && !v.Venda_Codigo_Cliente.isEmpty())
            campo("codigocli", v.Venda_Codigo_Cliente.toLongLong());
    }
    campo("vBCSTRet", dec(v.Venda_Produto_vBCSTRet));
    campo("vICMSSTRet", dec(v.Venda_Produto_vICMSSTRet));
    campo("pST", dec(v.Venda_Produto_pST));

    // An edited line updates its own record. A new line, or an edited one already removed, is
    // inserted.
    if (auto s = gravaLinha(colunas, valores, v.novo ? std::nullopt : m_registroEditado); !s)
        return fail(s.error());
    v.descricao_alterada = false;
    return Gravacao{true, Foco::Ref};
}

Desfecho ItemEntry::novoprod() {
    auto& v = venda();
    v.novo = true;
    m_registroEditado.reset();
    v.tipovenda = VendaProduto;
    v.Venda_Produto_Codigo = 0;
    v.Venda_Produto_Similar.clear();
    v.Venda_Produto_Marca.clear();
    v.Venda_Produto_Barra.clear();
    v.Venda_Produto_complementos.clear();
    v.Venda_Produto_Serie.clear();
    m_row.edtref.clear();
    m_row.edtdescricao.clear();
    m_row.edtun.clear();
    v.Venda_Produto_Estoque = Decimal();
    m_row.lbestoque = textoValor(Decimal());
    m_row.edtqtde = 1;
    m_row.edtvalor = Decimal();
    m_row.edtdescontop = Decimal();
    m_row.edtsubtotal = Decimal();
    v.Venda_Produto_Vl_Liquido = Decimal();
    v.Venda_Produto_Vl_Preco = Decimal();
    v.Venda_Produto_Vl_Minimo = Decimal();
    v.Venda_Produto_Vl_Desconto = Decimal();
    v.Venda_Produto_Vl_Total = Decimal();
    v.Venda_Produto_Vl_Custo = Decimal();
    v.Venda_Produto_Vl_Juro = Decimal();
    v.Venda_Produto_Vl_Multa = Decimal();
    v.Venda_Produto_vBCSTRet = Decimal();
    v.Venda_Produto_vICMSSTRet = Decimal();
    v.Venda_Produto_pST = Decimal();
    v.Venda_Produto_Prateleira.clear();
    v.Venda_Produto_Box.clear();
    v.Venda_Produto_Dt_Compra = QDate();
    v.Venda_Produto_Dt_Venda = QDate();
    v.Venda_Produto_Cod_Grupo = 0;
    v.Venda_Produto_Linha.clear();
    v.Venda_Produto_Dt_Entrega = QDate();
    v.Venda_Produto_Hr_Entrega = QTime();
    v.Venda_Produto_Entregar = false;
    v.Venda_Produto_Item = 0;
    v.Venda_Produto_Destino_Dev = 0;
    v.promocao = false;
    // A supplier-return session keeps return mode for each new line. A customer return ends with
    // its line, because its origin sale and item are cleared below.
    v.Venda_Produto_Devolucao = v.devolucao_fornecedor;
    v.Venda_Numero_venda = 0;
    v.Venda_Definiu_Subtotal = false;
    v.Venda_Subtotal_definido = Decimal();
    v.descricao_produto.clear();
    v.descricao_alterada = false;
    m_descricaoAutorizada.clear();
    m_row.descontoVisivel = !modoRapido();
    m_row.lbdescricao = rotuloDescricao();
    m_row.lbdescricaoAlerta = false;
    v.Venda_Produto_Consulta = false;
    m_row.descricaoEditavel = false;
    m_row.btnedtdescricaoHabilitado = false;
    fechaSerie();
    // When the quantity sum cannot be read, the label keeps its previous text.
    if (auto q = somaqtde(m_ctx.dblocal())) m_row.lbtotalqtde = textoValor(q.value());
    return foco(Foco::Ref);
}

// Only plain sale lines open for editing, so returns and titles stay as written. A line removed
// meanwhile just gives an empty row.
Desfecho ItemEntry::produto(qint64 registro) {
    auto l = linhaDaVenda(m_ctx.dblocal(), registro);
    if (!l) {
        falha(l.error());
        return foco(Foco::Grid);
    }
    if (l.value().isEmpty()) return novoprod();
    const Row& r = l.value();
    if (r.integer(QStringLiteral("tipo")) != LinhaVenda) {
        falha(QStringLiteral("Não é possível alterar este ítem !!"));
        return foco(Foco::Grid);
    }
    // novoprod runs first so nothing of the previous row survives, and then v.novo and
    // m_registroEditado make the next write update this record.
    novoprod();
    auto& v = venda();
    v.novo = false;
    m_registroEditado = registro;
    v.Venda_Produto_Codigo = r.integer(QStringLiteral("codigo"));
    v.Venda_Produto_Similar = r.text(QStringLiteral("numero"));
    m_row.edtref = r.text(QStringLiteral("ref"));
    v.Venda_Produto_Marca = r.text(QStringLiteral("marca"));
    v.Venda_Produto_Barra = r.text(QStringLiteral("barra"));
    m_row.edtdescricao = r.text(QStringLiteral("descricao"));
    v.descricao_produto = m_row.edtdescricao;
    m_row.edtun = r.text(QStringLiteral("un"));
    v.Venda_Produto_complementos = r.text(QStringLiteral("informacao_complementar"));
    v.Venda_Produto_Serie = r.text(QStringLiteral("serie"));
    v.Venda_Produto_Estoque = r.decimal(QStringLiteral("estoque"));
    m_row.lbestoque = textoValor(v.Venda_Produto_Estoque);
    m_row.edtqtde = comoQtde(r.decimal(QStringLiteral("qtde")));
    m_row.edtvalor = comoQtde(r.decimal(QStringLiteral("valor")));
    m_row.edtdescontop = comoValor(r.decimal(QStringLiteral("descontop")));
    // liquidou is the stored unit net. recalculaLinha below recomputes it from the price and the
    // discount percentage.
    v.Venda_Produto_Vl_Liquido = r.decimal(QStringLiteral("liquidou"));
    v.Venda_Produto_Vl_Preco = r.decimal(QStringLiteral("preco"));
    v.Venda_Produto_Vl_Minimo = r.decimal(QStringLiteral("minimo"));
    v.Venda_Produto_Vl_Desconto = r.decimal(QStringLiteral("desconto"));
    v.Venda_Produto_Vl_Custo = r.decimal(QStringLiteral("custo"));
    v.Venda_Produto_Prateleira = r.text(QStringLiteral("prateleira"));
    v.Venda_Produto_Box = r.text(QStringLiteral("box"));
    v.Venda_Produto_Dt_Compra = r.date(QStringLiteral("data_ultima_compra"));
    v.Venda_Produto_Dt_Venda = r.date(QStringLiteral("data_ultima_venda"));
    v.Venda_Produto_Dt_Entrega = r.date(QStringLiteral("data_entrega"));
    v.Venda_Produto_Hr_Entrega = r.time(QStringLiteral("hora_entrega"));
    v.Venda_Produto_Entregar = r.boolean(QStringLiteral("produto_nao_entregue"));
    v.Venda_Produto_Cod_Grupo = r.integer(QStringLiteral("codigo_grupo"));
    v.Venda_Produto_Linha = r.text(QStringLiteral("linha"));
    v.Venda_Produto_vBCSTRet = r.decimal(QStringLiteral("vBCSTRet"));
    v.Venda_Produto_vICMSSTRet = r.decimal(QStringLiteral("vICMSSTRet"));
    v.Venda_Produto_pST = r.decimal(QStringLiteral("pST"));
    v.promocao = r.boolean(QStringLiteral("promocao"));
    m_row.btnedtdescricaoHabilitado = true;
    recalculaLinha();
    return foco(Foco::Qtde);
}

Desfecho ItemEntry::enterNaGrade(qint64 registro) {
    // In quick mode Enter on the grid does not open a line: it only resets the entry row.
    if (modoRapido()) return novoprod();
    return produto(registro);
}

} // namespace quelvo::terminal
