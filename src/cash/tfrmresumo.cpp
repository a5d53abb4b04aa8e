// The terminal summary window.
#include "cash/tfrmresumo.h"

#include "cash/shift_closing.h"
#include "cash/summary_grids.h"
#include "cash/summary_print.h"
#include "common/formats.h"
#include "common/tfrmcomum.h"
#include "printing/tqrrelatorio.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::cash {

namespace {

// Title shown whenever no calculation is running; recalcula puts it back after its last step and
// on every early return.
const QString Cabecalho = QStringLiteral("Resumo e fechamento de Turno");

// Money text for fields and grid cells, with the padding formatavalor adds removed so each cell
// holds only the amount.
QString dinheiro(Decimal v) {
    return formatavalor(v).trimmed();
}

} // namespace

// Only builds the widgets and keys; no figures are read here, they first appear when showEvent
// runs recalcula.
Tfrmresumo::Tfrmresumo(TerminalContext& ctx, Acoes acoes, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_acoes(std::move(acoes)) {
    setObjectName(QStringLiteral("Tfrmresumo"));
    setWindowTitle(QStringLiteral("Resumo de terminal"));
    molduraSemIcones(this);

    m_titulo = new QLabel(Cabecalho, this);
    m_titulo->setObjectName(QStringLiteral("titulo"));
    QFont f = m_titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    m_titulo->setFont(f);

    m_gradeformas = novaGrade("dbgridformas", {QStringLiteral("Forma"), QStringLiteral("Valor R$")}, this);
    m_gradeoperacoes =
        novaGrade("dbgridoperacoes", {QStringLiteral("Descrição"), QStringLiteral("Valor R$")}, this);
    m_grademovimentos = novaGrade(
        "dbgridmovimentos",
        {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Forma"), QStringLiteral("Entrada R$"),
         QStringLiteral("Saida R$"), QStringLiteral("Tipo de Operação"), QStringLiteral("Venda Nr."),
         QStringLiteral("Descrição do lançamento"), QStringLiteral("Operador"), QStringLiteral("Nome do Operador")},
        this);
    m_gradedevolucoes = novaGrade("dbgriddevolucoes",
                                  {QStringLiteral("Código"), QStringLiteral("Referência"), QStringLiteral("Descrição"),
                                   QStringLiteral("UN"), QStringLiteral("Marca / Fábrica"), QStringLiteral("Qtde")},
                                  this);
    m_graderemovidos = novaGrade("dbgridremovidos",
                                 {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Descrição"),
                                  QStringLiteral("Qtde"), QStringLiteral("Valor R$"), QStringLiteral("Operador"),
                                  QStringLiteral("Nome do Operador")},
                                 this);
    // Tab order matters: index 2 must stay the removed-items page, because the currentChanged
    // handler below tests for that index.
    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("paginas"));
    m_paginas->addTab(m_grademovimentos, QStringLiteral("Operações"));
    m_paginas->addTab(m_gradedevolucoes, QStringLiteral("Receitas cancelada (Produtos)"));
    m_paginas->addTab(m_graderemovidos, QStringLiteral("Produtos cancelados"));
    connect(m_paginas, &QTabWidget::currentChanged, this, [this](int i) {
        // Skipped while another action holds m_ocupado, so switching tabs during a calculation or
        // print starts no second store read. If the read fails, the earlier cancellations stay and
        // are shown again without any notice.
        if (i == 2 && !m_ocupado) {
            // The page reads the removed items again when shown.
            auto c = carregacancelamentos(m_ctx.banco(), m_resumo.numero);
            if (c) m_resumo.cancelamentos = c.value();
            mostraRemovidos();
        }
    });

    m_edtnumero = campoTotal("edtnumero", this);
    m_edtdata = campoTotal("edtdata", this);
    m_edthora = campoTotal("edthora", this);
    m_edtentrada = campoTotal("edtentrada", this);
    m_edtsaida = campoTotal("edtsaida", this);
    m_edtsaldo = campoTotal("edtsaldo", this);
    m_edtvendas = campoTotal("edtvendas", this);
    m_edtoutras = campoTotal("edtoutras", this);
    m_edtcancelamentos = campoTotal("edtcancelamentos", this);
    m_edtvlcancelamentos = campoTotal("edtvlcancelamentos", this);
    m_edtcancelamentos_zirivo = campoTotal("edtcancelamentos_zirivo", this);
    m_edtvlcancelamentos_zirivo = campoTotal("edtvlcancelamentos_zirivo", this);

    auto* turno = new QFormLayout;
    turno->addRow(QStringLiteral("Turno Nr."), m_edtnumero);
    turno->addRow(QStringLiteral("Aberto em"), m_edtdata);
    // The opening time sits under the date with an empty label, so the two read as one "Aberto em"
    // entry.
    turno->addRow(QString(), m_edthora);
    auto* totais = new QFormLayout;
    totais->addRow(QStringLiteral("Entradas R$"), m_edtentrada);
    totais->addRow(QStringLiteral("Saídas R$"), m_edtsaida);
    totais->addRow(QStringLiteral("Saldo R$"), m_edtsaldo);
    totais->addRow(QStringLiteral("Zirivo R$"), m_edtvendas);
    totais->addRow(QStringLiteral("Outras operações R$"), m_edtoutras);
    auto* receitas = new QGroupBox(QStringLiteral("Cancelamento de Receitas"), this);
    auto* fr = new QFormLayout(receitas);
    fr->addRow(QStringLiteral("Cancelamentos Qtd."), m_edtcancelamentos);
    fr->addRow(QStringLiteral("Cancelamentos R$"), m_edtvlcancelamentos);
    auto* itens = new QGroupBox(QStringLiteral("Cancelamento de Itens"), this);
    auto* fi = new QFormLayout(itens);
    fi->addRow(QStringLiteral("Cancelamentos Qtd."), m_edtcancelamentos_zirivo);
    fi->addRow(QStringLiteral("Cancelamentos R$"), m_edtvlcancelamentos_zirivo);

    // The box never takes focus, so it cannot steal focus from the grids; F2 toggles it through
    // alternaDetalhes, and its state only chooses the detail level of the 80mm prints.
    m_detalhes = new QCheckBox(QStringLiteral("F2 - Imprimir detalhes"), this);
    m_detalhes->setObjectName(QStringLiteral("chkdetalhes"));
    m_detalhes->setFocusPolicy(Qt::NoFocus);
    auto* voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    auto* ver = botaoDeTecla(QStringLiteral("F3 - Ver movimento"), this);
    auto* imp80 = botaoDeTecla(QStringLiteral("F5 - Impressão 80mm"), this);
    auto* encerra = botaoDeTecla(QStringLiteral("F6 - Encerrar turno"), this);
    auto* grafica = botaoDeTecla(QStringLiteral("F7 - Impresão Gráfica"), this);
    // Esc and this button both reject, so the caller tells a plain return from a closing by
    // encerrou(), not by the dialog result.
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ver, &QPushButton::clicked, this, [this] { verMovimento(); });
    connect(imp80, &QPushButton::clicked, this, [this] { imprime80(); });
    connect(encerra, &QPushButton::clicked, this, [this] { encerraTurno(); });
    connect(grafica, &QPushButton::clicked, this, [this] { imprimeGrafico(); });

    auto* topo = new QHBoxLayout;
    topo->addWidget(m_gradeformas, 2);
    topo->addWidget(m_gradeoperacoes, 2);
    auto* lado = new QVBoxLayout;
    lado->addLayout(turno);
    lado->addLayout(totais);
    topo->addLayout(lado, 1);
    auto* canc = new QHBoxLayout;
    canc->addWidget(receitas);
    canc->addWidget(itens);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_detalhes);
    for (QPushButton* b : {voltar, ver, imp80, encerra, grafica}) botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_titulo);
    layout->addLayout(topo);
    layout->addLayout(canc);
    layout->addWidget(m_paginas, 1);
    layout->addLayout(botoes);

    // Keys call the same methods as the buttons, so the m_ocupado guards in those methods apply to
    // both paths.
    auto* keys = new KeyMap(this);
    keys->on(this, Qt::Key_Escape, [this] { reject(); });
    keys->on(this, Qt::Key_F2, [this] { alternaDetalhes(); });
    keys->on(this, Qt::Key_F3, [this] { verMovimento(); });
    keys->on(this, Qt::Key_F5, [this] { imprime80(); });
    keys->on(this, Qt::Key_F6, [this] { encerraTurno(); });
    keys->on(this, Qt::Key_F7, [this] { imprimeGrafico(); });
    keys->install();
    resize(1000, 700);
}

