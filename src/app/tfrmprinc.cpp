// The terminal window: its parts, its first activation, and the entry row kept in step with the engine.
#include "app/tfrmprinc.h"

#include "app/sale_grid_model.h"
#include "app/startup.h"
#include "common/access.h"
#include "common/formats.h"
#include "common/gridlayout.h"
#include "common/tfrmcomum.h"
#include "store/counters.h"
#include "terminal/current_sale.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelvo {

using terminal::Desfecho;
using terminal::Foco;

namespace {

// The column layout file in the working folder: loaded after a successful first activation, saved
// on close only when the window had started.
const QString ArquivoGrade = QStringLiteral("gridzv.cnf");

// The colours of the entry fields: the window colour while a field has the focus, the inactive-border
// colour otherwise.
const QColor CorAtiva(0xFF, 0xFF, 0xFF);
// pintaCampo gives these two colours to every entry field except the total to pay, which has
// colours of its own.
const QColor CorInativa(0xF4, 0xF7, 0xFC);

// A colour as the look file writes it: a Delphi name ("clNavy"), a Delphi number ("$00BBGGRR"), or a
// web name or "#rrggbb". Invalid when none of these.
QColor corDoArquivo(QString nome) {
    // Surrounding spaces are ignored, and an empty name gives an invalid colour.
    nome = nome.trimmed();
    if (nome.isEmpty()) return {};
    if (nome.startsWith(u'$')) {
        bool ok = false;
        // The hex number is read as BGR, with red in the lowest byte: "$00FF0000" gives bgr
        // 0xFF0000, so red 0, green 0, blue 255. Text that is not hex gives an invalid colour.
        const uint bgr = nome.mid(1).toUInt(&ok, 16);
        if (!ok) return {};
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    }
    // Delphi's sixteen basic colour names are the web names with "cl" in front.
    if (nome.startsWith(QStringLiteral("cl"), Qt::CaseInsensitive)) nome = nome.mid(2);
    // Unknown names come back invalid, and aplicaCores skips those.
    return QColor::fromString(nome);
}

QFont fonte(const QFont& base, int pontos, bool negrito) {
    // A copy of the base font with only the size and the weight changed.
    QFont f = base;
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

} // namespace

Tfrmprinc::Tfrmprinc(TerminalContext& ctx, ModulosTerminal& modulos, SingleInstance& instancia,
                     QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_modulos(modulos), m_instancia(instancia), m_consulta(this) {
    setObjectName(QStringLiteral("Tfrmprinc"));
    setWindowTitle(QStringLiteral("Quelvo"));

    auto& v = m_ctx.venda();
    const QDateTime agora = m_ctx.clock().now();
    // These sale flags are reset before the engine is built, so it starts from a new, non-pre-sale
    // entry.
    v.novo = true;
    v.pre_venda_Conferida = false;
    v.Venda_Produto_Consulta = false;
    v.Codigo_conferente = 0;
    // The pre-sale date and time come from the context clock, not the system clock.
    v.data_pre_venda = agora.date();
    v.hora_pre_venda = agora.time();
    v.tem_pre_venda = false;
    v.numero_os_carregada = 0;

    // The engine must exist before criaTela: the field signals bind to its entry row, and
    // mostraCampos and pintaCampo read that row.
    m_entrada = std::make_unique<terminal::ItemEntry>(
        m_ctx,
        terminal::Janelas{&m_modulos, &m_modulos, &m_consulta, &m_modulos, m_modulos.etiquetasPrevenda()});

    criaTela();
    criaBotoes();
    instalaTeclas();

    // The original trimmed the process's working set here; on this system the allocator returns memory
    // by itself, so the timer only lets pending events through.
    m_timer = new QTimer(this);
    // Every 3 s liberamemoria runs, and it only processes pending events.
    m_timer->setInterval(3000);
    connect(m_timer, &QTimer::timeout, this, &Tfrmprinc::liberamemoria);
    m_timer->start();
}

Tfrmprinc::~Tfrmprinc() = default;

// --- The parts of the window ---------------------------------------------------------------------------

void Tfrmprinc::criaTela() {
    // The central widget holds the background label, the title plate, the entry row, the grid with
    // its side panel, and the footer.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("fundo"));
    setCentralWidget(central);

    // Hidden until carregaFiguras loads a background picture.
    m_lbfundo = new QLabel(central);
    m_lbfundo->setObjectName(QStringLiteral("imgfundo"));
    m_lbfundo->setScaledContents(true);
    m_lbfundo->hide();

    auto* principal = new QVBoxLayout(central);
    principal->setContentsMargins(8, 6, 8, 6);
    principal->setSpacing(6);

    // Title plate.
    m_titulo = new QFrame(central);
    m_titulo->setObjectName(QStringLiteral("titulo"));
    m_titulo->setFrameShape(QFrame::StyledPanel);
    m_titulo->setAutoFillBackground(true);
    auto* titulo = new QHBoxLayout(m_titulo);
    titulo->setContentsMargins(8, 4, 8, 4);
    m_cabecalho = new QLabel(m_titulo);
    m_cabecalho->setObjectName(QStringLiteral("cabecalho"));
    // Hidden until carregaFiguras loads a header picture.
    m_cabecalho->hide();
    m_placatitulo = new QLabel(QStringLiteral("Quelvo e Zirivo"), m_titulo);
    m_placatitulo->setObjectName(QStringLiteral("placatitulo"));
    m_placatitulo->setAlignment(Qt::AlignCenter);
    m_placatitulo->setFont(fonte(font(), 20, true));
    titulo->addWidget(m_cabecalho);
    titulo->addWidget(m_placatitulo, 1);
    principal->addWidget(m_titulo);

    // Entry row.
    auto campoTexto = [&](const char* nome, int pontos) {
        auto* e = new QLineEdit(central);
        e->setObjectName(QString::fromLatin1(nome));
        e->setFont(fonte(font(), pontos, true));
        // Every field made here has this window as its event filter. That is how eventFilter sees
        // its focus entering and leaving.
        e->installEventFilter(this);
        return e;
    };
    auto rotulo = [&](const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, central);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    m_edtref = campoTexto("edtref", 14);
    m_edt_serie = campoTexto("edt_serie", 14);
    // The serial field starts disabled and hidden. mostraCampos shows it only when the entry row
    // asks for it.
    m_edt_serie->setMaxLength(30);
    m_edt_serie->setEnabled(false);
    m_edt_serie->hide();
    m_edtdescricao = campoTexto("edtdescricao", 14);
    m_edtdescricao->setMaxLength(60);
    m_edtdescricao->setReadOnly(true);
    m_edtqtde = campoTexto("edtqtde", 14);
    m_edtvalor = campoTexto("edtvalor", 14);
    m_edtdescontop = campoTexto("edtdescontop", 14);
    m_edtun = campoTexto("edtun", 14);
    m_edtun->setEnabled(false);
    m_edtun->setMaxLength(2);
    for (QLineEdit* e : {m_edtqtde, m_edtvalor, m_edtdescontop})
        e->setAlignment(Qt::AlignRight);
    m_edtref->setMinimumWidth(130);
    m_edtdescricao->setMinimumWidth(180);
    m_edtqtde->setFixedWidth(100);
    m_edtvalor->setFixedWidth(110);
    m_edtdescontop->setFixedWidth(80);
    m_edtun->setFixedWidth(48);
    // What is typed in the item field and the description reads in upper case, pasted text too.
    for (QLineEdit* e : {m_edtref, m_edtdescricao}) {
        // textEdited fires only for the operator's edits, not for setText, so the setText below
        // does not call this again. The early return leaves text that is already upper case
        // untouched. The cursor is put back where it was.
        connect(e, &QLineEdit::textEdited, this, [e](const QString& texto) {
            const QString maiusculo = texto.toUpper();
            if (maiusculo == texto) return;
            const int cursor = e->cursorPosition();
            e->setText(maiusculo);
            e->setCursorPosition(cursor);
        });
    }

    // The engine's entry row follows every change of the fields, so showing it again never loses typing.
    auto& linha = m_entrada->row();
    // textChanged fires for programmatic setText too, so text mostraCampos writes reaches the row
    // as well. The numeric fields are parsed with valordetexto on each change.
    connect(m_edtref, &QLineEdit::textChanged, this, [&linha](const QString& t) { linha.edtref = t; });
    connect(m_edtdescricao, &QLineEdit::textChanged, this,
            [&linha](const QString& t) { linha.edtdescricao = t; });
    connect(m_edt_serie, &QLineEdit::textChanged, this, [&linha](const QString& t) { linha.edt_serie = t; });
    connect(m_edtqtde, &QLineEdit::textChanged, this,
            [&linha](const QString& t) { linha.edtqtde = valordetexto(t); });
    connect(m_edtvalor, &QLineEdit::textChanged, this,
            [&linha](const QString& t) { linha.edtvalor = valordetexto(t); });
    connect(m_edtdescontop, &QLineEdit::textChanged, this,
            [&linha](const QString& t) { linha.edtdescontop = valordetexto(t); });

    m_lbref = rotulo("lbref", terminal::rotuloProduto());
    m_lbdescricao = rotulo("lbdescricao", terminal::rotuloDescricao());
    m_lbdesconto = rotulo("lbdesconto", QStringLiteral("Desconto %"));

    auto* linhaRef = new QHBoxLayout;
    linhaRef->setSpacing(2);
    linhaRef->addWidget(m_edtref, 1);
    linhaRef->addWidget(m_edt_serie, 1);
    linhaRef->addWidget(botao("btbuscaprod", QStringLiteral("+"),
                              QStringLiteral("(+) Pesquisar produto para vender"), &Tfrmprinc::btbuscaprod));
    auto* linhaDescricao = new QHBoxLayout;
    linhaDescricao->setSpacing(2);
    linhaDescricao->addWidget(m_edtdescricao, 1);
    linhaDescricao->addWidget(botao("btnedtdescricao", QStringLiteral("..."),
                                    QStringLiteral("Alterar a descrição do item"),
                                    &Tfrmprinc::btnedtdescricao));
    linhaDescricao->addWidget(botao("btn_edt_serie", QStringLiteral("Nº"),
                                    QStringLiteral("Habita a edição do nº de série"),
                                    &Tfrmprinc::btn_edt_serie));

    // Captions go in row 0 and fields in row 1, over six columns. The item and description columns
    // share the spare width 2 to 5.
    auto* entrada = new QGridLayout;
    entrada->setHorizontalSpacing(6);
    entrada->setVerticalSpacing(1);
    entrada->addWidget(m_lbref, 0, 0);
    entrada->addWidget(m_lbdescricao, 0, 1);
    entrada->addWidget(rotulo("lbqtde", QStringLiteral("Quantidade")), 0, 2);
    entrada->addWidget(rotulo("lbvalor", QStringLiteral("Preço R$")), 0, 3);
    entrada->addWidget(m_lbdesconto, 0, 4);
    entrada->addWidget(rotulo("lbun", QStringLiteral("UN")), 0, 5);
    entrada->addLayout(linhaRef, 1, 0);
    entrada->addLayout(linhaDescricao, 1, 1);
    entrada->addWidget(m_edtqtde, 1, 2);
    entrada->addWidget(m_edtvalor, 1, 3);
    entrada->addWidget(m_edtdescontop, 1, 4);
    entrada->addWidget(m_edtun, 1, 5);
    entrada->setColumnStretch(0, 2);
    entrada->setColumnStretch(1, 5);
    principal->addLayout(entrada);

    // The grid and the panel beside it.
    m_modelo = new SaleGridModel(this);
    m_dbgridprod = new QTableView(central);
    m_dbgridprod->setObjectName(QStringLiteral("dbgridprod"));
    m_dbgridprod->setModel(m_modelo);
    gradeSomenteLeitura(m_dbgridprod);
    m_dbgridprod->verticalHeader()->setDefaultSectionSize(22);
    m_dbgridprod->horizontalHeader()->setSectionsMovable(true);
    m_dbgridprod->horizontalHeader()->setHighlightSections(false);
    m_dbgridprod->setAlternatingRowColors(false);
    {
        // The selected line: white on the active-caption colour, whether or not the grid has the focus.
        QPalette p = m_dbgridprod->palette();
        for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(grupo, QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
            p.setColor(grupo, QPalette::HighlightedText, Qt::white);
        }
        m_dbgridprod->setPalette(p);
    }
    // Widths go to the first columns in order, up to the shorter of the 22 entries and the model's
    // column count. A saved layout loaded after the start can replace them.
    const int larguras[] = {44, 80, 120, 300, 36, 90, 100, 80, 80,  90,  90,
                            80, 80, 120, 80,  60, 90, 84,  84, 100, 100, 80};
    for (int c = 0; c < int(std::size(larguras)) && c < m_modelo->columnCount(); ++c)
        m_dbgridprod->setColumnWidth(c, larguras[c]);
    // A double click on a line runs enterNaGrade.
    connect(m_dbgridprod, &QTableView::doubleClicked, this, [this] { enterNaGrade(); });

    m_edtpgto = campoTexto("edtpgto", 24);
    // The total to pay is read-only, and pintaCampo colours it by the sign of the amount.
    m_edtpgto->setReadOnly(true);
    m_edtpgto->setAlignment(Qt::AlignRight);
    m_lbpgto = rotulo("lbpgto", QStringLiteral("Total R$"));
    m_lbpgto->setFont(fonte(font(), 18, true));

    auto* lado = new QVBoxLayout;
    lado->setSpacing(6);
    m_lb_funcionario_ativo = rotulo("lb_funcionario_ativo", QString());
    m_lb_funcionario_ativo->setFont(fonte(font(), 11, true));
    m_lb_funcionario_ativo->setWordWrap(true);
    auto* estoque = new QGroupBox(QStringLiteral("Estoque deste produto"), central);
    estoque->setObjectName(QStringLiteral("pnestoque"));
    auto* estoqueLayout = new QVBoxLayout(estoque);
    m_lbestoque = rotulo("lbestoque", QString());
    // The stock label moves into the group box, whose layout then holds it.
    m_lbestoque->setParent(estoque);
    m_lbestoque->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lbestoque->setFont(fonte(font(), 16, true));
    estoqueLayout->addWidget(m_lbestoque);
    m_edtsubtotal = campoTexto("edtsubtotal", 16);
    m_edtsubtotal->setReadOnly(true);
    m_edtsubtotal->setAlignment(Qt::AlignRight);
    m_lbtotalqtde = rotulo("lbtotalqtde", QString());
    m_lbtotalqtde->setFont(fonte(font(), 12, true));
    m_lbtotalqtde->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_paineltele = rotulo("paineltele", QStringLiteral("Tele Entrega"));
    m_paineltele->setAlignment(Qt::AlignCenter);
    m_paineltele->setFont(fonte(font(), 14, true));
    m_paineltele->setAutoFillBackground(true);
    {
        QPalette p = m_paineltele->palette();
        p.setColor(QPalette::Window, QColor(0x00, 0x80, 0x00));
        p.setColor(QPalette::WindowText, Qt::white);
        m_paineltele->setPalette(p);
    }
    // Shown by mostraCampos only while the sale is marked for delivery.
    m_paineltele->hide();
    m_pn_contingencias =
        new QPushButton(QStringLiteral("NFC-es em contingência - Clique aqui para resolver"), central);
    m_pn_contingencias->setObjectName(QStringLiteral("pn_contingencias"));
    // NoFocus: a click does not take the focus from an entry field. So the click does not set off
    // the focus-out recalculation in eventFilter.
    m_pn_contingencias->setFocusPolicy(Qt::NoFocus);
    m_pn_contingencias->setStyleSheet(QStringLiteral(
        "QPushButton { background: #ffff00; color: #c00000; font-weight: bold; padding: 8px; }"));
    // Starts hidden; this code never shows it.
    m_pn_contingencias->hide();
    connect(m_pn_contingencias, &QPushButton::clicked, this, &Tfrmprinc::pn_contingencias);

    lado->addWidget(m_lb_funcionario_ativo);
    lado->addWidget(estoque);
    lado->addWidget(rotulo("lbsubtotal", QStringLiteral("Total do ítem R$")));
    lado->addWidget(m_edtsubtotal);
    lado->addWidget(rotulo("lbqtdeitens", QStringLiteral("Quantidade total")));
    lado->addWidget(m_lbtotalqtde);
    lado->addWidget(m_paineltele);
    lado->addWidget(m_pn_contingencias);
    lado->addStretch();
    lado->addWidget(m_lbpgto);
    lado->addWidget(m_edtpgto);

    auto* meio = new QHBoxLayout;
    meio->addWidget(m_dbgridprod, 1);
    auto* ladoWidget = new QWidget(central);
    ladoWidget->setObjectName(QStringLiteral("pnlado"));
    ladoWidget->setLayout(lado);
    ladoWidget->setFixedWidth(230);
    meio->addWidget(ladoWidget);
    principal->addLayout(meio, 1);

    // Footer: customer, dues, amount to pay.
    m_edtnomecliente = campoTexto("edtnomecliente", 12);
    m_edtnomecliente->setReadOnly(true);
    // ClickFocus keeps the customer name and the dues out of the Tab order, although they still
    // get the event filter.
    m_edtnomecliente->setFocusPolicy(Qt::ClickFocus);
    m_edtvlcr = campoTexto("edtvlcr", 12);
    m_edtvlcr->setReadOnly(true);
    m_edtvlcr->setFocusPolicy(Qt::ClickFocus);
    m_edtvlcr->setAlignment(Qt::AlignRight);
    m_edtvlcr->setFixedWidth(110);

    auto* rodape = new QHBoxLayout;
    rodape->setObjectName(QStringLiteral("rodape"));
    rodape->setSpacing(6);
    rodape->addWidget(botao("btbuscacli", QStringLiteral("F2 Cliente"),
                            QStringLiteral("F2 - Selecionar cliente"), &Tfrmprinc::btbuscacli));
    rodape->addWidget(m_edtnomecliente, 1);
    rodape->addWidget(rotulo("lbvlcr", QStringLiteral("Vencimentos R$")));
    rodape->addWidget(m_edtvlcr);
    rodape->addWidget(botao("btcr", QStringLiteral("Vencimentos"),
                            QStringLiteral("Acessar os vencimentos do cliente selecionado"),
                            &Tfrmprinc::btcr));
    rodape->addWidget(botao("btabater", QStringLiteral("Abater"),
                            QStringLiteral("Realizar pagamento para o cliente"), &Tfrmprinc::btabater));
    principal->addLayout(rodape);

    // Up and Down walk the entry fields in this order.
    setTabOrder(m_edtref, m_edt_serie);
    setTabOrder(m_edt_serie, m_edtdescricao);
    setTabOrder(m_edtdescricao, m_edtqtde);
    setTabOrder(m_edtqtde, m_edtvalor);
    setTabOrder(m_edtvalor, m_edtdescontop);
    setTabOrder(m_edtdescontop, m_edtsubtotal);
    setTabOrder(m_edtsubtotal, m_edtpgto);
    setTabOrder(m_edtpgto, m_dbgridprod);

    // Everything starts in the inactive colour. The total to pay is left out, since mostraCampos
    // paints it by its sign.
    for (QLineEdit* e : {m_edtref, m_edt_serie, m_edtdescricao, m_edtqtde, m_edtvalor, m_edtdescontop,
                         m_edtsubtotal, m_edtnomecliente, m_edtvlcr})
        pintaCampo(e, false);
    // The fields show the engine's starting entry row before the first activation.
    mostraCampos();
    resize(1024, 700);
}

void Tfrmprinc::resizeEvent(QResizeEvent* event) {
    // The background label is not in a layout, so it is resized by hand with the window.
    QMainWindow::resizeEvent(event);
    ajustaFundo();
}

// The background picture is stretched over the window less 20 pixels of height.
void Tfrmprinc::ajustaFundo() {
    // The background is resized only when its label and the central widget exist. The height is
    // never negative: a 700-pixel central widget gives a 680-pixel picture, and one under 20
    // pixels gives 0.
    if (!m_lbfundo || !centralWidget()) return;
    const QSize s = centralWidget()->size();
    m_lbfundo->setGeometry(0, 0, s.width(), std::max(0, s.height() - 20));
}

void Tfrmprinc::pintaCampo(QLineEdit* campo, bool ativo) {
    if (!campo) return;
    QPalette p = campo->palette();
    // For the total to pay, `ativo` is ignored. A negative amount is yellow on red; otherwise
    // black on the window colour.
    if (campo == m_edtpgto) {
        // The amount to pay says by its colours whether returns exceed purchases.
        const bool negativo = m_entrada->row().pgtoNegativo();
        p.setColor(QPalette::Base, negativo ? QColor(0xFF, 0x00, 0x00) : palette().color(QPalette::Window));
        p.setColor(QPalette::Text, negativo ? QColor(0xFF, 0xFF, 0x00) : QColor(Qt::black));
    } else {
        p.setColor(QPalette::Base, ativo ? CorAtiva : CorInativa);
    }
    campo->setPalette(p);
}

// --- First activation ----------------------------------------------------------------------------------

void Tfrmprinc::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // m_iniciou makes the first activation run only once, however often the window is shown again.
    if (m_iniciou) return;
    m_iniciou = true;
    // After the window is on screen: the log-in prompt and the shift question open over it.
    QTimer::singleShot(0, this, &Tfrmprinc::primeiraAtivacao);
}

void Tfrmprinc::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The window becomes active again after every dialog it opened. Only the settings are read again
    // then: restoring the customer from the lines or resetting the return flags at that moment would
    // undo what the dialog just did (a customer chosen with F2, a return to a supplier).
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_entrou && !m_ocupado) {
        m_ctx.reabrePath();
        m_ctx.reabreSistema();
        // Another terminal or the back office may have left a counter behind its table since: raise it
        // before this terminal draws from it. A failure is logged, not shown: an alert here would
        // reactivate the window and ask again.
        if (auto s = store::reparacontadores(m_ctx.banco()); !s)
            m_ctx.registralog(QStringLiteral("FALHA AO REPARAR CONTADORES: ") + s.error());
    }
}

