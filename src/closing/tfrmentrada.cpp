// The down payment window of a plan.
#include "closing/tfrmentrada.h"

#include "closing/payment_methods.h"
#include "common/formats.h"
#include "common/text.h"
#include "common/tfrmcomum.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::closing {

namespace {

QString dinheiro(Decimal v) {
    return formatPtBr(v, 2, RoundingMode::HalfEven);
}

QString textoData(QDate d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

std::optional<Decimal> entradaparcelada(TerminalContext& ctx, qint64 plano, Decimal valorVenda,
                                        QWidget* parent) {
    Tfrmentrada tela(ctx, plano, valorVenda, 1, parent);
    if (!tela.erroAbertura().isEmpty()) {
        ctx.dialogs().recusa(tela.erroAbertura());
        return std::nullopt;
    }
    tela.exec();
    return tela.confirmado();
}

Tfrmentrada::Tfrmentrada(TerminalContext& ctx, qint64 codigo_parcelamento, Decimal valorVenda,
                         int tipo_parcelamento, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_valorVenda(valorVenda), m_tipo_parcelamento(tipo_parcelamento) {
    setWindowTitle(QStringLiteral("Entrada de venda parcelada"));
    molduraSemIcones(this);
    monta();
    instalaTeclas();

    auto plano = buscaplano(m_ctx.banco(), codigo_parcelamento);
    if (plano && !plano.value()) {
        auto todos = planos(m_ctx.banco());
        if (!todos)
            plano = fail(todos.error());
        else if (!todos.value().isEmpty())
            plano = std::optional<Plano>(todos.value().first());
    }
    if (!plano) {
        m_erroAbertura = plano.error();
        return;
    }
    if (!plano.value()) {
        m_erroAbertura = QStringLiteral("Não há planos de parcelamento cadastrados !");
        return;
    }
    m_plano = *plano.value();
    if (!carregaFormas()) return;

    campo("edtplano")->setText(QString::number(m_plano.codigo));
    campo("edtdescricaoplano")->setText(m_plano.descricao);
    campo("edtvalorvenda")->setText(dinheiro(m_valorVenda));
    m_encargos->setChecked(m_plano.aplicar_juro);
    m_entrada->setText(dinheiro(entradasugerida(m_plano, m_valorVenda)));
    m_data->setText(textoData(m_ctx.clock().today()));
    if (m_formas->count() > 0) m_formas->setCurrentRow(0);
    parcelascomentrada();
    m_entrou = true;
    m_entrada->setFocus();
    m_entrada->selectAll();

    connect(m_formas, &QListWidget::currentRowChanged, this, [this] {
        if (m_entrou) escreveEntrada();
    });
    connect(m_encargos, &QCheckBox::toggled, this, [this] {
        if (m_entrou) parcelascomentrada();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget*) {
        if (antes && isAncestorOf(antes)) saiDoCampo(antes);
    });
}

Tfrmentrada::~Tfrmentrada() {
    // The fields lose their focus while the window goes; nothing is to be worked out again then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QLineEdit* Tfrmentrada::campo(const char* nome) const {
    return findChild<QLineEdit*>(QString::fromLatin1(nome));
}

void Tfrmentrada::monta() {
    auto titulo = new QLabel(QStringLiteral("Crediário"), this);
    titulo->setObjectName(QStringLiteral("titulo"));
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);

    auto somenteLeitura = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    QLineEdit* plano = somenteLeitura("edtplano");
    plano->setMaximumWidth(80);
    QLineEdit* descricao = somenteLeitura("edtdescricaoplano");
    QLineEdit* valorVenda = somenteLeitura("edtvalorvenda");
    valorVenda->setAlignment(Qt::AlignRight);
    m_total = somenteLeitura("edttotal");
    m_total->setAlignment(Qt::AlignRight);

    m_entrada = new QLineEdit(this);
    m_entrada->setObjectName(QStringLiteral("edtentrada"));
    m_entrada->setAlignment(Qt::AlignRight);
    m_entrada->setMaxLength(14);
    m_data = new QLineEdit(this);
    m_data->setObjectName(QStringLiteral("edtdata"));
    m_data->setMaxLength(10);
    m_data->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    auto* btndata = new QPushButton(QStringLiteral("..."), this);
    btndata->setObjectName(QStringLiteral("btndata"));
    btndata->setFocusPolicy(Qt::NoFocus);
    btndata->setAutoDefault(false);
    btndata->setMaximumWidth(36);
    connect(btndata, &QPushButton::clicked, this, &Tfrmentrada::escolheDataEntrada);

    m_formas = new QListWidget(this);
    m_formas->setObjectName(QStringLiteral("lstformas"));
    m_formas->setMaximumHeight(130);
    m_encargos = new QCheckBox(QStringLiteral("F2 - Incluir encargos"), this);
    m_encargos->setObjectName(QStringLiteral("ckencargos"));
    auto* f3 = botaoDeTecla(QStringLiteral("F3 - Alterar o dia de vencimento das parcelas"), this);
    f3->setObjectName(QStringLiteral("btnalteradia"));
    connect(f3, &QPushButton::clicked, this, &Tfrmentrada::alteraDiaVencimento);

    m_modelo = new QStandardItemModel(0, 4, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Valor"), QStringLiteral("Vencimento"),
                                         QStringLiteral("Forma"), QStringLiteral("Vl.Nominal R$")});
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("grade"));
    m_grade->setModel(m_modelo);
    gradeSomenteLeitura(m_grade);
    m_grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_grade->setMinimumSize(520, 180);

    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("btnok"));
    ok->setAutoDefault(false);
    ok->setFocusPolicy(Qt::NoFocus);
    ok->setMinimumSize(120, 34);
    connect(ok, &QPushButton::clicked, this, &Tfrmentrada::ok);
    auto* cancelar = botaoDeTecla(QStringLiteral("ESC - Cancelar"), this);
    connect(cancelar, &QPushButton::clicked, this, &Tfrmentrada::reject);

    auto* g = new QGridLayout;
    int r = 0;
    auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), this); };
    g->addWidget(rotulo("Plano"), r, 0);
    auto* linhaPlano = new QHBoxLayout;
    linhaPlano->addWidget(plano);
    linhaPlano->addWidget(descricao, 1);
    g->addLayout(linhaPlano, r++, 1);
    g->addWidget(rotulo("Valor da venda R$"), r, 0);
    g->addWidget(valorVenda, r++, 1);
    g->addWidget(rotulo("Valor da entrada R$"), r, 0);
    g->addWidget(m_entrada, r++, 1);
    g->addWidget(rotulo("Programar entrada para"), r, 0);
    auto* linhaData = new QHBoxLayout;
    linhaData->addWidget(m_data);
    linhaData->addWidget(btndata);
    linhaData->addStretch(1);
    g->addLayout(linhaData, r++, 1);
    g->addWidget(rotulo("Forma da entrada"), r, 0, Qt::AlignTop);
    g->addWidget(m_formas, r++, 1);
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(m_encargos);
    opcoes->addWidget(f3);
    opcoes->addStretch(1);
    g->addLayout(opcoes, r++, 0, 1, 2);

    auto* linhaTotal = new QHBoxLayout;
    linhaTotal->addStretch(1);
    linhaTotal->addWidget(rotulo("Valor total R$"));
    linhaTotal->addWidget(m_total);
    auto* teclas = new QHBoxLayout;
    teclas->addStretch(1);
    teclas->addWidget(ok);
    teclas->addWidget(cancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(g);
    layout->addWidget(m_grade, 1);
    layout->addLayout(linhaTotal);
    layout->addLayout(teclas);

    setTabOrder(m_entrada, m_data);
    setTabOrder(m_data, m_formas);
    setTabOrder(m_formas, m_encargos);
    setTabOrder(m_encargos, m_grade);
}