// Three guards: m_ocupado stops an activation during a calculation or print from starting a nested
// run. m_encerrou stops recomputing a shift that F6 has just closed. m_recemMostrado skips the
// single activation that follows showing, because showEvent has already computed.
bool Tfrmresumo::event(QEvent* e) {
    // Everything is worked out again whenever the window comes back (after the recorded-sale browser,
    // a notice, another program).
    if (e->type() == QEvent::WindowActivate && !m_ocupado && !m_encerrou) {
        if (m_recemMostrado)
            m_recemMostrado = false;
        else
            recalcula();
    }
    return QDialog::event(e);
}

// The base class runs first so the window is on screen before the synchronous calculation starts
// painting its progress titles.
void Tfrmresumo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_ocupado && !m_encerrou) {
        recalcula();
        m_recemMostrado = true;
    }
}

// The title turns red while a step runs. repaint() paints at once because recalcula does not
// return to the event loop between steps, so otherwise only the last title would ever be seen.
void Tfrmresumo::titulo(const QString& texto, bool calculando) {
    m_titulo->setText(texto);
    m_titulo->setStyleSheet(calculando ? QStringLiteral("color: red;") : QString());
    m_titulo->repaint();
}

// Holds m_ocupado for the whole run; the rollback clears it on every return, including the error
// ones. The shift number comes from the terminal context each time, not from the last m_resumo.
void Tfrmresumo::recalcula() {
    QScopedValueRollback ocupado(m_ocupado, true);
    const qint64 numero = m_ctx.turno().turno_numero;
    titulo(QStringLiteral("Calculando Formas de Pagamento..."), true);
    auto r = carregaresumo(m_ctx.banco(), numero);
    // On failure the fields keep whatever the previous run showed. When the cancellations read
    // below fails, m_resumo already holds the new figures while the fields still show the old
    // ones.
    if (!r) {
        titulo(Cabecalho, false);
        m_ctx.dialogs().recusa(r.error());
        return;
    }
    m_resumo = r.value();
    titulo(QStringLiteral("Calculando cancelamentos..."), true);
    auto c = carregacancelamentos(m_ctx.banco(), numero);
    if (!c) {
        titulo(Cabecalho, false);
        m_ctx.dialogs().recusa(c.error());
        return;
    }
    m_resumo.cancelamentos = c.value();
    const Cancelamentos& k = c.value();

    titulo(QStringLiteral("Calculando operações..."), true);
    const store::Row& t = m_resumo.turno;
    // The number stays empty when no shift was found; the date and time come from the shift row's
    // dti and hi columns.
    m_edtnumero->setText(m_resumo.encontrado ? QString::number(m_resumo.numero) : QString());
    m_edtdata->setText(t.date(QStringLiteral("dti")).toString(QStringLiteral("dd/MM/yyyy")));
    m_edthora->setText(t.time(QStringLiteral("hi")).toString(QStringLiteral("hh:mm:ss")));
    m_edtentrada->setText(dinheiro(m_resumo.entradas));
    m_edtsaida->setText(dinheiro(m_resumo.saidas));
    m_edtsaldo->setText(dinheiro(m_resumo.saldo));
    m_edtvendas->setText(dinheiro(m_resumo.vendas));
    m_edtoutras->setText(dinheiro(m_resumo.outras));
    mostraFormas(m_gradeformas, m_resumo);
    mostraOperacoes(m_gradeoperacoes, m_resumo);
    mostraMovimentos(m_grademovimentos, m_resumo, m_ctx.banco(), true);

    titulo(QStringLiteral("Calculando cupons cancelados..."), true);
    m_edtcancelamentos->setText(QString::number(k.cupons));
    // Every grid is emptied before refilling, so repeated runs on each activation never pile up
    // duplicate rows.
    QStandardItemModel* d = modelo(m_gradedevolucoes);
    d->removeRows(0, d->rowCount());
    for (const Devolucao& x : k.devolucoes)
        d->appendRow({new QStandardItem(QString::number(x.codigo)), new QStandardItem(x.ref),
                      new QStandardItem(x.descricao), new QStandardItem(x.un), new QStandardItem(x.classe),
                      new QStandardItem(formataqtde(x.qtde).trimmed())});
    titulo(QStringLiteral("Calculando valor dos cancelamentos..."), true);
    m_edtvlcancelamentos->setText(dinheiro(k.valorCupons));
    // The item count is shown in the money format, as the shop has always read it.
    m_edtcancelamentos_zirivo->setText(dinheiro(Decimal::fromInt(k.itens)));
    m_edtvlcancelamentos_zirivo->setText(dinheiro(k.valorItens));
    // Fills the third tab from the cancellations just stored in m_resumo, so it is current even
    // when that tab is not the one being shown.
    mostraRemovidos();

    titulo(Cabecalho, false);
    // Focus goes back to the payment-method grid at the end of every successful run.
    m_gradeformas->setFocus();
}

