// The single-sale viewer screen.
#include "history/tfrmreceita.h"

#include "closing/delivery_address.h"
#include "common/access.h"
#include "common/formats.h"
#include "common/gridlayout.h"
#include "common/tfrmbuscafunc.h"
#include "common/tfrmcomum.h"
#include "customers/tfrmcadcli.h"
#include "history/browser.h"
#include "history/grade_qt.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::history {

namespace {

// Names the grid layout file in the terminal's work directory. The constructor loads it and
// `done()` saves it.
QString arquivoLayout(TerminalContext& ctx) {
    return QDir(ctx.workDir()).filePath(QStringLiteral("gridreceitazv.cnf"));
}

} // namespace

// Shows one sale modally and returns nothing, so the item chosen inside the dialog is not passed
// back through this helper.
void abrereceita(TerminalContext& ctx, qint64 numero, QWidget* parent) {
    Tfrmreceita tela(ctx, numero, parent);
    tela.exec();
}

// Builds a read-only header and six tabs: products, services, payments, vouchers, expenses, and
// delivery, which holds two inner tabs. It then loads the grid layout and the sale. The action
// buttons change the stored sale and reload everything through `carrega()`.
Tfrmreceita::Tfrmreceita(TerminalContext& ctx, qint64 numero_da_receita_para_abrir, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_numero(numero_da_receita_para_abrir) {
    setObjectName(QStringLiteral("frmreceita"));
    setWindowTitle(QStringLiteral("Receita realizada"));
    molduraSemIcones(this);

    auto* cabecalho = new QGridLayout;
    // Each pair gives an object name and its label. `carrega()` finds these fields again by object
    // name, so its keys must be these same names.
    const std::pair<const char*, const char*> campos[] = {{"numero", "Número"},
                                                          {"data", "Data"},
                                                          {"hora", "Hora"},
                                                          {"cliente", "Cliente"},
                                                          {"produtos", "Produtos R$"},
                                                          {"servicos", "Serviços R$"},
                                                          {"descontos", "Descontos R$"},
                                                          {"encargos", "Encargos R$"},
                                                          {"despesas", "Despesas R$"},
                                                          {"liquido", "Líquido R$"},
                                                          {"arredondamento", "Desc.Geral R$"},
                                                          {"vendedor", "Vendedor que realizou a venda"},
                                                          {"atendente", "Atendente da venda"},
                                                          {"terminal", "Terminal de emissão"}};
    int i = 0;
    for (const auto& [nome, texto] : campos) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        // Places four fields per row, with the label in an even column and the field in the next
        // odd one. For example, the sixth field (`i = 5`) goes in row 1, label in column 2, field
        // in column 3. Fourteen fields fill rows 0 to 3, with two in the last row.
        cabecalho->addWidget(new QLabel(QString::fromUtf8(texto), this), i / 4, (i % 4) * 2);
        cabecalho->addWidget(e, i / 4, (i % 4) * 2 + 1);
        ++i;
    }

    m_paginas = new QTabWidget(this);
    m_paginas->setFocusPolicy(Qt::NoFocus);
    auto pagina = [this](const QString& aba, QWidget* conteudo) { m_paginas->addTab(conteudo, aba); };
    // Creates the items grid and returns its model through `m_mitens`. The object name
    // `dbgriditens` also ties the grid to its saved layout.
    m_itens = novaGrade({QStringLiteral("Referência"),
                         QStringLiteral("Descrição do Produto"),
                         QStringLiteral("UN"),
                         QStringLiteral("Qtde."),
                         QStringLiteral("Valor R$"),
                         QStringLiteral("Vl.Liq.Unit R$"),
                         QStringLiteral("Total R$"),
                         QStringLiteral("Desconto %"),
                         QStringLiteral("Vl.Desc.Percentual R$"),
                         QStringLiteral("Desc.Geral R$"),
                         QStringLiteral("Vl.Descontos R$"),
                         QStringLiteral("Vl.Bruto R$"),
                         QStringLiteral("Nro Série do Produto"),
                         QStringLiteral("Marca / Fábrica"),
                         QStringLiteral("Preço R$"),
                         QStringLiteral("Cód.Atendente"),
                         QStringLiteral("Atendente"),
                         QStringLiteral("Cód.Vendedor"),
                         QStringLiteral("Vendedor"),
                         QStringLiteral("Devoluções"),
                         QStringLiteral("Saldo da Venda")},
                        "dbgriditens", this, &m_mitens);
    // Right-aligns the numeric columns by index: quantities and values from 3 to 11, price at 14,
    // and returned quantity and balance at 19 and 20. Text and code columns stay left-aligned.
    m_mitens->alinhaDireita({3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 19, 20});
    auto* pitens = new QWidget(m_paginas);
    auto* litens = new QVBoxLayout(pitens);
    litens->addWidget(m_itens);
    auto* bitens = new QHBoxLayout;
    // Makes a key-style button on the given page and connects its click to `acao`. The `auto`
    // parameter lets each call pass its own lambda.
    auto botao = [this](const char* texto, const char* nome, QWidget* pai, auto acao) {
        auto* b = botaoDeTecla(QString::fromUtf8(texto), pai);
        b->setObjectName(QString::fromLatin1(nome));
        connect(b, &QPushButton::clicked, this, acao);
        return b;
    };
    bitens->addWidget(botao("ENTER - Ok", "btok", pitens, [this] { escolheItem(); }));
    bitens->addWidget(
        botao("Trocar vendedor / Entregador", "bttrocavendedor", pitens, [this] { trocaVendedor(); }));
    bitens->addWidget(
        botao("Editar cadastro do cliente", "bteditacliente", pitens, [this] { editaCliente(); }));
    // This button only shows a refusal. Scheduling a delivery is not handled on this screen.
    bitens->addWidget(botao("Programar a entrega do produto", "btentrega", pitens, [this] {
        m_ctx.dialogs().recusa(QStringLiteral("Módulo de entregas ainda não disponível neste terminal !"));
    }));
    bitens->addWidget(botao("ESC - Voltar", "btvoltar", pitens, [this] { reject(); }));
    litens->addLayout(bitens);
    pagina(QStringLiteral("Produtos"), pitens);

    m_servicos = novaGrade({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("UN"),
                            QStringLiteral("Qtde"), QStringLiteral("Valor R$"), QStringLiteral("Líquido R$"),
                            QStringLiteral("Executor")},
                           "dbgridservicos", this, &m_mservicos);
    pagina(QStringLiteral("Serviços"), m_servicos);
    m_pagamentos =
        novaGrade({QStringLiteral("Forma"), QStringLiteral("Valor R$"), QStringLiteral("Vencimento")},
                  "dbgridpagamentos", this, &m_mpagamentos);
    pagina(QStringLiteral("Pagamento - Financeiro"), m_pagamentos);
    m_vales =
        novaGrade({QStringLiteral("Documento"), QStringLiteral("Valor R$")}, "dbgridvales", this, &m_mvales);
    pagina(QStringLiteral("Vale compra gerado pela venda"), m_vales);
    m_despesas = novaGrade({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("UN"),
                            QStringLiteral("Qtde"), QStringLiteral("Valor R$"), QStringLiteral("Total R$")},
                           "dbgriddespesas", this, &m_mdespesas);
    pagina(QStringLiteral("Despesas da receita"), m_despesas);

    auto* entrega = new QTabWidget(m_paginas);
    auto* pentregas = new QWidget(entrega);
    auto* lentregas = new QVBoxLayout(pentregas);
    m_entregas = novaGrade({QStringLiteral("Referência"), QStringLiteral("Descrição"), QStringLiteral("UN"),
                            QStringLiteral("Qtde"), QStringLiteral("Situação"), QStringLiteral("Data"),
                            QStringLiteral("Hora")},
                           "dbgridentregas", pentregas, &m_mentregas);
    lentregas->addWidget(m_entregas);
    lentregas->addWidget(
        botao("Cancelar entrega do ítem", "btcancelaentrega", pentregas, [this] { cancelaEntrega(); }));
    entrega->addTab(pentregas, QStringLiteral("Produtos da entrega"));
    auto* pendereco = new QWidget(entrega);
    auto* lendereco = new QGridLayout(pendereco);
    // Each address field caps its input at the given length, for example 60 characters for the
    // street and 30 for the district.
    auto texto = [pendereco](const char* nome, int largura) {
        auto* e = new QLineEdit(pendereco);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(largura);
        return e;
    };
    m_endereco = texto("edtenderecoentrega", 60);
    m_bairro = texto("edtbairroentrega", 30);
    m_cidade = texto("edtcidadeentrega", 30);
    m_obs = texto("edtobsentrega", 60);
    const std::pair<const char*, QLineEdit*> enderecos[] = {
        {"Endereço", m_endereco}, {"Bairro", m_bairro}, {"Cidade", m_cidade}, {"Observação", m_obs}};
    i = 0;
    for (const auto& [rotulo, e] : enderecos) {
        lendereco->addWidget(new QLabel(QString::fromUtf8(rotulo), pendereco), i, 0);
        lendereco->addWidget(e, i, 1);
        ++i;
    }
    auto* salvar = new QPushButton(QStringLiteral("Salvar"), pendereco);
    salvar->setObjectName(QStringLiteral("btsalvar"));
    salvar->setAutoDefault(false);
    connect(salvar, &QPushButton::clicked, this, [this] { salvaEndereco(); });
    lendereco->addWidget(salvar, i, 1);
    entrega->addTab(pendereco, QStringLiteral("Endereço de Entrega"));
    pagina(QStringLiteral("Entrega"), entrega);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cabecalho);
    layout->addWidget(m_paginas, 1);
    resize(1000, 620);

    auto* keys = new KeyMap(this);
    // Enter on the items grid does the same as the Ok button.
    keys->onEnter(m_itens, [this] { escolheItem(); }).on(this, Qt::Key_Escape, [this] { reject(); });
    // In the address fields Enter and Down go on, Up goes back.
    const QList<QLineEdit*> ordem = {m_endereco, m_bairro, m_cidade, m_obs};
    // Moves between the address fields in a ring. For example, Up from the street (`k = 0`) goes
    // to `(0 + 4 - 1) % 4 = 3`, the note field, and Enter from the note goes back to the street.
    for (int k = 0; k < ordem.size(); ++k) {
        QLineEdit* proximo = ordem.at((k + 1) % ordem.size());
        QLineEdit* anterior = ordem.at((k + ordem.size() - 1) % ordem.size());
        keys->onEnter(ordem.at(k), [proximo] { proximo->setFocus(); })
            .on(ordem.at(k), Qt::Key_Down, [proximo] { proximo->setFocus(); })
            .on(ordem.at(k), Qt::Key_Up, [anterior] { anterior->setFocus(); });
    }
    keys->install();

    // The saved column layout is applied before the rows are loaded, and focus then starts on the
    // items.
    loadGridLayout(m_itens, arquivoLayout(m_ctx));
    carrega();
    m_itens->setFocus();
}

