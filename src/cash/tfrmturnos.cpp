// The closed-shift browser.
#include "cash/tfrmturnos.h"

#include "cash/summary_grids.h"
#include "cash/summary_print.h"
#include "cash/tfrmtipoimpresso.h"
#include "common/access.h"
#include "common/formats.h"
#include "common/text.h"
#include "common/tfrmbuscafunc.h"
#include "common/tfrmcomum.h"
#include "printing/tqrrelatorio.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvo::cash {

namespace {

// The field gets an object name so it can be found by name; its parent takes ownership.
QLineEdit* filtroCampo(const char* nome, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

// Digits only, typed or pasted.
void soDigitos(QLineEdit* e) {
    // The pattern allows zero to nine digits, so an empty field is accepted, and the validator
    // refuses any edit or paste that adds a non-digit or a tenth digit.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
}

// Leading and trailing blanks from formatavalor are cut so the grids and total fields show the
// bare amount.
QString dinheiro(Decimal v) {
    return formatavalor(v).trimmed();
}

// Both mostraResumo and imprime show this warning when no shift is there to summarise.
const QString SemFechamento = QStringLiteral("Não há fechamento para calcular !");

} // namespace

// Two tab pages are built: the filter with the grid of shifts, and the summary of the selected
// shift. No query runs here; the first aplicar waits for the first show or activation.
Tfrmturnos::Tfrmturnos(TerminalContext& ctx, Acoes acoes, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_acoes(std::move(acoes)) {
    setObjectName(QStringLiteral("Tfrmturnos"));
    setWindowTitle(QStringLiteral("Turnos fechados"));
    molduraSemIcones(this);
    auto* titulo = new QLabel(QStringLiteral("Fechamentos realizados"), this);
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);

    // Page 1: the filter and the shifts.
    auto* p1 = new QWidget(this);
    m_edtdti = filtroCampo("edtdti", p1);
    m_edtdtf = filtroCampo("edtdtf", p1);
    // The mask fixes the separators and uses '_' as the blank; aplicar rewrites both dates with
    // what the query really used.
    for (QLineEdit* e : {m_edtdti, m_edtdtf}) e->setInputMask(QStringLiteral("99/99/9999;_"));
    m_edtatendente = filtroCampo("edtatendente", p1);
    m_edtnomeatendente = filtroCampo("edtnomeatendente", p1);
    // The name is only ever written by operador() and is skipped by focus, so it cannot be typed.
    m_edtnomeatendente->setReadOnly(true);
    m_edtnomeatendente->setFocusPolicy(Qt::NoFocus);
    m_edtterminal = filtroCampo("edtterminal", p1);
    m_edtloja = filtroCampo("edtloja", p1);
    m_edtcaixa = filtroCampo("edtcaixa", p1);
    // Operator, store and register are digit-only; the terminal field accepts any text.
    for (QLineEdit* e : {m_edtatendente, m_edtloja, m_edtcaixa}) soDigitos(e);
    auto* btbusca = new QPushButton(QStringLiteral("..."), p1);
    btbusca->setFocusPolicy(Qt::NoFocus);
    auto* btaplicar = new QPushButton(QStringLiteral("&Aplicar"), p1);
    btaplicar->setObjectName(QStringLiteral("btaplicar"));
    // Without this the button could act as the dialog's default and take Enter from the filter
    // fields, whose Enter is handled by the key map.
    btaplicar->setAutoDefault(false);
    // The header order here must match the appendRow order in aplicar.
    m_grade = novaGrade("dbgridturnos",
                        {QStringLiteral("Nro."), QStringLiteral("Dt. Abertura"), QStringLiteral("Hora Abertura"),
                         QStringLiteral("Dt Fechamento"), QStringLiteral("Hora Fechamento"), QStringLiteral("Saldo R$"),
                         QStringLiteral("Operador"), QStringLiteral("Nome do Operador"), QStringLiteral("Loja"),
                         QStringLiteral("Caixa"), QStringLiteral("Série"), QStringLiteral("Terminal"),
                         QStringLiteral("Entrada R$"), QStringLiteral("Saida R$"), QStringLiteral("COO Inicial"),
                         QStringLiteral("COO Final")},
                        p1);
    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Dt.Inícial"), p1), 0, 0);
    filtros->addWidget(m_edtdti, 1, 0);
    filtros->addWidget(new QLabel(QStringLiteral("Dt.Final"), p1), 0, 1);
    filtros->addWidget(m_edtdtf, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Operador"), p1), 0, 2);
    filtros->addWidget(m_edtatendente, 1, 2);
    filtros->addWidget(btbusca, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Nome do operador"), p1), 0, 4);
    filtros->addWidget(m_edtnomeatendente, 1, 4);
    filtros->addWidget(new QLabel(QStringLiteral("Terminal"), p1), 0, 5);
    filtros->addWidget(m_edtterminal, 1, 5);
    filtros->addWidget(new QLabel(QStringLiteral("Loja"), p1), 0, 6);
    filtros->addWidget(m_edtloja, 1, 6);
    filtros->addWidget(new QLabel(QStringLiteral("Caixa"), p1), 0, 7);
    filtros->addWidget(m_edtcaixa, 1, 7);
    filtros->addWidget(btaplicar, 1, 8);
    auto* l1 = new QVBoxLayout(p1);
    l1->addLayout(filtros);
    l1->addWidget(m_grade, 1);
    l1->addWidget(new QLabel(QStringLiteral("F10 - Opções de filtragem"), p1));

    // Page 2: the summary of the selected shift.
    auto* p2 = new QWidget(this);
    m_gradeformas = novaGrade("dbgridformas", {QStringLiteral("Forma"), QStringLiteral("Valor R$")}, p2);
    m_gradeoperacoes = novaGrade("dbgridoperacoes", {QStringLiteral("Descrição"), QStringLiteral("Valor R$")}, p2);
    m_grademovimentos = novaGrade(
        "dbgridmovimentos",
        {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Forma"), QStringLiteral("Entrada R$"),
         QStringLiteral("Saida R$"), QStringLiteral("Descrição do lançamento"), QStringLiteral("COO"),
         QStringLiteral("Venda Nr.")},
        p2);
    m_edtentrada = campoTotal("edtentrada", p2);
    m_edtsaida = campoTotal("edtsaida", p2);
    m_edtsaldo = campoTotal("edtsaldo", p2);
    m_edtvendas = campoTotal("edtvendas", p2);
    m_edtoutras = campoTotal("edtoutras", p2);
    m_edtdataabertura = campoTotal("edtdataabertura", p2);
    m_edthoraabertura = campoTotal("edthoraabertura", p2);
    // The checkbox changes with F2 or the mouse; only the 80mm print in imprime reads it.
    m_detalhes = new QCheckBox(QStringLiteral("F2 - Imprimir detalhes"), p2);
    m_detalhes->setFocusPolicy(Qt::NoFocus);
    auto* totais = new QFormLayout;
    totais->addRow(QStringLiteral("Data da abertura"), m_edtdataabertura);
    totais->addRow(QStringLiteral("Hora da abertura"), m_edthoraabertura);
    totais->addRow(QStringLiteral("Entradas R$"), m_edtentrada);
    totais->addRow(QStringLiteral("Saídas R$"), m_edtsaida);
    totais->addRow(QStringLiteral("Saldo R$"), m_edtsaldo);
    totais->addRow(QStringLiteral("Zirivo R$"), m_edtvendas);
    totais->addRow(QStringLiteral("Outras operações R$"), m_edtoutras);
    auto* imprimir = botaoDeTecla(QStringLiteral("F5 - &Imprimir resumo"), p2);
    connect(imprimir, &QPushButton::clicked, this, [this] { imprime(); });
    auto* topo = new QHBoxLayout;
    topo->addWidget(m_gradeformas, 2);
    topo->addWidget(m_gradeoperacoes, 2);
    topo->addLayout(totais, 1);
    auto* l2 = new QVBoxLayout(p2);
    l2->addLayout(topo);
    l2->addWidget(m_grademovimentos, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(m_detalhes);
    rodape->addWidget(imprimir);
    l2->addLayout(rodape);

    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("paginas"));
    m_paginas->addTab(p1, QStringLiteral("&1 - Turnos"));
    m_paginas->addTab(p2, QStringLiteral("&2 - Resumo de Fechamento"));
    // Changing tabs reloads: page 0 reruns the query, page 1 loads the summary. aplicar and
    // mostraResumo set m_ocupado, so tab changes they cause themselves (mostraResumo sets page 1,
    // and page 0 when nothing is selected) do not re-enter this handler.
    connect(m_paginas, &QTabWidget::currentChanged, this, [this](int i) {
        if (m_ocupado) return;
        if (i == 0) aplicar();
        else mostraResumo();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(m_paginas, 1);

    connect(btaplicar, &QPushButton::clicked, this, [this] { aplicar(); });
    // "0" in the operator field makes operador() open the search instead of looking up a code.
    connect(btbusca, &QPushButton::clicked, this, [this] {
        m_edtatendente->setText(QStringLiteral("0"));
        operador();
    });
    // Moving to page 1 fires currentChanged, which runs mostraResumo for the current row.
    connect(m_grade, &QTableView::doubleClicked, this, [this] { m_paginas->setCurrentIndex(1); });
    m_ordem = {m_edtdti, m_edtdtf, m_edtatendente, m_edtterminal, m_edtloja, m_edtcaixa};

    auto* keys = new KeyMap(this);
    // On the summary page Esc goes back to the list, which reruns the query through
    // currentChanged; on the list page it closes the window.
    keys->on(this, Qt::Key_Escape, [this] {
        if (m_paginas->currentIndex() == 1) m_paginas->setCurrentIndex(0);
        else reject();
    });
    keys->onEnter(m_grade, [this] { m_paginas->setCurrentIndex(1); });
    keys->on(this, Qt::Key_F10, [this] {
        m_paginas->setCurrentIndex(0);
        m_edtdti->setFocus();
    });
    // F5 prints only from the summary page, where m_resumo belongs to the shown shift.
    keys->on(this, Qt::Key_F5, [this] {
        if (m_paginas->currentIndex() == 1) imprime();
    });
    keys->on(this, Qt::Key_F2, [this] { m_detalhes->setChecked(!m_detalhes->isChecked()); });
    // m_ordem gives the field sequence used by proximo. Enter in the operator field looks up the
    // code, and Enter elsewhere moves forward. Down moves one field back and Up one forward, and
    // Up on the register field, the last one, runs the query.
    for (QWidget* w : m_ordem) {
        if (w == m_edtatendente)
            keys->onEnter(w, [this] { operador(); });
        else
            keys->onEnter(w, [this, w] { proximo(w, 1); });
        keys->on(w, Qt::Key_Down, [this, w] { proximo(w, -1); });
        if (w == m_edtcaixa)
            keys->on(w, Qt::Key_Up, [this] { aplicar(); });
        else
            keys->on(w, Qt::Key_Up, [this, w] { proximo(w, 1); });
    }
    keys->install();
    resize(1000, 650);
}

// Only the first activation queries; aplicar also sets m_ativado, so later activations, such as
// coming back from a child dialog, keep the current list.
bool Tfrmturnos::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !m_ativado) {
        m_ativado = true;
        aplicar();
    }
    return QDialog::event(e);
}

// Whichever comes first, the show or the first activation, runs aplicar; the flag keeps the other
// from running it a second time.
void Tfrmturnos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_ativado) aplicar();
}

// The dates go as the masked text stands; the other fields are trimmed of blanks.
FiltroTurnos Tfrmturnos::filtro() const {
    return FiltroTurnos{m_edtdti->text(), m_edtdtf->text(), m_edtatendente->text().trimmed(),
                        m_edtterminal->text().trimmed(), m_edtloja->text().trimmed(), m_edtcaixa->text().trimmed()};
}

// With six fields, passo 1 from the register field (index 5) gives j = 6, so the query runs
// instead. passo -1 from the first date gives j = -1, clamped to 0, so focus stays put.
void Tfrmturnos::proximo(QWidget* de, int passo) {
    const int i = int(m_ordem.indexOf(de));
    const int j = i + passo;
    if (j >= int(m_ordem.size())) {
        aplicar();
        return;
    }
    m_ordem.at(std::max(j, 0))->setFocus();
}

// Setting m_ativado here keeps event and showEvent from querying again after an explicit apply.
void Tfrmturnos::aplicar() {
    m_ativado = true;
    // The rollback restores m_ocupado on every return, the early error return included.
    QScopedValueRollback ocupado(m_ocupado, true);
    const FiltroTurnos fl = filtro();
    // What the filter stands on is shown: invalid dates become the month's bounds.
    const PeriodoTurnos p = periodoturnos(fl, m_ctx.clock().today());
    m_edtdti->setText(p.inicio.toString(QStringLiteral("dd/MM/yyyy")));
    m_edtdtf->setText(p.fim.toString(QStringLiteral("dd/MM/yyyy")));
    // filtro() is read again after the dates are rewritten, so the query uses the dates now shown.
    auto t = turnosfechados(m_ctx.banco(), filtro(), m_ctx.clock().today());
    if (!t) {
        m_ctx.dialogs().recusa(t.error());
        return;
    }
    // Row i of the grid is m_turnos[i]; selecionado depends on this, so the grid must not be
    // sorted or filtered apart from the list.
    m_turnos = t.value();
    QStandardItemModel* m = modelo(m_grade);
    m->removeRows(0, m->rowCount());
    for (const store::Row& r : m_turnos) {
        const auto txt = [&](const char* c) { return new QStandardItem(r.text(QString::fromLatin1(c))); };
        const auto dt = [&](const char* c) {
            return new QStandardItem(r.date(QString::fromLatin1(c)).toString(QStringLiteral("dd/MM/yyyy")));
        };
        const auto hr = [&](const char* c) {
            return new QStandardItem(r.time(QString::fromLatin1(c)).toString(QStringLiteral("hh:mm:ss")));
        };
        const auto vl = [&](const char* c) {
            auto* i = new QStandardItem(dinheiro(r.decimal(QString::fromLatin1(c))));
            i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return i;
        };
        // Money columns are right-aligned; the order follows the headers set in the constructor.
        m->appendRow({txt("numero"), dt("dti"), hr("hi"), dt("dtf"), hr("hf"), vl("saldo"), txt("codigo"),
                      txt("nome"), txt("loja"), txt("caixa"), txt("serie"), txt("terminal"), vl("entrada"),
                      vl("saida"), txt("cooi"), txt("coof")});
    }
    // The first shift is made current so Enter or a double click has a row to summarise; with an
    // empty list nothing is selected here.
    if (!m_turnos.isEmpty()) m_grade->setCurrentIndex(m->index(0, 0));
    m_grade->setFocus();
}

// An invalid current index gives row -1, and a row past the list is refused too; either way the
// answer is nullopt.
std::optional<qint64> Tfrmturnos::selecionado() const {
    const int linha = m_grade->currentIndex().row();
    if (linha < 0 || linha >= m_turnos.size()) return std::nullopt;
    return m_turnos.at(linha).integer(QStringLiteral("numero"));
}

void Tfrmturnos::mostraResumo() {
    QScopedValueRollback ocupado(m_ocupado, true);
    m_paginas->setCurrentIndex(1);
    const auto numero = selecionado();
    // Cleared first, so a failure below cannot leave an earlier shift's summary behind for
    // imprime.
    m_resumo = ResumoTurno{};
    if (!numero) {
        m_ctx.dialogs().avisa(SemFechamento, Aviso, QStringLiteral("* * *"));
        // With nothing selected the window goes back to the list; m_ocupado keeps this tab change
        // from rerunning the query.
        m_paginas->setCurrentIndex(0);
        return;
    }
    auto r = carregaresumo(m_ctx.banco(), *numero);
    if (!r) {
        m_ctx.dialogs().recusa(r.error());
        return;
    }
    m_resumo = r.value();
    m_edtentrada->setText(dinheiro(m_resumo.entradas));
    m_edtsaida->setText(dinheiro(m_resumo.saidas));
    m_edtsaldo->setText(dinheiro(m_resumo.saldo));
    m_edtvendas->setText(dinheiro(m_resumo.vendas));
    m_edtoutras->setText(dinheiro(m_resumo.outras));
    m_edtdataabertura->setText(m_resumo.turno.date(QStringLiteral("dti")).toString(QStringLiteral("dd/MM/yyyy")));
    m_edthoraabertura->setText(m_resumo.turno.time(QStringLiteral("hi")).toString(QStringLiteral("hh:mm:ss")));
    mostraFormas(m_gradeformas, m_resumo);
    mostraOperacoes(m_gradeoperacoes, m_resumo);
    mostraMovimentos(m_grademovimentos, m_resumo, m_ctx.banco(), false);
    m_gradeformas->setFocus();
}

void Tfrmturnos::imprime() {
    // The summary is printed only after mostraResumo has loaded one.
    if (!m_resumo.encontrado) {
        m_ctx.dialogs().avisa(SemFechamento, Aviso, QStringLiteral("* * *"));
        return;
    }
    // Acoes.tipoImpressao, when set, replaces the selection window. An answer of 99 (Voltar)
    // matches neither branch below, so nothing is printed.
    const int tipo = m_acoes.tipoImpressao ? m_acoes.tipoImpressao() : escolhetipoimpressao(this);
    if (tipo == ImpressaoMiniImpressora) {
        if (auto s = resumo40(m_ctx, m_resumo, TipoResumo::Fechado, m_detalhes->isChecked()); !s)
            m_ctx.dialogs().recusa(s.error());
    } else if (tipo == ImpressaoGrafica) {
        auto rel = relatorioresumo(m_ctx, m_resumo, TipoResumo::Fechado);
        if (!rel) {
            m_ctx.dialogs().recusa(rel.error());
            return;
        }
        printing::mostrarelatorio(m_ctx, rel.value(), this);
    }
}

// An empty code clears the name and moves on, "0" opens the search, and any other code is taken as
// a number. The digit-only validator keeps toLongLong from receiving letters.
void Tfrmturnos::operador() {
    const QString codigo = m_edtatendente->text().trimmed();
    if (codigo.isEmpty()) {
        m_edtnomeatendente->clear();
        proximo(m_edtatendente, 1);
        return;
    }
    std::optional<qint64> escolhido;
    if (codigo == u"0") {
        if (m_acoes.buscaOperador) {
            escolhido = m_acoes.buscaOperador();
        } else {
            // The search window beeps through the terminal's dialogs; codigoEscolhido is empty
            // when nothing was chosen.
            Tfrmbuscafunc busca(m_ctx.banco(), 0, [this] { m_ctx.dialogs().beep(); }, this);
            busca.exec();
            escolhido = busca.codigoEscolhido();
        }
    } else {
        escolhido = codigo.toLongLong();
    }
    // An empty name counts as not found, just like no choice at all.
    const QString nome = escolhido ? nomefuncionario(m_ctx.banco(), *escolhido) : QString();
    if (!escolhido || nome.isEmpty()) {
        m_ctx.dialogs().avisa(QStringLiteral("O atendente solicitado não foi encontrado !"), Aviso,
                              QStringLiteral("* * *"));
        m_edtatendente->clear();
        m_edtnomeatendente->clear();
        m_edtatendente->setFocus();
        return;
    }
    // The code is written back in canonical form, so "007" becomes "7", and focus moves to the
    // terminal field.
    m_edtatendente->setText(QString::number(*escolhido));
    m_edtnomeatendente->setText(nome);
    m_edtterminal->setFocus();
}

} // namespace quelvo::cash