void Tfrmprinc::aplicaCores() {
    // cores.xml comes from the working folder. Without it the title keeps its default look.
    const auto xml = learquivo(QDir(m_ctx.workDir()).filePath(QStringLiteral("cores.xml")));
    if (!xml) return;
    const QColor letra = corDoArquivo(lertag(QStringLiteral("cor_titulo_letra"), *xml));
    const QColor fundo = corDoArquivo(lertag(QStringLiteral("cor_titulo_fundo"), *xml));
    // Each colour is applied only when its tag gave a valid colour, so a missing tag leaves only
    // that part as it was.
    if (letra.isValid()) {
        QPalette p = m_placatitulo->palette();
        p.setColor(QPalette::WindowText, letra);
        m_placatitulo->setPalette(p);
    }
    if (fundo.isValid()) {
        QPalette p = m_titulo->palette();
        p.setColor(QPalette::Window, fundo);
        m_titulo->setPalette(p);
    }
}

void Tfrmprinc::carregaFiguras() {
    const QDir pasta(m_ctx.workDir());
    const QString fundo = pasta.filePath(QStringLiteral("fundo.bmp"));
    // The background goes below the other children of the central widget, then is sized to it.
    if (QFile::exists(fundo) && m_fundo.load(fundo)) {
        m_lbfundo->setPixmap(m_fundo);
        m_lbfundo->lower();
        m_lbfundo->show();
        ajustaFundo();
    }
    const QString cabecalho = pasta.filePath(QStringLiteral("cabecalho.bmp"));
    QPixmap figura;
    if (QFile::exists(cabecalho) && figura.load(cabecalho)) {
        // The header picture is scaled down to 64 pixels high at most; smaller ones keep their
        // height. For example, 200 becomes 64 and 40 stays 40.
        m_cabecalho->setPixmap(
            figura.scaledToHeight(std::min(figura.height(), 64), Qt::SmoothTransformation));
        m_cabecalho->show();
    }
}

