// The sale closing screen: its controls, what it shows, and opening it for the terminal window.
#include "closing/tfrmfimg.h"

#include "closing/closing_dialogs_qt.h"
#include "common/formats.h"
#include "common/tfrmcomum.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::closing {

namespace {

QString textoMoeda(Decimal v) {
    return formatPtBr(v, 2, RoundingMode::HalfEven);
}

QLineEdit* campo(QWidget* pai, const char* nome, bool somenteLeitura, bool valor = true) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(somenteLeitura);
    if (valor) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (somenteLeitura) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = botaoDeTecla(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

} // namespace

Tfrmfimg::Tfrmfimg(TerminalContext& ctx, DialogosFechamento& dialogos, AberturaFechamento abertura,
                   QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_sessao(ctx, dialogos, std::move(abertura)) {
    setObjectName(QStringLiteral("frmfimg"));
    setWindowTitle(QStringLiteral("Fechamento de venda"));
    molduraSemIcones(this);
    constroi();
    instalaTeclas();
    mostra();
}

void Tfrmfimg::constroi() {
    m_lbtitulo = new QLabel(this);
    m_lbtitulo->setObjectName(QStringLiteral("lbtitulo"));
    QFont ft = m_lbtitulo->font();
    ft.setPointSize(16);
    ft.setBold(true);
    m_lbtitulo->setFont(ft);

    // The figures, read-only.
    m_edtvenda = campo(this, "edtvenda", true);
    m_edtvldesconto_prod = campo(this, "edtvldesconto_prod", true);
    m_edtdesconto = campo(this, "edtdesconto", true);
    m_edtvldesconto = campo(this, "edtvldesconto", true);
    m_edtliquido = campo(this, "edtliquido", true);
    m_edtliquido->hide();
    m_edtvljuros = campo(this, "edtvljuros", true);
    m_edtvlserv = campo(this, "edtvlserv", true);
    m_edtvlarredondamento = campo(this, "edtvlarredondamento", true);
    m_edtminimo = campo(this, "edtminimo", true);
    m_edtvltotal = campo(this, "edtvltotal", true);
    m_edtpagamento = campo(this, "edtpagamento", true);
    m_edtsaldo = campo(this, "edtsaldo", true);
    m_edtsaldo->hide();
    m_edttroco = campo(this, "edttroco", true);
    m_edtvlvale = campo(this, "edtvlvale", true);
    m_edtvlvale->hide();
    m_edtdevolucoes = campo(this, "edtdevolucoes", true);
    m_edtdevolucoes->hide();

    // The next payment.
    m_edtpgto = campo(this, "edtpgto", false);
    QFont fp = m_edtpgto->font();
    fp.setPointSize(16);
    fp.setBold(true);
    m_edtpgto->setFont(fp);
    m_edtformapgto = campo(this, "edtformapgto", true, false);
    m_edtformapgto->hide();
    m_lbformapgto = new QLabel(this);
    m_lbformapgto->setObjectName(QStringLiteral("lbformapgto"));

    m_edtcodigocliente = campo(this, "edtcodigocliente", false);
    m_edtnomecliente = campo(this, "edtnomecliente", true, false);
    m_edtvendedor = campo(this, "edtvendedor", false);
    m_edtnomevendedor = campo(this, "edtnomevendedor", true, false);
    m_edtid = campo(this, "edtid", false, false);
    m_edtid->setMaxLength(13);
    for (QLineEdit* e : {m_edtcodigocliente, m_edtvendedor, m_edtid})
        e->setMaximumWidth(130);
    m_lbid = new QLabel(QStringLiteral("Identificador"), this);
    m_edtchave = campo(this, "edtchave", true, false);
    m_lbchave = new QLabel(QStringLiteral("Chave de Acesso da Compra:"), this);
    m_btbuscacli = new QPushButton(QStringLiteral("..."), this);
    m_btbuscacli->setObjectName(QStringLiteral("btbuscacli"));
    m_btbuscavend = new QPushButton(QStringLiteral("..."), this);
    m_btbuscavend->setObjectName(QStringLiteral("btbuscavend"));
    for (QPushButton* b : {m_btbuscacli, m_btbuscavend}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setFixedWidth(32);
    }

    auto* figuras = new QGridLayout;
    const std::pair<const char16_t*, QLineEdit*> linhas[] = {
        {u"Vlr bruto R$", m_edtvenda},
        {u"Descontos em produtos R$", m_edtvldesconto_prod},
        {u"Percentual de desconto %", m_edtdesconto},
        {u"Total de descontos R$", m_edtvldesconto},
        {u"Encargos R$", m_edtvljuros},
        {u"Serviços adicionais R$", m_edtvlserv},
        {u"Arredondamento R$", m_edtvlarredondamento},
        {u"Valor mínimoR$", m_edtminimo},
        {u"Total a pagar R$", m_edtvltotal},
        {u"Pagamentos R$", m_edtpagamento},
        {u"Troco R$", m_edttroco},
    };
    int r = 0;
    for (const auto& [rotulo, e] : linhas) {
        figuras->addWidget(new QLabel(QString::fromUtf16(rotulo), this), r, 0);
        figuras->addWidget(e, r, 1);
        ++r;
    }
    QFont ftotal = m_edtvltotal->font();
    ftotal.setPointSize(14);
    ftotal.setBold(true);
    m_edtvltotal->setFont(ftotal);
    m_edttroco->setFont(ftotal);

    auto* pagamento = new QGridLayout;
    pagamento->addWidget(new QLabel(QStringLiteral("Valor R$"), this), 0, 0);
    pagamento->addWidget(m_edtpgto, 0, 1, 1, 2);
    pagamento->addWidget(m_lbformapgto, 0, 3);
    pagamento->addWidget(new QLabel(QStringLiteral("Cliente"), this), 1, 0);
    pagamento->addWidget(m_edtcodigocliente, 1, 1);
    pagamento->addWidget(m_edtnomecliente, 1, 2);
    pagamento->addWidget(m_btbuscacli, 1, 3);
    pagamento->addWidget(new QLabel(QStringLiteral("Vendedor"), this), 2, 0);
    pagamento->addWidget(m_edtvendedor, 2, 1);
    pagamento->addWidget(m_edtnomevendedor, 2, 2);
    pagamento->addWidget(m_btbuscavend, 2, 3);
    pagamento->addWidget(m_lbid, 3, 0);
    pagamento->addWidget(m_edtid, 3, 1);
    pagamento->addWidget(m_lbchave, 4, 0);
    pagamento->addWidget(m_edtchave, 4, 1, 1, 3);
    pagamento->setColumnStretch(2, 1);

    // The settlement lines.
    m_linhas = new QStandardItemModel(0, 3, this);
    m_linhas->setHorizontalHeaderLabels(
        {QStringLiteral("Forma"), QStringLiteral("Valor"), QStringLiteral("Vencimento")});
    m_dbgridpgto = new QTableView(this);
    m_dbgridpgto->setObjectName(QStringLiteral("dbgridpgto"));
    m_dbgridpgto->setModel(m_linhas);
    gradeSomenteLeitura(m_dbgridpgto);
    m_dbgridpgto->setFocusPolicy(Qt::NoFocus);
    m_dbgridpgto->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_dbgridpgto->setMinimumHeight(140);
    connect(m_dbgridpgto, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { duploClique(i.row()); });

    // The instalment panel of a split by terms.
    m_painel = new QGroupBox(QStringLiteral("Parcelamento"), this);
    m_painel->setObjectName(QStringLiteral("painel"));
    m_edtdesdobra = campo(m_painel, "edtdesdobra", false);
    m_edtqtde = campo(m_painel, "edtqtde", false);
    m_edtperiodo = campo(m_painel, "edtperiodo", false);
    m_edtjuro = campo(m_painel, "edtjuro", false);
    m_edtpartida = campo(m_painel, "edtpartida", false);
    m_btbuscaplano = new QPushButton(QStringLiteral("..."), m_painel);
    m_btbuscaplano->setObjectName(QStringLiteral("btbuscaplano"));
    m_btbuscaplano->setFocusPolicy(Qt::NoFocus);
    m_btbuscaplano->setAutoDefault(false);
    m_btbuscaplano->setFixedWidth(32);
    auto* lp = new QHBoxLayout(m_painel);
    lp->addWidget(m_edtdesdobra);
    lp->addWidget(m_btbuscaplano);
    const std::pair<const char16_t*, QLineEdit*> camposPainel[] = {
        {u"Qtde", m_edtqtde}, {u"Prazo", m_edtperiodo}, {u"Juros %", m_edtjuro}, {u"Início", m_edtpartida}};
    for (const auto& [rotulo, e] : camposPainel) {
        lp->addWidget(new QLabel(QString::fromUtf16(rotulo), m_painel));
        lp->addWidget(e);
    }
    m_painel->hide();

    // The quick buttons of the monthly plans.
    m_pnparcelamento = new QGroupBox(QStringLiteral("Parcelamento"), this);
    m_pnparcelamento->setObjectName(QStringLiteral("pnparcelamento"));
    auto* lb = new QGridLayout(m_pnparcelamento);
    for (int i = 0; i < SessaoFechamento::MaximoBotoes; ++i) {
        auto* b = new QPushButton(m_pnparcelamento);
        b->setObjectName(QStringLiteral("btforma_%1").arg(i + 1));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->hide();
        lb->addWidget(b, i / 5, i % 5);
        m_btforma[size_t(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] {
            const auto& botoes = m_sessao.tela().botoes;
            if (i >= botoes.size()) return;
            const qint64 plano = botoes.at(i).codigo;
            executa([this, plano] { return m_sessao.botaoPlano(plano); });
        });
    }
    m_pnparcelamento->hide();

    m_cbvale = new QCheckBox(QStringLiteral("F8 - Processar troco como vale"), this);
    m_cbvale->setObjectName(QStringLiteral("cbvale"));
    m_cbvale->setFocusPolicy(Qt::NoFocus);
    m_cbvale->hide();

    // The key row.
    m_btdesistir = botao(this, "btdesistir", QStringLiteral("ESC - Desistir"));
    m_btdados = botao(this, "btdados", QStringLiteral("F2 - Dados"));
    m_btorcamento = botao(this, "btorcamento", QStringLiteral("F3 - Orçamento"));
    m_btdescontos = botao(this, "btdescontos", QStringLiteral("F5 - Descontos"));
    m_btprevenda = botao(this, "btprevenda", QStringLiteral("F11 - Pré Venda"));
    m_btfim = botao(this, "btfim", QStringLiteral("F12 - Fim"));
    m_bttele = botao(this, "bttele", QStringLiteral("Tele Entrega"));
    m_bttele->hide();
    // The finishing buttons take the focus when nothing remains to pay.
    m_btprevenda->setFocusPolicy(Qt::StrongFocus);
    m_btfim->setFocusPolicy(Qt::StrongFocus);
    auto* teclas = new QHBoxLayout;
    for (QPushButton* b :
         {m_btdesistir, m_btdados, m_btorcamento, m_btdescontos, m_btprevenda, m_btfim, m_bttele})
        teclas->addWidget(b);

    auto* topo = new QHBoxLayout;
    topo->addLayout(figuras);
    auto* direita = new QVBoxLayout;
    direita->addLayout(pagamento);
    direita->addWidget(m_dbgridpgto, 1);
    direita->addWidget(m_cbvale);
    topo->addLayout(direita, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lbtitulo);
    layout->addLayout(topo, 1);
    layout->addWidget(m_painel);
    layout->addWidget(m_pnparcelamento);
    layout->addLayout(teclas);

    setTabOrder(m_edtid, m_edtcodigocliente);
    setTabOrder(m_edtcodigocliente, m_edtvendedor);
    setTabOrder(m_edtvendedor, m_edtpgto);
    setTabOrder(m_edtpgto, m_edtdesdobra);
    setTabOrder(m_edtdesdobra, m_edtqtde);
    setTabOrder(m_edtqtde, m_edtperiodo);
    setTabOrder(m_edtperiodo, m_edtjuro);
    setTabOrder(m_edtjuro, m_edtpartida);
    setTabOrder(m_edtpartida, m_btprevenda);
    setTabOrder(m_btprevenda, m_btfim);

    connect(m_btdesistir, &QPushButton::clicked, this,
            [this] { executa([this] { return m_sessao.desiste(); }); });
    connect(m_btdados, &QPushButton::clicked, this, [this] { executa([this] { return m_sessao.dados(); }); });
    connect(m_btorcamento, &QPushButton::clicked, this,
            [this] { executa([this] { return m_sessao.orcamento(); }); });
    connect(m_btdescontos, &QPushButton::clicked, this,
            [this] { executa([this] { return m_sessao.descontos(); }); });
    connect(m_btprevenda, &QPushButton::clicked, this,
            [this] { executa([this] { return m_sessao.prevenda(); }); });
    connect(m_btfim, &QPushButton::clicked, this,
            [this] { executa([this] { return m_sessao.confirma(); }); });
    connect(m_btbuscacli, &QPushButton::clicked, this,
            [this] { executa([this] { return m_sessao.buscaCliente(); }); });
    connect(m_btbuscavend, &QPushButton::clicked, this,
            [this] { executa([this] { return m_sessao.buscaVendedor(); }); });
    connect(m_btbuscaplano, &QPushButton::clicked, this,
            [this] { executa([this] { return m_sessao.buscaPlano(); }); });
    m_focoConexao = connect(qApp, &QApplication::focusChanged, this, &Tfrmfimg::focoMudou);
}

// The children go after this destructor has run, and focus moves as they go: the handler must be gone by
// then.
Tfrmfimg::~Tfrmfimg() {
    disconnect(m_focoConexao);
}

void Tfrmfimg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_ativada) return;
    m_ativada = true;
    executa([this] { return m_sessao.ativa(); });
}