// Finds a header field by object name. It gives null when no child has that name.
QLineEdit* Tfrmreceita::campo(const QString& nome) const {
    return findChild<QLineEdit*>(nome);
}

// Reloads the whole screen from the database. If the sale fails to load, the error is shown and
// every grid keeps its previous contents. Every action on this screen calls this again, so it must
// rebuild each grid in full.
void Tfrmreceita::carrega() {
    store::Database& b = m_ctx.banco();
    auto v = closing::carregavenda(b, m_numero);
    if (!v) {
        m_ctx.dialogs().recusa(v.error());
        return;
    }
    m_venda = v.value();
    const closing::VendaRegistrada& c = m_venda;
    // Looks up a name by code. A failed query gives an empty string, and the table name is filled
    // in from the fixed literals passed below.
    auto nome = [&b](const char* tabela, qint64 codigo) {
        auto n = b.scalar(
            QStringLiteral("SELECT nome FROM %1 WHERE codigo=?").arg(QString::fromLatin1(tabela)), {codigo});
        return n ? n.value().toString() : QString();
    };
    const QString nomeAtendente = nome("funcion", c.atendente);
    const QString nomeVendedor = nome("funcion", c.vendedor);
    const std::pair<const char*, QString> valores[] = {
        {"numero", QString::number(c.numero)},
        {"data", celulaData(c.data)},
        {"hora", c.hora.toString(QStringLiteral("hh:mm:ss"))},
        {"cliente", QStringLiteral("%1 - %2").arg(c.codigo).arg(c.nome_cliente)},
        {"produtos", celulaValor(c.produtos)},
        {"servicos", celulaValor(c.servicos)},
        {"descontos", celulaValor(c.desconto)},
        {"encargos", celulaValor(c.encargos)},
        {"despesas", celulaValor(c.despesas)},
        {"liquido", celulaValor(c.total)},
        {"arredondamento", celulaValor(c.arredondamento)},
        {"vendedor", QStringLiteral("%1 - %2").arg(c.vendedor).arg(nomeVendedor)},
        {"atendente", QStringLiteral("%1 - %2").arg(c.atendente).arg(nomeAtendente)},
        {"terminal", c.terminal}};
    for (const auto& [n, t] : valores)
        campo(QString::fromLatin1(n))->setText(t);

    std::vector<QStringList> itens;
    std::vector<qint64> chaves;
    std::vector<EstiloLinha> estilos;
    for (const closing::ItemRegistrado& i : c.itens) {
        // An item without its own seller (code zero or less) shows the sale's seller. In that case
        // the name already fetched is reused instead of running another query.
        const qint64 vendedor = i.codigo_vendedor > 0 ? i.codigo_vendedor : c.vendedor;
        itens.push_back({i.ref,
                         i.descricao,
                         i.un,
                         celulaQtde(i.qtde),
                         celulaValor(i.valor),
                         celulaValor(c.liquidounitario(i)),
                         celulaValor(c.total_liquido(i)),
                         celulaValor(i.desconto),
                         celulaValor(closing::vl_desconto_percentual(i.desconto, i.valor)),
                         celulaValor(c.vl_arredondamento(i)),
                         celulaValor(c.vl_descontos_geral(i)),
                         celulaValor(closing::totalitem(i.qtde, i.valor)),
                         i.serie,
                         i.marca,
                         celulaValor(i.venda),
                         QString::number(c.atendente),
                         nomeAtendente,
                         QString::number(vendedor),
                         vendedor == c.vendedor ? nomeVendedor : nome("funcion", vendedor),
                         celulaQtde(i.qtde_devolvida),
                         celulaQtde(closing::saldo_qtde_venda(i.qtde, i.qtde_devolvida))});
        // Item numbers are kept as row keys. `escolheItem()` reads `m_venda.itens` by grid row, so
        // grid rows must stay in the same order as the sale's items.
        chaves.push_back(i.item);
        EstiloLinha e;
        // Rows with any returned quantity get dark red text on the inactive highlight colour.
        // Other rows keep the default style.
        if (i.qtde_devolvida > Decimal()) {
            e.texto = QColor(0x80, 0, 0);
            e.fundo = palette().color(QPalette::Inactive, QPalette::Highlight);
        }
        estilos.push_back(e);
    }
    m_mitens->carrega(std::move(itens), std::move(chaves), std::move(estilos));
    // Selects the first item, if there is one, so Enter works at once.
    if (m_mitens->rowCount() > 0) m_itens->setCurrentIndex(m_mitens->index(0, 0));

    // Services, payments, vouchers and expenses reuse one row list, cleared after each grid takes
    // it. A failed query leaves that grid empty.
    std::vector<QStringList> l;
    if (auto r = servicosreceita(b, m_numero))
        for (const store::Row& s : r.value())
            l.push_back({s.text(QStringLiteral("codigo")), s.text(QStringLiteral("descricao")),
                         s.text(QStringLiteral("un")), celulaQtde(s.decimal(QStringLiteral("qtde"))),
                         celulaValor(s.decimal(QStringLiteral("valor"))),
                         celulaValor(s.decimal(QStringLiteral("vlliquido"))),
                         s.text(QStringLiteral("nome_funcion"))});
    m_mservicos->carrega(std::move(l), {});
    l.clear();
    for (const closing::PagamentoRegistrado& p : c.pagamentos)
        l.push_back({p.forma, celulaValor(p.valor), celulaData(p.venc)});
    m_mpagamentos->carrega(std::move(l), {});
    l.clear();
    if (auto r = valesreceita(b, m_numero))
        for (const store::Row& s : r.value())
            l.push_back({s.text(QStringLiteral("documento")), celulaValor(s.decimal(QStringLiteral("valor")))});
    m_mvales->carrega(std::move(l), {});
    l.clear();
    if (auto r = despesasreceita(b, m_numero))
        for (const store::Row& s : r.value())
            l.push_back({s.text(QStringLiteral("codigo")), s.text(QStringLiteral("descricao")),
                         s.text(QStringLiteral("un")), celulaQtde(s.decimal(QStringLiteral("qtde"))),
                         celulaValor(s.decimal(QStringLiteral("valor"))),
                         celulaValor(s.decimal(QStringLiteral("total")))});
    m_mdespesas->carrega(std::move(l), {});
    l.clear();
    // The item number of each delivery row is kept as its key, which `cancelaEntrega()` uses to
    // delete that row.
    std::vector<qint64> entregas;
    if (auto r = b.rows(
            QStringLiteral("SELECT item,ref,descricao,un,qtde,status,data_para_entregar,hora_para_entrega "
                           "FROM cupom11 WHERE numero=? ORDER BY item"),
            {m_numero}))
        for (const store::Row& s : r.value()) {
            l.push_back({s.text(QStringLiteral("ref")), s.text(QStringLiteral("descricao")),
                         s.text(QStringLiteral("un")), celulaQtde(s.decimal(QStringLiteral("qtde"))),
                         s.text(QStringLiteral("status")),
                         celulaData(s.date(QStringLiteral("data_para_entregar"))),
                         s.text(QStringLiteral("hora_para_entrega"))});
            entregas.push_back(s.integer(QStringLiteral("item")));
        }
    m_mentregas->carrega(std::move(l), std::move(entregas));
    // The address fields are filled only when a record exists. Otherwise they keep whatever text
    // they already hold.
    if (auto e = closing::leenderecoentrega(b, m_numero); e && e.value()) {
        m_endereco->setText(e.value()->enderecoentrega);
        m_bairro->setText(e.value()->bairroentrega);
        m_cidade->setText(e.value()->cidadeentrega);
        m_obs->setText(e.value()->obsentrega);
    }
}