void Tfrmprinc::primeiraAtivacao() {
    auto& v = m_ctx.venda();
    auto& row = m_entrada->row();
    aplicaCores();
    m_ctx.reabreSistema();
    setWindowState(windowState() | Qt::WindowMaximized);
    carregaFiguras();
    // The return flags and the description editing are reset only here. changeEvent says why they
    // are not reset on later activations.
    v.Venda_Produto_Devolucao = false;
    v.devolucao_fornecedor = false;
    row.descricaoEditavel = false;
    row.btnedtdescricaoHabilitado = false;
    v.pre_venda_formas = false;
    mostraCampos();

    Inicializacao inicio;
    {
        // The start-up sequence runs with m_ocupado set, so the focus and activation events of its
        // log-in and shift dialogs do no entry work and reread nothing. The rollback clears the
        // flag when the block ends.
        QScopedValueRollback ocupado(m_ocupado, true);
        inicio = primeiraativacao(m_ctx, m_instancia);
    }
    // On a refused start the window reports false and closes. m_entrou is still false then, so
    // closeEvent keeps the saved grid layout.
    if (!inicio.continua) {
        emit iniciado(false);
        close();
        return;
    }

    setWindowTitle(QStringLiteral("Quelvo e vendas - v.") + versaodoprograma());
    loadGridLayout(m_dbgridprod, QDir(m_ctx.workDir()).filePath(ArquivoGrade));

    // The default consumer is also the customer the sale closes with until restauraClienteDaVenda
    // finds one.
    const auto [consumidor, nomeConsumidor] = consumidorpadrao(m_ctx.banco());
    v.terminal_consumidor = consumidor;
    v.terminal_nome_consumidor = nomeConsumidor;
    v.terminal_cliente_finalizar = consumidor;
    // The entry mode is read after the start-up sequence has reread the settings.
    v.formaoperacao = int(m_ctx.path().integer(QStringLiteral("ZV_formaoperacao")));

    // The attendant who signed in is also the salesperson until another one is chosen.
    const auto& op = m_ctx.operador();
    v.Venda_Vendedor_Codigo = op.atendenteCodigo;
    v.Venda_Vendedor_Nome = op.atendenteNome;
    v.tipovenda = VendaProduto;
    // The entry row is cleared and the sale totalled. A failed total is shown, but the start goes
    // on.
    m_entrada->novoprod();
    if (auto s = m_entrada->soma(false); !s) m_ctx.dialogs().recusa(s.error());

    // From here on, focus changes, executa and reactivations do real work.
    m_entrou = true;
    m_ctx.reabrePath();
    restauraClienteDaVenda();
    if (m_ctx.path().boolean(QStringLiteral("ZV_prevenda")))
        setWindowTitle(QStringLiteral("Quelvo - PRÉ-VENDA"));
    // The price field is editable only when the setting allows it.
    m_edtvalor->setReadOnly(!m_ctx.path().boolean(QStringLiteral("ZV_Editar_Valor_de_Venda")));
    atualizaTudo();
    foca(Foco::Ref);
    // Reported only after the focus is in the item field.
    emit iniciado(true);
}

