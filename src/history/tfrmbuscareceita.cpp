// The recorded-sale browser screen.
#include "history/tfrmbuscareceita.h"

#include "common/access.h"
#include "common/formats.h"
#include "common/gridlayout.h"
#include "common/text.h"
#include "common/tfrmbuscafunc.h"
#include "common/tfrmcomum.h"
#include "customers/tfrmbuscacli.h"
#include "customers/tfrmcadcli.h"
#include "history/grade_qt.h"
#include "history/reversal.h"
#include "history/tfrmreceita.h"
#include "printing/tfrmfimvenda.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::history {

namespace {

// Returns an empty string for zero or negative numbers, so a sale with no service order, NFC-e,
// branch or branch sale number shows a blank cell rather than "0".
QString numeroOuVazio(qint64 n) {
    return n > 0 ? QString::number(n) : QString();
}

// The sale list's column titles. Their order must match the 25 cells that aplica builds for each
// row. The column numbers given to alinhaDireita count positions in this list. celula also finds a
// column by its exact title here, so renaming a title changes what that lookup finds.
const QStringList TitulosLista = {QStringLiteral("Nro."),
                                  QStringLiteral("Data"),
                                  QStringLiteral("Hora"),
                                  QStringLiteral("Código"),
                                  QStringLiteral("Nome do Cliente"),
                                  QStringLiteral("Vl.Bruto R$"),
                                  QStringLiteral("Vl.Frete R$"),
                                  QStringLiteral("Líquido R$"),
                                  QStringLiteral("Atendente"),
                                  QStringLiteral("Vndedor"),
                                  QStringLiteral("OS. Nro."),
                                  QStringLiteral("NFC-e Nro."),
                                  QStringLiteral("Filial"),
                                  QStringLiteral("Nro.Vnd.Filial"),
                                  QStringLiteral("Desconto"),
                                  QStringLiteral("Arredondamento"),
                                  QStringLiteral("Situação"),
                                  QStringLiteral("Desc. 1º ID"),
                                  QStringLiteral("1º Identificador"),
                                  QStringLiteral("Desc. 2º ID"),
                                  QStringLiteral("2º Identificador"),
                                  QStringLiteral("Desc. 3º ID"),
                                  QStringLiteral("3º Identificador"),
                                  QStringLiteral("Desc. 4º ID"),
                                  QStringLiteral("4º Identificador")};

// Item grid titles, in the same order as the 12 cells that mostraDetalhes builds for each
// registered item.
const QStringList TitulosItens = {
    QStringLiteral("Referência"),    QStringLiteral("Descrição"),    QStringLiteral("UN"),
    QStringLiteral("Qtde"),          QStringLiteral("Valor R$"),     QStringLiteral("Desconto %"),
    QStringLiteral("Desc.Geral R$"), QStringLiteral("Liq.Unit. R$"), QStringLiteral("Tot.Liq.R$"),
    QStringLiteral("Devolução"),     QStringLiteral("Saldo Venda"),  QStringLiteral("Preço R$")};

// Payment titles, shared by the small payment grid on page 1 and the payments tab. Both grids are
// filled from the same rows.
const QStringList TitulosPgtos = {QStringLiteral("Forma de Pgto"), QStringLiteral("Valor R$"),
                                  QStringLiteral("Vencimento"), QStringLiteral("Nr.Dup.")};

// Builds an editable filter or search field. When somenteDigitos is set, a validator admits only
// up to 30 decimal digits, so the field can be empty but never holds letters or signs.
QLineEdit* campo(QWidget* parent, const char* nome, bool somenteDigitos = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    // Pasted text passes the same check as typed text; more digits than a code has are still taken and
    // then found nowhere.
    if (somenteDigitos)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,30}")), e));
    return e;
}

// Builds a display-only field. Without focus, Tab and the arrow-key field cycling pass over it,
// and the user cannot type into the names and sale data it shows.
QLineEdit* leitura(QWidget* parent, const char* nome) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// Runs the screen modally and reports what happened during the session. The Efeito stays at its
// initial value unless refaz succeeds and sets VendaAlterada before closing.
Efeito abrebuscareceita(TerminalContext& ctx, qint64 numero_da_receita_para_abrir, QWidget* parent) {
    Tfrmbuscareceita tela(ctx, numero_da_receita_para_abrir, parent);
    tela.exec();
    return tela.efeito();
}