// An item with a balance above zero becomes the chosen item, and the dialog closes accepted. A
// fully returned item beeps and asks whether to cancel the selection. Yes keeps the screen open;
// no closes it accepted without setting `m_escolhido`.
void Tfrmreceita::escolheItem() {
    const QModelIndex i = m_itens->currentIndex();
    if (!i.isValid()) return;
    const closing::ItemRegistrado& item = m_venda.itens.at(i.row());
    if (closing::saldo_qtde_venda(item.qtde, item.qtde_devolvida) > Decimal()) {
        m_escolhido = item.item;
        accept();
        return;
    }
    m_ctx.dialogs().beep();
    if (m_ctx.dialogs().avisa(QStringLiteral("Este ítem já foi devolvido. Cancelar a seleção ?!"), Pergunta,
                              QStringLiteral("* * *")))
        return;
    accept();
}

// The employee search opens on the sale's current seller. A cancelled search changes nothing.
// After the change, the screen reloads even when an error was shown.
void Tfrmreceita::trocaVendedor() {
    Tfrmbuscafunc busca(
        m_ctx.banco(), m_venda.vendedor, [this] { m_ctx.dialogs().beep(); }, this);
    busca.exec();
    if (!busca.codigoEscolhido()) return;
    if (Status s = trocavendedor(m_ctx, m_numero, *busca.codigoEscolhido(), true); !s)
        m_ctx.dialogs().recusa(s.error());
    carrega();
}