void Tfrmprinc::restauraClienteDaVenda() {
    auto& v = m_ctx.venda();
    // The sale's customer code is read from the local database, and it counts only when it is
    // non-zero and still in cliente.
    auto codigo = terminal::clientedavenda(m_ctx.dblocal());
    if (codigo && codigo.value() != 0) {
        auto cliente = m_ctx.banco().firstRow(
            QStringLiteral("SELECT codigo,nome FROM cliente WHERE codigo=?"), {codigo.value()});
        if (cliente && !cliente.value().isEmpty()) {
            // The found customer goes to the engine and the sale is totalled again, so its totals
            // use that customer.
            m_entrada->defineCliente(codigo.value(), cliente.value().text(QStringLiteral("nome")));
            if (auto s = m_entrada->soma(false); !s) m_ctx.dialogs().recusa(s.error());
            return;
        }
    }
    // A failed read, code 0 or a customer no longer in cliente all fall back to the default
    // consumer with no dues shown.
    v.Venda_Codigo_Cliente.clear();
    v.Venda_cliente_Nome.clear();
    v.terminal_cliente_finalizar = v.terminal_consumidor;
    m_vencimentos.reset();
}

void Tfrmprinc::liberamemoria() {
    QCoreApplication::processEvents();
}

void Tfrmprinc::closeEvent(QCloseEvent* event) {
    // m_fechando makes this run once. It also stops eventFilter and executa from acting on focus
    // changes while the window goes down. The close is never refused.
    if (!m_fechando) {
        m_fechando = true;
        m_timer->stop();
        m_ctx.registralog(QStringLiteral("ENCERRADA A EXECUÇÃO DO MÓDULO"));
        // A window that never started (a second copy, a refused log-in) must not overwrite the layout
        // the working terminal saved.
        if (m_entrou) saveGridLayout(m_dbgridprod, QDir(m_ctx.workDir()).filePath(ArquivoGrade));
    }
    event->accept();
}