// m_abrir keeps the sale number to select on first show. Zero or a negative number means no sale
// is preselected.
Tfrmbuscareceita::Tfrmbuscareceita(TerminalContext& ctx, qint64 numero_da_receita_para_abrir, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_abrir(numero_da_receita_para_abrir) {
    setObjectName(QStringLiteral("frmbuscareceita"));
    setWindowTitle(QStringLiteral("Pesquisa em receitas"));
    molduraSemIcones(this);
    // constroi has to run before loadGridLayout and instalaTeclas, because both of those work on
    // the grids and fields it creates.
    constroi();
    instalaTeclas();
    // Column layouts are restored per grid from files in the terminal's working directory. done
    // writes them back to the same two paths.
    loadGridLayout(m_lista, QDir(m_ctx.workDir()).filePath(QStringLiteral("gridcupombuscareceitazv.cnf")));
    loadGridLayout(m_itens,
                   QDir(m_ctx.workDir()).filePath(QStringLiteral("gridprodcupombuscareceitazv.cnf")));
    // Opens on the list page whatever tab a saved state or the construction order left current.
    m_paginas->setCurrentIndex(0);
}

// Creates every widget and page. It also connects list selection changes to mostraDetalhes and tab
// changes to mostraPagina, so the detail tabs are filled from whichever sale is current.
void Tfrmbuscareceita::constroi() {
    m_titulo = new QLabel(this);
    m_titulo->setObjectName(QStringLiteral("lbtitulo"));
    QFont f = m_titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    m_titulo->setFont(f);

    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("paginas"));
    // Without focus, the tab bar never takes keyboard focus from the list. Tabs still switch with
    // their Alt shortcuts.
    m_paginas->setFocusPolicy(Qt::NoFocus);

    // Page 1: the filter, the list, the selected sale's items and payments.
    auto* p1 = new QWidget(m_paginas);
    m_edtcliente = campo(p1, "edtcliente", true);
    m_edtnomecliente = leitura(p1, "edtnomecliente");
    m_edtdata1 = campo(p1, "edtdata1");
    m_edtdata1->setInputMask(QStringLiteral("99/99/9999"));
    m_edtdata2 = campo(p1, "edtdata2");
    m_edtdata2->setInputMask(QStringLiteral("99/99/9999"));
    m_edtatendente = campo(p1, "edtatendente", true);
    m_edtnomeatendente = leitura(p1, "edtnomeatendente");
    m_edtvendedor = campo(p1, "edtvendedor", true);
    m_edtnomevendedor = leitura(p1, "edtnomevendedor");
    m_edtfilial = campo(p1, "edtfilial", true);
    // Four free-text identifier filters. The fourth allows up to 60 characters and the others
    // allow 30.
    for (int i = 0; i < 4; ++i) {
        m_edtid[i] = new QLineEdit(p1);
        m_edtid[i]->setObjectName(QStringLiteral("edtid%1").arg(i + 1));
        m_edtid[i]->setMaxLength(i == 3 ? 60 : 30);
    }
    // The cycle order that proximoCampo moves through. Name fields are left out because they are
    // read only.
    m_campos = {m_edtcliente, m_edtdata1, m_edtdata2, m_edtatendente, m_edtvendedor,
                m_edtfilial,  m_edtid[0], m_edtid[1], m_edtid[2],     m_edtid[3]};

    auto* filtro = new QGridLayout;
    auto rotulo = [p1](const char* t) { return new QLabel(QString::fromUtf8(t), p1); };
    // Lookup buttons take no focus and are not auto-default. Pressing Enter in a field then runs
    // that field's own handler instead of clicking the nearest "..." button.
    auto busca = [this, p1](const char* nome, auto acao) {
        auto* b = new QPushButton(QStringLiteral("..."), p1);
        b->setObjectName(QString::fromLatin1(nome));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMaximumWidth(30);
        connect(b, &QPushButton::clicked, this, acao);
        return b;
    };
    filtro->addWidget(rotulo("Cliente"), 0, 0);
    filtro->addWidget(m_edtcliente, 0, 1);
    filtro->addWidget(busca("btcliente", [this] { buscaCliente(); }), 0, 2);
    filtro->addWidget(rotulo("Nome do Cliente"), 0, 3);
    filtro->addWidget(m_edtnomecliente, 0, 4, 1, 3);
    filtro->addWidget(rotulo("Dt.Inícial"), 0, 7);
    filtro->addWidget(m_edtdata1, 0, 8);
    filtro->addWidget(rotulo("Dt.Final"), 0, 9);
    filtro->addWidget(m_edtdata2, 0, 10);
    filtro->addWidget(rotulo("Atendente"), 1, 0);
    filtro->addWidget(m_edtatendente, 1, 1);
    // After an attendant is chosen, focus moves to the seller code. After a seller is chosen, it
    // moves to the branch field. This mirrors the Enter handling in instalaTeclas.
    filtro->addWidget(
        busca("btatendente", [this] { buscaFuncionario(m_edtatendente, m_edtnomeatendente, m_edtvendedor); }),
        1, 2);
    filtro->addWidget(rotulo("Nome do Atendente"), 1, 3);
    filtro->addWidget(m_edtnomeatendente, 1, 4);
    filtro->addWidget(rotulo("Vendedor"), 1, 5);
    filtro->addWidget(m_edtvendedor, 1, 6);
    filtro->addWidget(
        busca("btvendedor", [this] { buscaFuncionario(m_edtvendedor, m_edtnomevendedor, m_edtfilial); }), 1,
        7);
    filtro->addWidget(rotulo("Nome do Vendedor"), 1, 8);
    filtro->addWidget(m_edtnomevendedor, 1, 9);
    filtro->addWidget(rotulo("Filial"), 1, 10);
    filtro->addWidget(m_edtfilial, 1, 11);
    const char* ids[] = {"1º Identificador", "2º Identificador", "3º Identificador", "4º Identificador"};
    for (int i = 0; i < 4; ++i) {
        // Each identifier uses three grid columns: a label at i*3 and a field spanning two
        // columns. For example, the third identifier has its label at column 6 and its field over
        // columns 7 and 8.
        filtro->addWidget(rotulo(ids[i]), 2, i * 3);
        filtro->addWidget(m_edtid[i], 2, i * 3 + 1, 1, 2);
    }
    auto* aplicar = new QPushButton(QStringLiteral("&Aplicar"), p1);
    aplicar->setObjectName(QStringLiteral("btaplicar"));
    aplicar->setAutoDefault(false);
    // After applying the filter, focus goes to the list so the arrow keys and the list's shortcut
    // keys work at once.
    connect(aplicar, &QPushButton::clicked, this, [this] {
        aplica();
        m_lista->setFocus();
    });
    filtro->addWidget(aplicar, 2, 12);

    m_lista = novaGrade(TitulosLista, "dbgridcupom", p1, &m_mlista);
    // Right-aligns the numeric columns. For example, 0 is the sale number, 5 to 7 are gross,
    // freight and net, and 13 to 15 are branch sale number, discount and rounding.
    m_mlista->alinhaDireita({0, 3, 5, 6, 7, 10, 11, 13, 14, 15});
    m_lista->setMinimumHeight(220);
    m_itens = novaGrade(TitulosItens, "dbgridprod", p1, &m_mitens);
    m_mitens->alinhaDireita({3, 4, 5, 6, 7, 8, 9, 10, 11});
    m_pgtos = novaGrade(TitulosPgtos, "dbgridpgto", p1, &m_mpgtos);
    m_mpgtos->alinhaDireita({1});
    m_pgtos->setMaximumWidth(380);

    m_edtnumero = campo(p1, "edtnumero", true);
    m_edtnfce = campo(p1, "edtnfce", true);
    auto* buscas = new QHBoxLayout;
    buscas->addWidget(rotulo("F11 - Venda Nr.:"));
    buscas->addWidget(m_edtnumero);
    buscas->addWidget(rotulo("F9 - NFCe Nr.:"));
    buscas->addWidget(m_edtnfce);
    buscas->addStretch(1);

    auto* teclas = new QHBoxLayout;
    // Each key button runs the same method as its keyboard shortcut in instalaTeclas, so clicking
    // and pressing the key behave alike.
    auto botao = [&](const char* texto, const char* nome, auto acao) {
        auto* b = botaoDeTecla(QString::fromUtf8(texto), p1);
        b->setObjectName(QString::fromLatin1(nome));
        connect(b, &QPushButton::clicked, this, acao);
        teclas->addWidget(b);
        return b;
    };
    botao("DEL - Estornar", "btestornar", [this] { estorna(); });
    botao("F3 - Trocar vendedor", "bttrocavendedor", [this] { trocaVendedor(); });
    botao("F5 - Documentos", "btdocumentos", [this] { documentos(); });
    botao("F6 - Editar cad. do Cliente", "bteditacliente", [this] { editaCliente(); });
    // Refazer Venda has no shortcut key here. It is reachable only by clicking.
    botao("Refazer Venda", "btrefazer", [this] { refaz(); });
    // Scheduling from here is done on the returned-goods page; on this page it stays off.
    botao("Programar a entrega do produto", "btentrega1", [] {})->setEnabled(false);
    botao("ESC - Voltar", "btvoltar", [this] { reject(); });

    // Items take three parts of the width and payments one part. Below the filter, the list takes
    // three parts of the height and the details two.
    auto* detalhes = new QHBoxLayout;
    detalhes->addWidget(m_itens, 3);
    detalhes->addWidget(m_pgtos, 1);
    auto* l1 = new QVBoxLayout(p1);
    l1->addLayout(filtro);
    l1->addWidget(m_lista, 3);
    l1->addLayout(detalhes, 2);
    l1->addLayout(buscas);
    l1->addLayout(teclas);
    m_paginas->addTab(p1, QStringLiteral("&1 - Receitas realizadas"));

    // Page 2: the sale's data, read only.
    auto* p2 = new QWidget(m_paginas);
    auto* g2 = new QGridLayout(p2);
    // Each entry is a key in m_dados and a visible label. mostraDetalhes writes by the same keys,
    // and QHash::value returns a null pointer for a key missing from this table.
    const std::pair<const char*, const char*> dados[] = {{"numero", "Número"},
                                                         {"data", "Data"},
                                                         {"hora", "Hora"},
                                                         {"cliente", "Cliente"},
                                                         {"produtos", "Produtos R$"},
                                                         {"servicos", "Serviços R$"},
                                                         {"terminal", "Terminal de emissão"},
                                                         {"total", "Total R$"},
                                                         {"despesas", "Despesas R$"},
                                                         {"encargos", "Encargos R$"},
                                                         {"descontos", "Descontos R$"},
                                                         {"arredondamento", "Desc.Geral R$"},
                                                         {"frete", "Frete R$"},
                                                         {"vendedor", "Vendedor"},
                                                         {"atendente", "Atendente"},
                                                         {"id1", "1º Identificador"},
                                                         {"id2", "2º Identificador"},
                                                         {"id3", "3º Identificador"},
                                                         {"id4", "4º Identificador"},
                                                         {"fantasia", "Nome Fantasia / Apelido"},
                                                         {"cnpj", "CPF / CNPJ"},
                                                         {"ie", "RG / Insc.Estadual"},
                                                         {"endereco", "Endereço"},
                                                         {"numerocli", "Número"},
                                                         {"complemento", "Complemento"},
                                                         {"bairro", "Bairro"},
                                                         {"cidade", "Cidade"},
                                                         {"uf", "Estado"},
                                                         {"telefone", "Telefone"},
                                                         {"email", "E-mail"},
                                                         {"emailnfe", "Email para NFe"},
                                                         {"contato", "Contato"},
                                                         {"enderecoentrega", "Endereço de entrega"},
                                                         {"bairroentrega", "Bairro de entrega"},
                                                         {"cidadeentrega", "Cidade de entrega"},
                                                         {"obsentrega", "Observações da entrega"}};
    int i = 0;
    for (const auto& [nome, texto] : dados) {
        auto* e = leitura(p2, nome);
        m_dados.insert(QString::fromLatin1(nome), e);
        // Three label/field pairs are placed per grid row. For example, entry i=4 ("produtos")
        // goes to row 1, with its label at column 2 and its field at column 3.
        g2->addWidget(new QLabel(QString::fromUtf8(texto), p2), i / 3, (i % 3) * 2);
        g2->addWidget(e, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    m_paginas->addTab(p2, QStringLiteral("&2 - Dados da receita"));

    // Pages 3 to 6.
    auto pagina = [this](const QStringList& titulos, const char* nome, ModeloGrade** modelo,
                         const QString& aba, QWidget** extra = nullptr) {
        auto* p = new QWidget(m_paginas);
        auto* l = new QVBoxLayout(p);
        QTableView* g = novaGrade(titulos, nome, p, modelo);
        l->addWidget(g);
        if (extra) {
            *extra = p;
        }
        m_paginas->addTab(p, aba);
        return g;
    };
    QWidget* p3 = nullptr;
    m_devolvidos = pagina(
        {QStringLiteral("Referência"), QStringLiteral("Descrição"), QStringLiteral("UN"),
         QStringLiteral("Marca"), QStringLiteral("Qtde"), QStringLiteral("Valor R$"),
         QStringLiteral("Total R$"), QStringLiteral("Data"), QStringLiteral("Venda de origem"),
         QStringLiteral("Data da origem"), QStringLiteral("Cliente da origem")},
        "dbgriddevolvidos", &m_mdevolvidos, QStringLiteral("&3 - Produtos devolvidos nesta receita"), &p3);
    // This button sits below the returned-products grid on page 3. Its handler only refuses the
    // operation.
    auto* entrega = new QPushButton(QStringLiteral("Programar a entrega do produto"), p3);
    entrega->setObjectName(QStringLiteral("btentrega"));
    entrega->setAutoDefault(false);
    connect(entrega, &QPushButton::clicked, this, [this] { programaEntrega(); });
    p3->layout()->addWidget(entrega);
    m_servicos = pagina({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("UN"),
                         QStringLiteral("Qtde"), QStringLiteral("Valor R$"), QStringLiteral("Desconto"),
                         QStringLiteral("Líquido R$"), QStringLiteral("ISSQN"), QStringLiteral("Tempo"),
                         QStringLiteral("Executor")},
                        "dbgridservicos", &m_mservicos, QStringLiteral("&4 - Serviços da receita"));
    // The payments tab reuses the payment titles. mostraDetalhes fills it together with the page-1
    // payment grid, not mostraPagina.
    m_pagamentos =
        pagina(TitulosPgtos, "dbgridpagamentos", &m_mpagamentos, QStringLiteral("&5 - Pgtos/ Parcelamento"));
    m_despesas = pagina({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("UN"),
                         QStringLiteral("Qtde"), QStringLiteral("Valor R$"), QStringLiteral("Total R$"),
                         QStringLiteral("Funcionário"), QStringLiteral("Executou")},
                        "dbgriddespesas", &m_mdespesas, QStringLiteral("&6 - Despesas ( OS )"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_titulo);
    layout->addWidget(m_paginas, 1);
    resize(1100, 720);

    // The selection model exists only after novaGrade has attached the model, so these connections
    // come last.
    connect(m_lista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { mostraDetalhes(); });
    // Tabs 3, 4 and 6 load only when shown, or when the selection changes while they are shown.
    // This avoids queries for tabs the user never opens.
    connect(m_paginas, &QTabWidget::currentChanged, this, [this](int p) { mostraPagina(p); });
}

// Maps keys per widget. Each shortcut acts only while its widget has focus, so the same key can
// mean different things in different places.
void Tfrmbuscareceita::instalaTeclas() {
    auto* keys = new KeyMap(this);
    // On the list, Escape closes the screen. Ctrl+P is a second way to open documents, and F10
    // jumps to the start date of the filter.
    keys->on(m_lista, Qt::Key_Escape, [this] { reject(); })
        .on(m_lista, Qt::Key_Delete, [this] { estorna(); })
        .on(m_lista, Qt::Key_F3, [this] { trocaVendedor(); })
        .on(m_lista, Qt::Key_F5, [this] { documentos(); })
        .on(
            m_lista, Qt::Key_P, [this] { documentos(); }, Qt::ControlModifier)
        .on(m_lista, Qt::Key_F6, [this] { editaCliente(); })
        .on(m_lista, Qt::Key_F10, [this] { m_edtdata1->setFocus(); });
    // F9 and F11 reach the NFC-e and sale number searches from any of the three page-1 grids, and
    // select the old text so that typing replaces it.
    for (QWidget* g :
         {static_cast<QWidget*>(m_lista), static_cast<QWidget*>(m_itens), static_cast<QWidget*>(m_pgtos)}) {
        keys->on(g, Qt::Key_F9,
                 [this] {
                     m_edtnfce->setFocus();
                     m_edtnfce->selectAll();
                 })
            .on(g, Qt::Key_F11, [this] {
                m_edtnumero->setFocus();
                m_edtnumero->selectAll();
            });
    }
    // From the item and payment grids, Escape goes back to the list rather than closing the
    // screen.
    for (QWidget* g : {static_cast<QWidget*>(m_itens), static_cast<QWidget*>(m_pgtos)})
        keys->on(g, Qt::Key_Escape, [this] { m_lista->setFocus(); });
    // From the detail tabs, Escape goes back to page 1 and the list.
    for (QTableView* g : {m_servicos, m_pagamentos, m_despesas, m_devolvidos})
        keys->on(g, Qt::Key_Escape, [this] {
            m_paginas->setCurrentIndex(0);
            m_lista->setFocus();
        });

    // The search fields.
    keys->onEnter(m_edtnumero, [this] { buscaNumero(); })
        .on(m_edtnumero, Qt::Key_Escape, [this] { m_lista->setFocus(); })
        .onEnter(m_edtnfce, [this] { buscaNfce(); })
        .on(m_edtnfce, Qt::Key_Escape, [this] { m_lista->setFocus(); });

    // The filter fields: Enter and Up go on, Down goes back.
    for (QWidget* c : m_campos) {
        // Up moves to the next field in m_campos and Down to the previous one, wrapping at both
        // ends.
        keys->on(c, Qt::Key_Up, [this, c] { proximoCampo(c, 1); }).on(c, Qt::Key_Down, [this, c] {
            proximoCampo(c, -1);
        });
        // The three code fields have their own Enter handlers below that look up the code. Every
        // other filter field just moves on.
        if (c != m_edtcliente && c != m_edtatendente && c != m_edtvendedor)
            keys->onEnter(c, [this, c] { proximoCampo(c, 1); });
    }
    keys->onEnter(m_edtcliente, [this] { codigoCliente(); })
        .onEnter(m_edtatendente,
                 [this] {
                     // If the attendant code is found, focus moves to the seller code. If it is
                     // not found, the field is cleared and the message shown.
                     codigoFuncionario(m_edtatendente, m_edtnomeatendente, m_edtvendedor,
                                       QStringLiteral("O atendente solicitado não foi encontrado !"));
                 })
        .onEnter(m_edtvendedor, [this] {
            codigoFuncionario(m_edtvendedor, m_edtnomevendedor, m_edtfilial,
                              QStringLiteral("O vendedor solicitado não foi encontrado !"));
        });
    for (QWidget* c : {static_cast<QWidget*>(m_edtcliente), static_cast<QWidget*>(m_edtatendente),
                       static_cast<QWidget*>(m_edtvendedor), static_cast<QWidget*>(m_edtfilial)})
        keys->on(c, Qt::Key_Escape, [this] { m_lista->setFocus(); });
    // Escape in a date field closes the whole screen. In the other filter fields, it returns to
    // the list.
    for (QWidget* c : {static_cast<QWidget*>(m_edtdata1), static_cast<QWidget*>(m_edtdata2)})
        keys->on(c, Qt::Key_Escape, [this] { reject(); });
    for (QWidget* c : {static_cast<QWidget*>(m_edtid[0]), static_cast<QWidget*>(m_edtid[1]),
                       static_cast<QWidget*>(m_edtid[2]), static_cast<QWidget*>(m_edtid[3])})
        keys->on(c, Qt::Key_Escape, [this] { m_lista->setFocus(); });
    // Called after every binding has been registered.
    keys->install();

    // When a date field is left holding an invalid date, deixaData puts a default in it.
    connect(m_edtdata1, &QLineEdit::editingFinished, this, [this] { deixaData(m_edtdata1, true); });
    connect(m_edtdata2, &QLineEdit::editingFinished, this, [this] { deixaData(m_edtdata2, false); });
    // Entering a grid clears both search fields.
    for (QTableView* g : {m_lista, m_itens, m_pgtos})
        g->installEventFilter(this);
}

// Loading runs on the first show only. Later shows, such as after a nested dialog, do not query
// the list again or reset the period.
void Tfrmbuscareceita::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_ativada keeps ativa from running again.
    if (m_ativada) return;
    m_ativada = true;
    ativa();
}

// First load. The database paths and system data are reopened, the period is set to the current
// month, and then the list is filtered. After that, the sale passed to the constructor is selected
// if it is in that month.
void Tfrmbuscareceita::ativa() {
    // The red title stays visible while the query runs. The blue title afterwards signals that the
    // screen is ready.
    titulo(QStringLiteral("Processando filtragem no Banco de Dados"), Qt::red);
    m_ctx.reabrePath();
    m_ctx.reabreSistema();
    m_edtdata1->setText(primeirodiadomes(m_ctx.clock()));
    m_edtdata2->setText(ultimodiadomes(m_ctx.clock()));
    aplica();
    // seleciona searches only the rows just loaded. A sale from another month is therefore
    // reported as missing, which is why the warning names the current month.
    if (m_abrir > 0 && !seleciona(m_abrir))
        m_ctx.dialogs().avisa(QStringLiteral("Receita não encontrada no mês corrente"), Aviso,
                              QStringLiteral("* * *"));
    m_lista->setFocus();
    titulo(QStringLiteral("Pesquisa em Receitas"), Qt::darkBlue);
}

// repaint draws at once rather than waiting for the event loop. Without it, the "processing" title
// set just before a blocking query would never appear.
void Tfrmbuscareceita::titulo(const QString& texto, Qt::GlobalColor cor) {
    m_titulo->setText(texto);
    QPalette p = m_titulo->palette();
    p.setColor(QPalette::WindowText, cor);
    m_titulo->setPalette(p);
    m_titulo->repaint();
}

// Collects the current field texts exactly as typed. The date strings are passed on unchecked, and
// aplica fixes invalid ones before it filters.
FiltroReceitas Tfrmbuscareceita::filtro() const {
    FiltroReceitas f;
    f.cliente = m_edtcliente->text();
    f.dataInicial = m_edtdata1->text();
    f.dataFinal = m_edtdata2->text();
    f.atendente = m_edtatendente->text();
    f.vendedor = m_edtvendedor->text();
    f.filial = m_edtfilial->text();
    for (int i = 0; i < 4; ++i)
        f.identificadores[size_t(i)] = m_edtid[i]->text();
    return f;
}

// Reloads the list from the filter while keeping the user's place: the selected sale number is
// remembered before the reload and selected again afterwards.
void Tfrmbuscareceita::aplica() {
    // Invalid dates become the month's first and last days, and show so.
    const auto [inicio, fim] = periodoReceitas(m_ctx.clock(), filtro());
    // For example, an empty or impossible start date is replaced by the first day of the period
    // that periodoReceitas derives. The filter passed to listareceitas is then rebuilt from the
    // corrected text.
    if (!dataehvalida(m_edtdata1->text())) m_edtdata1->setText(celulaData(inicio));
    if (!dataehvalida(m_edtdata2->text())) m_edtdata2->setText(celulaData(fim));
    // The key must be read before carrega replaces the rows, or the old selection would be lost.
    const qint64 antes = selecionada();
    auto r = listareceitas(m_ctx, filtro());
    if (!r) {
        // The previous list stays.
        m_ctx.dialogs().recusa(r.error());
        return;
    }
    // m_receitas keeps the full database rows in list order. atual reads them by row index, so
    // this order has to stay the same as the order of the rows given to the model.
    m_receitas = r.value();
    std::vector<QStringList> linhas;
    std::vector<qint64> chaves;
    std::vector<EstiloLinha> estilos;
    for (const store::Row& c : m_receitas) {
        auto t = [&c](const char* n) { return c.text(QString::fromLatin1(n)); };
        auto d = [&c](const char* n) { return c.decimal(QString::fromLatin1(n)); };
        auto n = [&c](const char* n) { return c.integer(QString::fromLatin1(n)); };
        // Computed once, because the status cell and the row colour both depend on it.
        const bool estornado = c.boolean(QStringLiteral("estornado"));
        linhas.push_back({QString::number(n("numero")),
                          celulaData(c.date(QStringLiteral("data"))),
                          t("hora"),
                          QString::number(n("codigo")),
                          t("nome_cliente"),
                          celulaValor(d("produtos")),
                          celulaValor(d("vl_frete")),
                          celulaValor(d("total")),
                          t("nomeatendente"),
                          t("nomevendedor"),
                          numeroOuVazio(n("osnumero")),
                          numeroOuVazio(n("nfce_numero")),
                          numeroOuVazio(n("filial_geradora_da_receita")),
                          numeroOuVazio(n("numero_receita_filial")),
                          celulaValor(d("desconto")),
                          d("arredondamento").toPlain(3).replace(u'.', u','),
                          closing::descstatus(estornado),
                          t("descricao_id1"),
                          t("id1"),
                          t("descricao_id2"),
                          t("id2"),
                          t("descricao_id3"),
                          t("id3"),
                          t("descricao_id4"),
                          t("id4")});
        // The key of each row is the sale number. seleciona and selecionada depend on it.
        chaves.push_back(n("numero"));
        EstiloLinha e;
        // Later rules override earlier ones. An NFC-e sale replaces the orange background of a
        // sale with a purchase key, and a reversed sale replaces both colours with red on yellow.
        // Bold from the NFC-e rule stays.
        if (!t("chave_compra").trimmed().isEmpty()) e.fundo = QColor(0xFF, 0x8C, 0x00);
        if (n("nfce_numero") > 0) {
            e.fundo = QColor(0xA6, 0xCA, 0xF0);
            e.texto = QColor(Qt::darkBlue);
            e.negrito = true;
        }
        if (estornado) {
            e.fundo = QColor(Qt::red);
            e.texto = QColor(Qt::yellow);
        }
        estilos.push_back(e);
    }
    m_mlista->carrega(std::move(linhas), std::move(chaves), std::move(estilos));
    // If the remembered sale is gone from the new list, the first row is selected. An empty list
    // leaves nothing selected.
    if (!seleciona(antes) && m_mlista->rowCount() > 0) m_lista->setCurrentIndex(m_mlista->index(0, 0));
    // This call also runs when the list is empty, so stale items, payments and sale data are
    // cleared.
    mostraDetalhes();
}

// Makes the row of the given sale current and centres it. It returns false, without a lookup, for
// zero or negative numbers and for numbers not in the loaded list.
bool Tfrmbuscareceita::seleciona(qint64 numero) {
    const int linha = numero > 0 ? m_mlista->linhaDa(numero) : -1;
    if (linha < 0) return false;
    const QModelIndex i = m_mlista->index(linha, 0);
    m_lista->setCurrentIndex(i);
    m_lista->scrollTo(i, QAbstractItemView::PositionAtCenter);
    return true;
}

// Read-only access to the list contents, addressed by row and column title.
int Tfrmbuscareceita::linhas() const {
    return m_mlista->rowCount();
}

// The column is found by title, so callers must pass a string exactly as it appears in
// TitulosLista.
QString Tfrmbuscareceita::celula(int linha, const QString& titulo) const {
    return m_mlista->celula(linha, int(TitulosLista.indexOf(titulo)));
}

// Returns the sale number of the current row, or 0 when no row is current. The handlers use 0 as
// "nothing selected".
qint64 Tfrmbuscareceita::selecionada() const {
    const QModelIndex i = m_lista->currentIndex();
    return i.isValid() ? m_mlista->chave(i.row()) : 0;
}

// Returns the database row behind the current list row, or null. The size check guards against an
// index that does not fall inside m_receitas.
const store::Row* Tfrmbuscareceita::atual() const {
    const QModelIndex i = m_lista->currentIndex();
    if (!i.isValid() || i.row() >= m_receitas.size()) return nullptr;
    return &m_receitas[i.row()];
}

// Fills page 1's item and payment grids, page 2's fields and the payments tab from the current
// sale. It then refreshes whichever detail tab is showing.
void Tfrmbuscareceita::mostraDetalhes() {
    const store::Row* c = atual();
    std::vector<QStringList> itens, pgtos;
    std::vector<EstiloLinha> estilos;
    std::vector<qint64> chaves;
    // Everything on page 2 is cleared first, so with no selection, or with a field left unfilled
    // below, nothing from the previous sale stays visible.
    for (QLineEdit* e : std::as_const(m_dados))
        e->clear();
    if (c) {
        const qint64 numero = c->integer(QStringLiteral("numero"));
        auto venda = closing::carregavenda(m_ctx.banco(), numero);
        // Finds which of this sale's product codes are marked as deleted in the product register,
        // so those items can be flagged. If the query fails, the set stays empty and no item is
        // flagged.
        auto apagados =
            m_ctx.banco().rows(QStringLiteral("SELECT codigo FROM produtos WHERE apagado=? AND codigo IN "
                                              "(SELECT codigo FROM cupom1 WHERE numero=?)"),
                               {true, numero});
        QSet<qint64> fora;
        if (apagados)
            for (const store::Row& r : apagados.value())
                fora.insert(r.integer(QStringLiteral("codigo")));
        // If the registered sale cannot be loaded, the item and payment grids are left empty, but
        // page 2 is still filled from the list row.
        if (venda) {
            const closing::VendaRegistrada& v = venda.value();
            for (const closing::ItemRegistrado& i : v.itens) {
                itens.push_back({i.ref, i.descricao, i.un, celulaQtde(i.qtde), celulaValor(i.valor), celulaValor(i.desconto),
                                 celulaValor(v.vl_descontos_geral(i)), celulaValor(v.liquidounitario(i)),
                                 celulaValor(v.total_liquido(i)), celulaQtde(i.qtde_devolvida),
                                 celulaQtde(closing::saldo_qtde_venda(i.qtde, i.qtde_devolvida)), celulaValor(i.venda)});
                chaves.push_back(i.item);
                EstiloLinha e;
                // Items with any returned quantity are shaded. The balance column shows sold minus
                // returned. For example, 5 sold and 2 returned shows a balance of 3.
                if (i.qtde_devolvida > Decimal()) {
                    e.texto = QColor(0x80, 0, 0);
                    e.fundo = palette().color(QPalette::Inactive, QPalette::Highlight);
                }
                // The red text for a deleted product replaces the dark red text of the
                // returned-item shading. The shaded background stays.
                if (fora.contains(i.codigo)) e.texto = QColor(Qt::red);
                estilos.push_back(e);
            }
            for (const closing::PagamentoRegistrado& p : v.pagamentos)
                pgtos.push_back({p.forma, celulaValor(p.valor), celulaData(p.venc), p.dup});
        }
        auto t = [c](const char* n) { return c->text(QString::fromLatin1(n)); };
        auto d = [c](const char* n) { return celulaValor(c->decimal(QString::fromLatin1(n))); };
        // Every key here must exist in m_dados, because the pointer returned by value is used
        // without a check.
        const std::pair<const char*, QString> campos[] = {
            {"numero", QString::number(numero)},
            {"data", celulaData(c->date(QStringLiteral("data")))},
            {"hora", t("hora")},
            {"cliente", t("codigo") + QStringLiteral(" - ") + t("nome_cliente")},
            {"produtos", d("produtos")},
            {"servicos", d("servicos")},
            {"terminal", t("terminal")},
            {"total", d("total")},
            {"despesas", d("despesas")},
            {"encargos", d("encargos")},
            {"descontos", d("desconto")},
            {"arredondamento", d("arredondamento")},
            {"frete", d("vl_frete")},
            {"vendedor", t("vendedor") + QStringLiteral(" - ") + t("nomevendedor")},
            {"atendente", t("atendente") + QStringLiteral(" - ") + t("nomeatendente")},
            {"id1", t("id1")},
            {"id2", t("id2")},
            {"id3", t("id3")},
            {"id4", t("id4")},
            {"fantasia", t("fantasia")},
            {"cnpj", t("cnpj")},
            {"ie", t("ie")},
            {"endereco", t("endereco")},
            {"numerocli", t("numerocli")},
            {"complemento", t("complemento")},
            {"bairro", t("bairro")},
            {"cidade", t("cidade")},
            {"uf", t("uf")},
            {"telefone", t("telefone")},
            {"email", t("email")},
            {"emailnfe", t("emailnfe")},
            {"contato", t("contato")}};
        for (const auto& [n, texto] : campos)
            m_dados.value(QString::fromLatin1(n))->setText(texto);
        // The delivery fields are written only when a delivery address row exists. Otherwise they
        // stay empty from the clearing above.
        if (auto e = enderecoentrega(m_ctx.banco(), numero); e && !e.value().isEmpty())
            for (const char* n : {"enderecoentrega", "bairroentrega", "cidadeentrega", "obsentrega"})
                m_dados.value(QString::fromLatin1(n))->setText(e.value().text(QString::fromLatin1(n)));
    }
    m_mitens->carrega(std::move(itens), std::move(chaves), std::move(estilos));
    // pgtos is passed without std::move here, so the same rows are still intact for the payments
    // tab on the next line.
    m_mpgtos->carrega(pgtos, {});
    m_mpagamentos->carrega(std::move(pgtos), {});
    // Keeps an open detail tab in step with the newly selected sale.
    mostraPagina(m_paginas->currentIndex());
}

// Loads the grid of tab 3, 4 or 6 (indices 2, 3 and 5) for the current sale. Tabs 1, 2 and 5 are
// filled by mostraDetalhes, so other indices do nothing here.
void Tfrmbuscareceita::mostraPagina(int pagina) {
    const store::Row* c = atual();
    // With no current sale the number is 0. The queries still run with it, and the tab is reloaded
    // with whatever rows come back.
    const qint64 numero = c ? c->integer(QStringLiteral("numero")) : 0;
    store::Database& b = m_ctx.banco();
    if (pagina == 2) {
        std::vector<QStringList> l;
        if (auto r = devolvidosreceita(b, numero))
            for (const store::Row& d : r.value()) {
                auto t = [&d](const char* n) { return d.text(QString::fromLatin1(n)); };
                l.push_back(
                    {t("ref"), t("descricao"), t("un"), t("marca"), celulaQtde(d.decimal(QStringLiteral("qtde"))),
                     celulaValor(d.decimal(QStringLiteral("valor"))), celulaValor(d.decimal(QStringLiteral("total"))),
                     celulaData(d.date(QStringLiteral("data"))), t("venda_origem_numero"),
                     celulaData(d.date(QStringLiteral("venda_origem_data"))), t("venda_origem_cliente")});
            }
        // If a query fails, the grid is loaded empty rather than kept with rows from another sale.
        m_mdevolvidos->carrega(std::move(l), {});
    } else if (pagina == 3) {
        std::vector<QStringList> l;
        if (auto r = servicosreceita(b, numero))
            for (const store::Row& s : r.value()) {
                auto t = [&s](const char* n) { return s.text(QString::fromLatin1(n)); };
                l.push_back({t("codigo"), t("descricao"), t("un"), celulaQtde(s.decimal(QStringLiteral("qtde"))),
                             celulaValor(s.decimal(QStringLiteral("valor"))),
                             celulaValor(s.decimal(QStringLiteral("desconto"))),
                             celulaValor(s.decimal(QStringLiteral("vlliquido"))),
                             celulaValor(s.decimal(QStringLiteral("issqn"))), t("tempo"), t("nome_funcion")});
            }
        m_mservicos->carrega(std::move(l), {});
    } else if (pagina == 5) {
        std::vector<QStringList> l;
        if (auto r = despesasreceita(b, numero))
            for (const store::Row& s : r.value()) {
                auto t = [&s](const char* n) { return s.text(QString::fromLatin1(n)); };
                l.push_back({t("codigo"), t("descricao"), t("un"), celulaQtde(s.decimal(QStringLiteral("qtde"))),
                             celulaValor(s.decimal(QStringLiteral("valor"))),
                             celulaValor(s.decimal(QStringLiteral("total"))), t("funcion"),
                             t("codigo_quem_executou")});
            }
        m_mdespesas->carrega(std::move(l), {});
    }
}

// Watches the three page-1 grids. When any of them gains focus, the sale and NFC-e search fields
// are cleared so an old search text is not run again by mistake.
bool Tfrmbuscareceita::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn &&
        (watched == m_lista || watched == m_itens || watched == m_pgtos)) {
        m_edtnumero->clear();
        m_edtnfce->clear();
    }
    // The event is never consumed here. Focus handling goes on as usual.
    return QDialog::eventFilter(watched, event);
}