void Tfrmentrada::instalaTeclas() {
    auto* keys = new KeyMap(this);
    keys->onEnter(m_entrada, [this] { m_data->setFocus(); })
        .onEnter(m_data, [this] { ok(); })
        .onEnter(m_formas, [this] { ok(); })
        .onEnter(m_grade, [this] { ok(); })
        .on(this, Qt::Key_F2, [this] { m_encargos->toggle(); })
        .on(this, Qt::Key_F3, [this] { alteraDiaVencimento(); })
        .on(this, Qt::Key_Escape, [this] { reject(); });
    // The value: digits and one decimal comma ("." is taken for it); a letter picks the method.
    keys->onText(m_entrada, [this](const QString& t) {
        const QChar c = t.at(0);
        if (c.isDigit()) return false;
        if (c == u'.' || c == u',') {
            if (!m_entrada->text().contains(u',') || m_entrada->selectedText().contains(u','))
                m_entrada->insert(QStringLiteral(","));
            return true;
        }
        atalho(t);
        return true;
    });
    keys->onText(m_data, [this](const QString& t) {
        const QChar c = t.at(0);
        if (c.isDigit() || c == u'/') return false;
        atalho(t);
        return true;
    });
    // Anything else typed in the list or the box is swallowed (the list's own type-ahead would move it).
    for (QWidget* w :
         {static_cast<QWidget*>(m_formas), static_cast<QWidget*>(m_encargos), static_cast<QWidget*>(m_grade)})
        keys->onText(w, [this](const QString& t) {
            atalho(t);
            return true;
        });
    keys->install();
}