// Editing the customer needs permission 200 for the current operator. The cadastre opens only when
// the sale's customer code exists in the database, and the screen then reloads to show the edited
// name.
void Tfrmreceita::editaCliente() {
    if (!autoriza(m_ctx.banco(), m_ctx.dialogs(), m_ctx.operador(), 200)) {
        m_ctx.dialogs().recusa(QStringLiteral("Usuário não autorizado a realizar a a operação !(200)"));
        return;
    }
    auto existe =
        m_ctx.banco().scalar(QStringLiteral("SELECT codigo FROM cliente WHERE codigo=?"), {m_venda.codigo});
    if (!existe || !existe.value().isValid()) return;
    cadastracliente(m_ctx, m_venda.codigo, this);
    carrega();
}

// Deletes the selected delivery row, matched by sale number and the item key from `carrega()`,
// after a beep and a confirmation. The grid is then reloaded.
void Tfrmreceita::cancelaEntrega() {
    const QModelIndex i = m_entregas->currentIndex();
    if (!i.isValid()) {
        m_ctx.dialogs().recusa(QStringLiteral("Não existe entrega para cancelar !"));
        return;
    }
    m_ctx.dialogs().beep();
    if (!m_ctx.dialogs().avisa(QStringLiteral("Deseja cancelar a programação da entrega ?!"), Pergunta,
                               QStringLiteral("* * *")))
        return;
    if (Status s = m_ctx.banco().execute(QStringLiteral("DELETE FROM cupom11 WHERE numero=? AND item=?"),
                                         {m_numero, m_mentregas->chave(i.row())});
        !s)
        m_ctx.dialogs().recusa(s.error());
    carrega();
}

// Saves all four address fields together, shows any error, and reloads the screen.
void Tfrmreceita::salvaEndereco() {
    closing::EnderecoEntrega e{m_endereco->text(), m_bairro->text(), m_cidade->text(), m_obs->text()};
    if (Status s = closing::gravaenderecoentrega(m_ctx.banco(), m_numero, e); !s)
        m_ctx.dialogs().recusa(s.error());
    carrega();
}

// Accept, reject and Esc all end in `done()`, so the items grid layout is saved on every way out.
void Tfrmreceita::done(int r) {
    saveGridLayout(m_itens, arquivoLayout(m_ctx));
    QDialog::done(r);
}

} // namespace quelvo::history