Efeito Tfrmfimg::efeito() const {
    if (m_sessao.saida() == Saida::Gravada) return Efeito::VendaGravada;
    if (m_sessao.vendaAlterada()) return Efeito::VendaAlterada;
    return Efeito::Nenhum;
}

// --- What the screen shows -------------------------------------------------------------------------

void Tfrmfimg::mostra() {
    const TelaFechamento& t = m_sessao.tela();
    m_lbtitulo->setText(t.titulo);
    const std::pair<QLineEdit*, Decimal> valores[] = {
        {m_edtvenda, t.edtvenda},         {m_edtvldesconto_prod, t.edtvldesconto_prod},
        {m_edtdesconto, t.edtdesconto},   {m_edtvldesconto, t.edtvldesconto},
        {m_edtliquido, t.edtliquido},     {m_edtvljuros, t.edtvljuros},
        {m_edtvlserv, t.edtvlserv},       {m_edtvlarredondamento, t.edtvlarredondamento},
        {m_edtminimo, t.edtminimo},       {m_edtvltotal, t.edtvltotal},
        {m_edtpagamento, t.edtpagamento}, {m_edtsaldo, t.edtsaldo},
        {m_edttroco, t.edttroco},         {m_edtvlvale, t.edtvlvale},
        {m_edtpgto, t.edtpgto},           {m_edtdevolucoes, t.edtdevolucoes},
        {m_edtjuro, t.edtjuro},
    };
    for (const auto& [e, v] : valores)
        e->setText(textoMoeda(v));
    m_edtvltotal->setReadOnly(!t.totalEditavel);
    m_edtvltotal->setFocusPolicy(t.totalEditavel ? Qt::StrongFocus : Qt::NoFocus);
    m_edtformapgto->setText(t.edtformapgto);
    m_lbformapgto->setText(t.edtformapgto);
    m_edtcodigocliente->setText(t.edtcodigocliente);
    m_edtnomecliente->setText(t.edtnomecliente);
    m_edtvendedor->setText(t.edtvendedor);
    m_edtnomevendedor->setText(t.edtnomevendedor);
    m_edtnomecliente->setCursorPosition(0);
    m_edtnomevendedor->setCursorPosition(0);
    m_edtid->setText(t.edtid);
    m_edtid->setVisible(t.idVisivel);
    m_lbid->setVisible(t.idVisivel);
    m_edtchave->setText(t.edtchave);
    m_edtchave->setVisible(t.chaveVisivel);
    m_lbchave->setVisible(t.chaveVisivel);
    m_cbvale->setChecked(t.cbvale);
    m_edtpgto->setEnabled(t.pgtoHabilitado);

    m_painel->setVisible(t.painelVisivel);
    m_edtdesdobra->setText(t.edtdesdobra);
    m_edtqtde->setText(QString::number(t.edtqtde));
    m_edtpartida->setText(QString::number(t.edtpartida));
    m_edtperiodo->setText(QString::number(t.edtperiodo));

    for (int i = 0; i < SessaoFechamento::MaximoBotoes; ++i) {
        QPushButton* b = m_btforma[size_t(i)];
        if (i < t.botoes.size()) {
            b->setText(t.botoes.at(i).descricao);
            b->setProperty("plano", t.botoes.at(i).codigo);
            b->show();
        } else {
            b->hide();
        }
        b->setEnabled(t.pgtoHabilitado);
    }
    m_pnparcelamento->setVisible(!t.botoes.isEmpty());
    // The designed heights: without the plan buttons and with them.
    const int altura = t.botoes.isEmpty() ? 535 : 715;
    if (height() != altura) resize(width(), altura);

    m_btfim->setVisible(t.fimVisivel);
    mostraLinhas();
}