bool Tfrmentrada::carregaFormas() {
    auto formas = m_ctx.banco().rows(
        QStringLiteral("SELECT atalho,descricao FROM formas WHERE descricao IS NOT NULL ORDER BY codigo"));
    if (!formas) {
        m_erroAbertura = formas.error();
        return false;
    }
    for (const store::Row& r : formas.value()) {
        QString atalho = r.text(QStringLiteral("atalho")).left(1);
        if (atalho.isEmpty()) atalho = QStringLiteral(" ");
        auto* item = new QListWidgetItem(atalho + QStringLiteral(" - ") + r.text(QStringLiteral("descricao")),
                                         m_formas);
        item->setData(Qt::UserRole, r.text(QStringLiteral("descricao")));
    }
    return true;
}

QDate Tfrmentrada::dataEntrada() const {
    return parseDate(m_data->text()).value_or(m_ctx.clock().today());
}

Decimal Tfrmentrada::valortotal() const {
    if (m_parcelas.isEmpty()) return m_valorVenda;
    Decimal total;
    for (const Parcela& p : m_parcelas)
        total += p.valor;
    return total;
}

bool Tfrmentrada::parcelascomentrada() {
    const QDate hoje = m_ctx.clock().today();
    const Decimal entrada = valordetexto(m_entrada->text()).rounded(2, RoundingMode::HalfEven);
    m_entrada->setText(dinheiro(entrada));
    const QListWidgetItem* forma = m_formas->currentItem();
    const QString formaEntrada = forma ? forma->data(Qt::UserRole).toString() : QString();
    if (m_plano.parcelas == 1 && entrada != m_valorVenda.rounded(2, RoundingMode::HalfEven)) {
        // With no instalment after the down payment, whatever it leaves unpaid would vanish from the sale.
        m_ctx.dialogs().recusa(QStringLiteral("O plano não tem parcelas para o restante do valor !"));
        return false;
    }
    if (m_plano.parcelas > 1 && pededata(m_plano) && !m_data_inicial.isValid()) {
        const QDate d =
            m_ctx.dialogs().pedirdata(QStringLiteral("Vencimento da venda"), datasugerida(m_plano, hoje));
        // A cancelled prompt is not remembered: the date is asked again the next time.
        if (d.isValid() && d != dataCancelada()) m_data_inicial = d;
    }
    auto r = closing::parcelascomentrada(m_plano, m_valorVenda, entrada, dataEntrada(), formaEntrada,
                                         m_data_inicial, m_encargos->isChecked(),
                                         m_ctx.sistema().decimal(QStringLiteral("juro")), hoje);
    if (!r) {
        m_ctx.dialogs().recusa(r.error());
        return false;
    }
    if (auto s = gravavenda2(m_ctx.dblocal(), r.value().parcelas); !s) {
        m_ctx.dialogs().recusa(s.error());
        return false;
    }
    m_parcelas = r.value().parcelas;
    mostraParcelas();
    return true;
}