// Shared ending for the actions: reload the list, select the sale again and return focus to the
// list. The sale may have changed status or data, so its row and details are rebuilt.
void Tfrmbuscareceita::reaplica(qint64 numero) {
    aplica();
    seleciona(numero);
    m_lista->setFocus();
}

// Reverses the selected sale through history::estorna and then reloads, so a reversed sale turns
// red.
void Tfrmbuscareceita::estorna() {
    const qint64 numero = selecionada();
    history::estorna(m_ctx, numero);
    reaplica(numero);
}

// Changes the seller of the selected sale. The operator needs permission 219, and a reversed sale
// is refused.
void Tfrmbuscareceita::trocaVendedor() {
    const qint64 numero = selecionada();
    // Permission is checked before the selection. A user without the right is refused even when no
    // sale is selected.
    if (!autoriza(m_ctx.banco(), m_ctx.dialogs(), m_ctx.operador(), 219)) {
        m_ctx.dialogs().recusa(QStringLiteral("Usuário não autorizado a realizar a operação !!"));
        return;
    }
    const store::Row* c = atual();
    if (!c) return;
    if (c->boolean(QStringLiteral("estornado"))) {
        m_ctx.dialogs().recusa(QStringLiteral("A receita foi cancelada !"));
        return;
    }
    // The employee search opens positioned on the sale's current seller. The callback gives it the
    // terminal's beep.
    Tfrmbuscafunc busca(
        m_ctx.banco(), c->integer(QStringLiteral("vendedor")), [this] { m_ctx.dialogs().beep(); }, this);
    busca.exec();
    const auto codigo = busca.codigoEscolhido();
    // Closing the search without choosing leaves the sale unchanged and skips the reload.
    if (!codigo) return;
    if (Status s = trocavendedor(m_ctx, numero, *codigo, false); !s) m_ctx.dialogs().recusa(s.error());
    reaplica(numero);
}