// Rebuilt from scratch each time; when no cancellations were loaded (the optional is empty), the
// page is left empty.
void Tfrmresumo::mostraRemovidos() {
    QStandardItemModel* m = modelo(m_graderemovidos);
    m->removeRows(0, m->rowCount());
    if (!m_resumo.cancelamentos) return;
    for (const ItemRemovido& i : m_resumo.cancelamentos->removidos)
        m->appendRow({new QStandardItem(i.data.toString(QStringLiteral("dd/MM/yyyy"))),
                      new QStandardItem(i.hora.toString(QStringLiteral("hh:mm:ss"))), new QStandardItem(i.descricao),
                      new QStandardItem(formataqtde(i.qtde).trimmed()), new QStandardItem(dinheiro(i.valor)),
                      new QStandardItem(QString::number(i.operador)), new QStandardItem(i.nomeOperador)});
}

void Tfrmresumo::alternaDetalhes() {
    m_detalhes->setChecked(!m_detalhes->isChecked());
}

// Check order: the selected movement line must belong to a sale (vendaDaLinha gives zero or less
// otherwise), then the ZV_prevenda path flag must be off, then the caller's verVenda callback
// runs, or a notice is shown when none was given.
void Tfrmresumo::verMovimento() {
    if (m_ocupado) return;
    QScopedValueRollback ocupado(m_ocupado, true);
    const qint64 venda = vendaDaLinha(m_grademovimentos, m_resumo);
    if (venda <= 0) {
        m_ctx.dialogs().avisa(QStringLiteral("O lançamento selecionado não é proveniente de venda !"), Aviso,
                              QStringLiteral("* * *"));
        return;
    }
    if (m_ctx.path().boolean(QStringLiteral("ZV_prevenda"))) {
        m_ctx.dialogs().avisa(QStringLiteral("O quelvo não está habilitado para essa operação !"), Aviso,
                              QStringLiteral("* * *"));
        return;
    }
    // m_ocupado is still held while the callback runs, so activations during it do not trigger
    // recalcula.
    if (m_acoes.verVenda) {
        m_acoes.verVenda(venda);
        return;
    }
    m_ctx.dialogs().avisa(QStringLiteral("Módulo de vendas gravadas ainda não disponível neste terminal !"), Aviso,
                          QStringLiteral("* * *"));
}