// --- The entry row -------------------------------------------------------------------------------------

void Tfrmprinc::leCampos() {
    // Every field is read into the engine row at once before an operation, the numeric ones parsed
    // with valordetexto.
    auto& r = m_entrada->row();
    r.edtref = m_edtref->text();
    r.edtdescricao = m_edtdescricao->text();
    r.edtqtde = valordetexto(m_edtqtde->text());
    r.edtvalor = valordetexto(m_edtvalor->text());
    r.edtdescontop = valordetexto(m_edtdescontop->text());
    r.edt_serie = m_edt_serie->text();
}

void Tfrmprinc::mostraCampos() {
    const auto& r = m_entrada->row();
    const auto& v = m_ctx.venda();
    auto mostra = [](QLineEdit* e, const QString& texto) {
        // Text is set only when it differs, so a field already showing the value keeps its cursor
        // and selection and sends no textChanged.
        if (e->text() != texto) e->setText(texto);
    };
    mostra(m_edtref, r.edtref);
    mostra(m_edtdescricao, r.edtdescricao);
    // Quantity, price and item total are formatted with textoQtde; the discount and the total to
    // pay with textoValor.
    mostra(m_edtqtde, terminal::textoQtde(r.edtqtde));
    mostra(m_edtvalor, terminal::textoQtde(r.edtvalor));
    mostra(m_edtdescontop, terminal::textoValor(r.edtdescontop));
    mostra(m_edtun, r.edtun);
    mostra(m_edtsubtotal, terminal::textoQtde(r.edtsubtotal));
    mostra(m_edtpgto, terminal::textoValor(r.edtpgto));
    mostra(m_edt_serie, r.edt_serie);
    m_edt_serie->setEnabled(r.serieVisivel);
    m_edt_serie->setVisible(r.serieVisivel);
    m_lbref->setText(r.lbref);
    m_lbdescricao->setText(r.lbdescricao);
    {
        QPalette p = m_lbdescricao->palette();
        // The description caption turns red when the row flags an alert, else it takes the
        // window's text colour.
        p.setColor(QPalette::WindowText,
                   r.lbdescricaoAlerta ? QColor(Qt::red) : palette().color(QPalette::WindowText));
        m_lbdescricao->setPalette(p);
    }
    m_lbestoque->setText(r.lbestoque);
    m_lbtotalqtde->setText(r.lbtotalqtde);
    m_edtdescontop->setVisible(r.descontoVisivel);
    m_lbdesconto->setVisible(r.descontoVisivel);
    m_edtdescricao->setReadOnly(!r.descricaoEditavel);
    // A button not found by that name is skipped.
    if (auto* b = m_botoes.value(QStringLiteral("btnedtdescricao")))
        b->setEnabled(r.btnedtdescricaoHabilitado);

    // Without a chosen customer the dues are dropped, and their field shows nothing.
    if (v.Venda_Codigo_Cliente.isEmpty()) m_vencimentos.reset();
    mostra(m_edtnomecliente, v.Venda_cliente_Nome);
    mostra(m_edtvlcr, m_vencimentos ? terminal::textoValor(*m_vencimentos) : QString());
    // Repainted on every refresh so its colours follow the sign of the new total.
    pintaCampo(m_edtpgto, m_edtpgto->hasFocus());
    m_paineltele->setVisible(v.Venda_Tele_entrega);
    if (auto* b = m_botoes.value(QStringLiteral("btentrega"))) b->setChecked(v.Venda_Tele_entrega);
    mostraVendedor();
}