// Opens the end-of-sale document screen for the selected sale, outside of an ongoing sale.
void Tfrmbuscareceita::documentos() {
    const qint64 numero = selecionada();
    if (numero <= 0) return;
    // Status and total are read again from the database rather than from the loaded row, so a
    // reversal made since the list was loaded is still caught.
    auto v =
        m_ctx.banco().firstRow(QStringLiteral("SELECT estornado,total FROM cupom WHERE numero=?"), {numero});
    if (!v || v.value().isEmpty()) {
        // A failed query shows the database error. A query that returns no row shows the "not
        // found" message.
        m_ctx.dialogs().recusa(v ? QStringLiteral("Numero de movimento não encontrado !") : v.error());
        return;
    }
    if (v.value().boolean(QStringLiteral("estornado"))) {
        m_ctx.dialogs().recusa(QStringLiteral("A receita foi cancelada !"));
        return;
    }
    printing::FimDeVenda fim;
    fim.numero_cupom = numero;
    fim.total = v.value().decimal(QStringLiteral("total"));
    // The sale is already settled, so the amount paid is set equal to the total.
    fim.pagamentos = fim.total;
    fim.selecionado = true;
    fim.operando_venda = false;
    printing::fimdevenda(m_ctx, fim, this,
                         [this](qint64 n, QWidget* janela) { abrereceita(m_ctx, n, janela); });
    reaplica(numero);
}