// Prints m_resumo as it was last worked out, without recomputing first; the checkbox picks the
// detail level.
void Tfrmresumo::imprime80() {
    if (m_ocupado) return;
    QScopedValueRollback ocupado(m_ocupado, true);
    if (auto s = resumo40(m_ctx, m_resumo, TipoResumo::Terminal, m_detalhes->isChecked()); !s)
        m_ctx.dialogs().recusa(s.error());
}

// The report is built from the last computed m_resumo and shown with this window as parent; a
// build error is shown instead of the report.
void Tfrmresumo::imprimeGrafico() {
    if (m_ocupado) return;
    QScopedValueRollback ocupado(m_ocupado, true);
    auto rel = relatorioresumo(m_ctx, m_resumo, TipoResumo::Terminal);
    if (!rel) {
        m_ctx.dialogs().recusa(rel.error());
        return;
    }
    printing::mostrarelatorio(m_ctx, rel.value(), this);
}

// The detail choice is read before closing starts, so the print uses the box as it was at the
// keypress. The print callback receives the closing's own figures and adds that shift's
// cancellations; if that read fails the print goes ahead without them, and no notice is shown.
void Tfrmresumo::encerraTurno() {
    if (m_ocupado) return;
    QScopedValueRollback ocupado(m_ocupado, true);
    const bool detalhes = m_detalhes->isChecked();
    auto r = fechaturnoterminal(m_ctx, [this, detalhes](const ResumoTurno& figuras) {
        ResumoTurno comCancelamentos = figuras;
        if (auto c = carregacancelamentos(m_ctx.banco(), figuras.numero)) comCancelamentos.cancelamentos = c.value();
        if (auto s = resumo40(m_ctx, comCancelamentos, TipoResumo::Terminal, detalhes); !s)
            m_ctx.dialogs().recusa(s.error());
    });
    if (!r) {
        m_ctx.dialogs().recusa(r.error());
        return;
    }
    // Only a finished closing ends the window; any other outcome leaves it open on the old
    // figures. m_encerrou is set before accept() so no later activation recomputes a closed shift,
    // and so the caller can see the terminal must end.
    if (r.value() == Fechamento::Fechado) {
        m_encerrou = true;
        accept();
    }
}

} // namespace quelvo::cash