void Tfrmentrada::escreveEntrada() {
    if (m_parcelas.isEmpty()) return;
    const QListWidgetItem* forma = m_formas->currentItem();
    QList<Parcela> parcelas = m_parcelas;
    parcelas.first().forma = forma ? forma->data(Qt::UserRole).toString() : QString();
    parcelas.first().venc = dataEntrada();
    if (auto s = gravavenda2(m_ctx.dblocal(), parcelas); !s) {
        m_ctx.dialogs().recusa(s.error());
        return;
    }
    m_parcelas = parcelas;
    mostraParcelas();
}

void Tfrmentrada::mostraParcelas() {
    m_modelo->removeRows(0, m_modelo->rowCount());
    for (const Parcela& p : std::as_const(m_parcelas)) {
        auto* valor = new QStandardItem(dinheiro(p.valor));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* nominal = new QStandardItem(dinheiro(p.vlnominal));
        nominal->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_modelo->appendRow(
            {valor, new QStandardItem(textoData(p.venc)), new QStandardItem(p.forma), nominal});
    }
    m_total->setText(dinheiro(valortotal()));
}

bool Tfrmentrada::atalho(const QString& texto) {
    const QChar letra = texto.at(0).toUpper();
    if (!letra.isLetter()) return false;
    auto forma = formaporatalho(m_ctx.banco(), letra);
    if (!forma) {
        m_ctx.dialogs().recusa(forma.error());
        return false;
    }
    if (forma.value().isEmpty()) return false;
    for (int i = 0; i < m_formas->count(); ++i) {
        if (m_formas->item(i)->data(Qt::UserRole).toString() == forma.value()) {
            m_formas->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

void Tfrmentrada::escolheDataEntrada() {
    const QDate d = m_ctx.dialogs().pedirdata(QStringLiteral("Vencimento da entrada"), dataEntrada());
    if (!d.isValid() || d == dataCancelada()) return;
    m_data->setText(textoData(d));
    escreveEntrada();
}

void Tfrmentrada::alteraDiaVencimento() {
    const QDate d = m_ctx.dialogs().pedirdata(QStringLiteral("Vencimento da 1º parcela"), dataEntrada());
    if (!d.isValid() || d == dataCancelada()) return;
    m_data_inicial = d;
    parcelascomentrada();
}

void Tfrmentrada::saiDoCampo(QWidget* w) {
    // A refusal shown from here moves the focus again; that move is not another exit to check.
    if (m_validando || !isVisible() || !m_entrou) return;
    m_validando = true;
    if (w == m_entrada) {
        if (!parcelascomentrada()) {
            m_entrada->setFocus();
            m_entrada->selectAll();
        }
    } else if (w == m_data) {
        m_data->setText(textoData(dataEntrada()));
        escreveEntrada();
    }
    m_validando = false;
}

void Tfrmentrada::ok() {
    if (m_validando || !m_entrou) return;
    m_validando = true;
    m_data->setText(textoData(dataEntrada()));
    if (!parcelascomentrada()) {
        m_validando = false;
        m_entrada->setFocus();
        m_entrada->selectAll();
        return;
    }
    if (m_tipo_parcelamento == 1) {
        if (auto s = lancaparcelas(m_ctx.dblocal(), m_ctx.banco(), m_parcelas, std::nullopt); !s) {
            m_validando = false;
            m_ctx.dialogs().recusa(s.error());
            return;
        }
    }
    // Stays set: the fields losing their focus as the window closes are not to be worked out again.
    m_confirmado = valortotal();
    accept();
}

} // namespace quelvo::closing