// Opens the customer register of the selected sale. The operator needs permission 200, and
// customer code 1 is refused.
void Tfrmbuscareceita::editaCliente() {
    const store::Row* c = atual();
    if (!c) return;
    if (!autoriza(m_ctx.banco(), m_ctx.dialogs(), m_ctx.operador(), 200)) {
        m_ctx.dialogs().recusa(QStringLiteral("Usuário não autorizado a realizar a a operação !(200)"));
        return;
    }
    const qint64 codigo = c->integer(QStringLiteral("codigo"));
    if (codigo == 1) {
        m_ctx.dialogs().recusa(QStringLiteral("Não é permitido alterar o cadastro do cliente consumidor !"));
        return;
    }
    auto existe = m_ctx.banco().scalar(QStringLiteral("SELECT codigo FROM cliente WHERE codigo=?"), {codigo});
    // If the customer no longer exists, or the query fails, the screen returns without any
    // message.
    if (!existe || !existe.value().isValid()) return;
    const qint64 numero = selecionada();
    // The log entry is written before the register opens, so it is recorded whether or not the
    // customer is then changed.
    m_ctx.registralog(
        QStringLiteral("EDIÇÂO DO CADASTRO DO CLIENTE PELA VISUALIZAÇÃO DA RECEITA : RECEITA NRo. %1 %2")
            .arg(numero)
            .arg(c->text(QStringLiteral("nome_cliente"))));
    cadastracliente(m_ctx, codigo, this);
    reaplica(numero);
}