void Tfrmprinc::mostraVendedor() {
    const auto& v = m_ctx.venda();
    const QString atendente = m_ctx.operador().atendenteNome;
    // The chosen salesperson's name, or the signed-in attendant's when none is set.
    m_lb_funcionario_ativo->setText(v.Venda_Vendedor_Nome.isEmpty() ? atendente : v.Venda_Vendedor_Nome);
}

void Tfrmprinc::recarregaGrade() {
    // The line count and the current record are taken before the reload, so the line to show can
    // be chosen after it.
    const int antes = m_modelo->rowCount();
    const qint64 atual = registroAtual();
    auto linhas = terminal::linhasDaVenda(m_ctx.dblocal());
    if (!linhas) {
        // A failed read is shown and leaves the grid as it was.
        m_ctx.dialogs().recusa(linhas.error());
        return;
    }
    m_modelo->carrega(linhas.value());
    const int total = m_modelo->rowCount();
    // An empty sale leaves nothing selected.
    if (total == 0) return;
    // A new line is shown as the current one, as after posting it; otherwise the grid stays where it was.
    int linha = total > antes ? total - 1 : m_modelo->linhaDoRegistro(atual);
    // A record no longer there falls back to the view's current row, capped at the last line: row
    // 4 with 4 lines left becomes row 3. With no current row (-1), the last line is shown.
    if (linha < 0) linha = std::min(m_dbgridprod->currentIndex().row(), total - 1);
    if (linha < 0) linha = total - 1;
    m_dbgridprod->setCurrentIndex(m_modelo->index(linha, 0));
    m_dbgridprod->selectRow(linha);
}