void Tfrmfimg::mostraLinhas() {
    m_linhas->removeRows(0, m_linhas->rowCount());
    auto linhas = m_sessao.linhas();
    if (!linhas) return;
    for (const LinhaPagamento& l : linhas.value()) {
        auto* forma = new QStandardItem(l.forma);
        forma->setData(l.rowid, Qt::UserRole);
        auto* valor = new QStandardItem(textoMoeda(l.valor));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* venc = new QStandardItem(l.venc.toString(QStringLiteral("dd/MM/yyyy")));
        QList<QStandardItem*> itens{forma, valor, venc};
        // A line a service approved shows in green.
        if (!l.NSU.trimmed().isEmpty())
            for (QStandardItem* i : itens)
                i->setBackground(QColor(Qt::green));
        m_linhas->appendRow(itens);
    }
}

void Tfrmfimg::leCampos() {
    TelaFechamento& t = m_sessao.tela();
    t.edtpgto = valordetexto(m_edtpgto->text());
    if (t.totalEditavel) t.edtvltotal = valordetexto(m_edtvltotal->text());
    t.edtcodigocliente = m_edtcodigocliente->text().trimmed();
    t.edtvendedor = m_edtvendedor->text().trimmed();
    t.edtid = m_edtid->text();
    t.edtdesdobra = m_edtdesdobra->text().trimmed();
    t.edtqtde = m_edtqtde->text().trimmed().toInt();
    t.edtpartida = m_edtpartida->text().trimmed().toInt();
    t.edtperiodo = m_edtperiodo->text().trimmed().toInt();
    t.edtjuro = valordetexto(m_edtjuro->text());
}

// --- Opening for the terminal window ---------------------------------------------------------------

Efeito abrefechamento(TerminalContext& ctx, const terminal::PassagemFechamento& passagem, QWidget* parent,
                      SaidaFechamento saida) {
    DialogosFechamentoQt dialogos(nullptr, std::move(saida));
    AberturaFechamento abertura;
    abertura.passagem = passagem;
    Tfrmfimg janela(ctx, dialogos, abertura, parent);
    dialogos.setJanela(&janela);
    janela.exec();
    return janela.efeito();
}

} // namespace quelvo::closing