// Reopens the selected sale for editing. Only when refazvenda succeeds does the screen close with
// VendaAlterada for the caller to act on.
void Tfrmbuscareceita::refaz() {
    const qint64 numero = selecionada();
    if (numero <= 0) return;
    if (Status s = refazvenda(m_ctx, numero); !s) {
        m_ctx.dialogs().recusa(s.error());
        return;
    }
    m_efeito = Efeito::VendaAlterada;
    // accept goes through done, so the grid layouts are saved on this path too.
    accept();
}

void Tfrmbuscareceita::programaEntrega() {
    // Scheduling a delivery belongs to the delivery subsystem, which this terminal does not have yet.
    m_ctx.dialogs().recusa(QStringLiteral("Módulo de entregas ainda não disponível neste terminal !"));
}

// Selects a sale by the typed number, among the sales currently listed only. Text that is not a
// number, or a number outside the filter, gives the same "not found" message.
void Tfrmbuscareceita::buscaNumero() {
    const auto n = numeroDigitado(m_edtnumero->text());
    if (!n || !seleciona(*n)) {
        m_ctx.dialogs().recusa(QStringLiteral("Numero de movimento não encontrado !"));
        // On failure, focus stays in the search field with the text selected so a new number can
        // be typed over it.
        m_edtnumero->setFocus();
        m_edtnumero->selectAll();
        return;
    }
    m_lista->setFocus();
}