void Tfrmprinc::atualizaTudo() {
    recarregaGrade();
    // The total quantity label changes only when the sum is read; a failure keeps the old text.
    if (auto q = terminal::somaqtde(m_ctx.dblocal()))
        m_entrada->row().lbtotalqtde = terminal::textoValor(q.value());
    mostraCampos();
}

qint64 Tfrmprinc::registroAtual() const {
    const QModelIndex i = m_dbgridprod->currentIndex();
    // 0 when the grid has no current line; produto receives that value.
    return i.isValid() ? m_modelo->registro(i.row()) : 0;
}

QLineEdit* Tfrmprinc::campo(Foco foco) const {
    switch (foco) {
    case Foco::Ref:
        return m_edtref;
    case Foco::Descricao:
        return m_edtdescricao;
    case Foco::Serie:
        return m_edt_serie;
    case Foco::Qtde:
        return m_edtqtde;
    case Foco::Valor:
        return m_edtvalor;
    case Foco::Descontop:
        return m_edtdescontop;
    case Foco::Subtotal:
        return m_edtsubtotal;
    case Foco::Pgto:
        return m_edtpgto;
    case Foco::Mantem:
    // These two targets are not text fields.
    case Foco::Grid:
        return nullptr;
    }
    return nullptr;
}

std::optional<Foco> Tfrmprinc::focoDe(QObject* widget) const {
    // A reverse lookup over the eight entry fields. The customer, the dues and any other widget
    // give no value.
    for (Foco f : {Foco::Ref, Foco::Descricao, Foco::Serie, Foco::Qtde, Foco::Valor, Foco::Descontop,
                   Foco::Subtotal, Foco::Pgto})
        if (campo(f) == widget) return f;
    return std::nullopt;
}

void Tfrmprinc::foca(Foco foco) {
    if (foco == Foco::Mantem) return;
    if (foco == Foco::Grid) {
        focaGrade();
        return;
    }
    // The engine may send the focus elsewhere (in quick mode, back to the item field). A target
    // that is hidden, disabled or missing falls back to the item field, e.g. the serial field
    // while it is hidden.
    QLineEdit* alvo = campo(m_entrada->focoAoEntrar(foco));
    if (!alvo || !alvo->isVisibleTo(this) || !alvo->isEnabled()) alvo = m_edtref;
    alvo->setFocus(Qt::OtherFocusReason);
    // Typing in a field the focus was sent to replaces what it shows.
    alvo->selectAll();
}

void Tfrmprinc::focaGrade() {
    m_dbgridprod->setFocus(Qt::OtherFocusReason);
    // A grid with lines but no current one starts at its first line.
    if (!m_dbgridprod->currentIndex().isValid() && m_modelo->rowCount() > 0)
        m_dbgridprod->setCurrentIndex(m_modelo->index(0, 0));
}

bool Tfrmprinc::eventFilter(QObject* watched, QEvent* event) {
    // Events other than focus go to the base filter. Every line edit is repainted on focus in and
    // out, even before the start.
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return QMainWindow::eventFilter(watched, event);
    auto* campoEditado = qobject_cast<QLineEdit*>(watched);
    if (!campoEditado) return false;
    const bool entrando = event->type() == QEvent::FocusIn;
    pintaCampo(campoEditado, entrando);
    const auto foco = focoDe(watched);
    // Engine work happens only for the eight entry fields, after the start, outside another
    // operation and not while closing. The filter always returns false, so the field still gets
    // the event.
    if (!foco || !m_entrou || m_ocupado || m_fechando) return false;
    const auto motivo = static_cast<QFocusEvent*>(event)->reason();
    if (entrando) {
        // In quick mode the entry fields send the focus back to the item field.
        const Foco alvo = m_entrada->focoAoEntrar(*foco);
        // The focus is moved back with a zero-delay timer, after this focus-in handler has
        // returned.
        if (alvo != *foco) QTimer::singleShot(0, this, [this, alvo] { foca(alvo); });
        return false;
    }
    // A dialog or menu taking the focus for a moment is not the operator leaving the field.
    if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return false;
    // m_ocupado keeps focus changes made during the recalculation from running this again. Leaving
    // the description has its own engine step; leaving any other field recalculates the line, and
    // the results are shown.
    QScopedValueRollback ocupado(m_ocupado, true);
    leCampos();
    if (*foco == Foco::Descricao)
        m_entrada->saiDescricao();
    else
        m_entrada->recalculaLinha();
    mostraCampos();
    return false;
}

// --- Running operations --------------------------------------------------------------------------------

void Tfrmprinc::executa(const std::function<Desfecho()>& operacao) {
    // Ignored before the start, during another operation, or while closing.
    if (!m_entrou || m_ocupado || m_fechando) return;
    Desfecho d;
    {
        QScopedValueRollback ocupado(m_ocupado, true);
        leCampos();
        d = operacao();
    }
    // The outcome is applied after m_ocupado is cleared, so the focus moves aplica makes go
    // through eventFilter like the operator's own.
    aplica(d);
}

void Tfrmprinc::aplica(const Desfecho& d) {
    // The grid and fields are refreshed before any screen opens, so that screen starts from what
    // was just done.
    atualizaTudo();
    switch (d.tela) {
    case terminal::Tela::Nenhuma:
        break;
    case terminal::Tela::Fechamento:
        abreFechamento(d.passagem);
        break;
    case terminal::Tela::Devolucao:
        abreModulo(Modulo::DevolucaoVenda);
        break;
    }
    foca(d.foco);
}

Efeito Tfrmprinc::abreModulo(Modulo modulo) {
    Efeito e;
    {
        QScopedValueRollback ocupado(m_ocupado, true);
        // The module runs with m_ocupado set, so the window's reactivation and focus events
        // meanwhile do nothing. Its effect is applied after the flag is cleared.
        e = m_modulos.abre(modulo, m_ctx);
    }
    efeito(e);
    return e;
}

void Tfrmprinc::efeito(Efeito e) {
    // Nothing to do when the module changed nothing.
    if (e == Efeito::Nenhum) return;
    // The shift was closed from the summary: the terminal ends; the next start asks to open one.
    if (e == Efeito::TurnoEncerrado) {
        close();
        return;
    }
    // A recorded or used-up sale starts a new one, and its dues go. Every effect but these first
    // two is followed by a new total and a refresh.
    if (e == Efeito::VendaGravada || e == Efeito::VendaConsumida) {
        m_entrada->reiniciaVenda();
        m_vencimentos.reset();
    }
    if (auto s = m_entrada->soma(false); !s) m_ctx.dialogs().recusa(s.error());
    atualizaTudo();
}

void Tfrmprinc::abreFechamento(const terminal::PassagemFechamento& passagem) {
    Efeito e;
    {
        QScopedValueRollback ocupado(m_ocupado, true);
        e = m_modulos.fechamento(m_ctx, passagem);
    }
    // Only a recorded sale resets the entry here. Every outcome is totalled with soma(true) and
    // the focus goes to the item field.
    if (e == Efeito::VendaGravada) {
        m_entrada->reiniciaVenda();
        m_vencimentos.reset();
    }
    // Recorded or abandoned, the totals are worked out again.
    if (auto s = m_entrada->soma(true); !s) m_ctx.dialogs().recusa(s.error());
    atualizaTudo();
    foca(Foco::Ref);
}

bool Tfrmprinc::autorizado(int direito, const QString& recusa) {
    // The authorization prompt runs with m_ocupado set, so the dialog's focus changes do no entry
    // work. An empty refusal text refuses without a message.
    QScopedValueRollback ocupado(m_ocupado, true);
    if (autoriza(m_ctx.banco(), m_ctx.dialogs(), m_ctx.operador(), direito)) return true;
    if (!recusa.isEmpty()) m_ctx.dialogs().recusa(recusa);
    return false;
}

// --- Operations other screens call ---------------------------------------------------------------------

void Tfrmprinc::novoprod() {
    // The engine's outcome is applied directly, without executa's checks and without reading the
    // fields first.
    aplica(m_entrada->novoprod());
}

void Tfrmprinc::produto() {
    // The engine gets the record of the grid's current line, or 0 when there is none.
    aplica(m_entrada->produto(registroAtual()));
}

void Tfrmprinc::soma(bool finaliza_venda) {
    // A failed total is shown; the screen is refreshed either way.
    if (auto s = m_entrada->soma(finaliza_venda); !s) m_ctx.dialogs().recusa(s.error());
    atualizaTudo();
}

void Tfrmprinc::dados() {
    // Opens the sale-data module only after the start and outside another operation.
    if (!m_entrou || m_ocupado) return;
    abreModulo(Modulo::DadosVenda);
}

} // namespace quelvo