// Finds a sale by its NFC-e number within the loaded list. This is a linear scan of m_receitas
// that stops at the first match.
void Tfrmbuscareceita::buscaNfce() {
    const auto n = numeroDigitado(m_edtnfce->text());
    std::optional<qint64> numero;
    if (n) {
        // The sale with that invoice number among those listed.
        for (const store::Row& c : std::as_const(m_receitas))
            if (c.integer(QStringLiteral("nfce_numero")) == *n) {
                numero = c.integer(QStringLiteral("numero"));
                break;
            }
    }
    // A number not in the list, and text that is not a number, both end here with the same
    // message.
    if (!numero || !seleciona(*numero)) {
        m_ctx.dialogs().recusa(QStringLiteral("NFCe não não encontrada !"));
        m_edtnfce->setFocus();
        m_edtnfce->selectAll();
        return;
    }
    m_lista->setFocus();
}

// Enter in the customer code field. An empty field opens the customer search. A known code fills
// the name and moves to the start date.
void Tfrmbuscareceita::codigoCliente() {
    const QString texto = m_edtcliente->text().trimmed();
    if (texto.isEmpty()) {
        buscaCliente();
        return;
    }
    // Text that numeroDigitado cannot read becomes an empty result, so it is handled the same way
    // as an unknown code.
    const auto codigo = numeroDigitado(texto);
    auto nome =
        codigo ? m_ctx.banco().scalar(QStringLiteral("SELECT nome FROM cliente WHERE codigo=?"), {*codigo})
               : Result<QVariant>(QVariant());
    // On failure, both code and name are cleared, so the filter never keeps a code whose name was
    // not confirmed.
    if (!nome || !nome.value().isValid()) {
        m_edtcliente->clear();
        m_edtnomecliente->clear();
        m_ctx.dialogs().recusa(QStringLiteral("O cliente solicitado não foi encontrado !"));
        m_edtcliente->setFocus();
        return;
    }
    m_edtnomecliente->setText(nome.value().toString());
    m_edtdata1->setFocus();
}

// Opens the customer search positioned on the code typed so far, or on 0 when the text is not a
// number.
void Tfrmbuscareceita::buscaCliente() {
    Tfrmbuscacli busca(m_ctx, {}, numeroDigitado(m_edtcliente->text()).value_or(0), this);
    busca.exec();
    const auto codigo = busca.escolhido();
    if (!codigo) return;
    m_edtcliente->setText(QString::number(*codigo));
    auto nome = m_ctx.banco().scalar(QStringLiteral("SELECT nome FROM cliente WHERE codigo=?"), {*codigo});
    // If the name query fails, the name field is left empty while the chosen code is still kept.
    m_edtnomecliente->setText(nome ? nome.value().toString() : QString());
    m_edtdata1->setFocus();
}

// Shared Enter handler for the attendant and seller codes. On success, proximo receives focus,
// which continues the field chain.
void Tfrmbuscareceita::codigoFuncionario(QLineEdit* codigo, QLineEdit* nome, QWidget* proximo,
                                         const QString& naoEncontrado) {
    const QString texto = codigo->text().trimmed();
    // An empty code clears the name and moves on, leaving that filter unused.
    if (texto.isEmpty()) {
        nome->clear();
        proximo->setFocus();
        return;
    }
    // Typing exactly "0" opens the employee search instead of looking up code 0.
    if (texto == u"0") {
        buscaFuncionario(codigo, nome, proximo);
        return;
    }
    const auto n = numeroDigitado(texto);
    auto achado = n ? m_ctx.banco().scalar(QStringLiteral("SELECT nome FROM funcion WHERE codigo=?"), {*n})
                    : Result<QVariant>(QVariant());
    if (!achado || !achado.value().isValid()) {
        codigo->clear();
        nome->clear();
        m_ctx.dialogs().recusa(naoEncontrado);
        codigo->setFocus();
        return;
    }
    nome->setText(achado.value().toString());
    proximo->setFocus();
}

// Opens the employee search positioned on the typed code. A choice fills both code and name and
// moves focus on. Cancelling changes nothing.
void Tfrmbuscareceita::buscaFuncionario(QLineEdit* codigo, QLineEdit* nome, QWidget* proximo) {
    Tfrmbuscafunc busca(
        m_ctx.banco(), numeroDigitado(codigo->text()).value_or(0), [this] { m_ctx.dialogs().beep(); }, this);
    busca.exec();
    if (!busca.codigoEscolhido()) return;
    codigo->setText(QString::number(*busca.codigoEscolhido()));
    nome->setText(busca.nomeEscolhido());
    proximo->setFocus();
}

// Moves focus passo steps through m_campos with wraparound. For example, with 10 fields, stepping
// -1 from index 0 gives ((0-1)%10+10)%10 = 9, which is the fourth identifier. Stepping +1 from
// index 9 gives 0.
void Tfrmbuscareceita::proximoCampo(QWidget* atual, int passo) {
    const int i = int(m_campos.indexOf(atual));
    const int n = int(m_campos.size());
    m_campos.at(((i + passo) % n + n) % n)->setFocus();
}

// Leaves a valid date as it is. An invalid start date becomes 60 days before today and an invalid
// end date becomes today, which differs from the whole-month default that aplica applies.
void Tfrmbuscareceita::deixaData(QLineEdit* campo, bool inicial) {
    if (dataehvalida(campo->text())) return;
    const QDate hoje = m_ctx.clock().today();
    campo->setText(celulaData(inicial ? hoje.addDays(-60) : hoje));
}

// Every close path goes through here, including accept, reject and Escape. The column layouts are
// saved before the dialog finishes.
void Tfrmbuscareceita::done(int r) {
    saveGridLayout(m_lista, QDir(m_ctx.workDir()).filePath(QStringLiteral("gridcupombuscareceitazv.cnf")));
    saveGridLayout(m_itens,
                   QDir(m_ctx.workDir()).filePath(QStringLiteral("gridprodcupombuscareceitazv.cnf")));
    QDialog::done(r);
}

} // namespace quelvo::history
