// The payment-method lookup.
#include "closing/tfrmbuscaforma.h"

#include "closing/lookup_grid_qt.h"
#include "common/tfrmcomum.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace quelvo::closing {

namespace {

enum Coluna { ColCodigo, ColDescricao, ColEvento, ColAtalho, Colunas };

// The event of a method as the method list names it.
QString nomeDoEvento(const QVariant& evento) {
    if (evento.isNull()) return {};
    switch (evento.toInt()) {
    case 0:
        return QStringLiteral("Lcto.Caixa");
    case 1:
        return QStringLiteral("Ct.Receber");
    case 2:
        return QStringLiteral("TEF PAYGO");
    case 3:
        return QStringLiteral("Cartao POS - c/encargo");
    case 4:
        return QStringLiteral("TEF ou POS digitável");
    case 5:
        return QStringLiteral("VALE");
    case 6:
        return QStringLiteral("Nenhuma ação");
    case 7:
        return QStringLiteral("Convênio");
    case 8:
        return QStringLiteral("TEF PAYER");
    case 9:
        return QStringLiteral("PIX INTEGRADO");
    default:
        return {};
    }
}

} // namespace

Tfrmbuscaforma::Tfrmbuscaforma(TerminalContext& ctx, const QString& filtro, QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Formas de Pagamento"));
    molduraSemIcones(this);

    m_modelo = new QStandardItemModel(0, Colunas, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"),
                                         QStringLiteral("Evento"), QStringLiteral("Atalho")});
    const GradeDeBusca g = montaGradeDeBusca(this, m_modelo, QStringLiteral("ESC - Cancelar"), [this] { escolhe(); });
    m_grade = g.grade;
    m_erro = g.erro;
    m_grade->setColumnWidth(ColCodigo, 70);
    m_grade->horizontalHeader()->setSectionResizeMode(ColDescricao, QHeaderView::Stretch);
    m_grade->setColumnWidth(ColEvento, 190);
    m_grade->setColumnWidth(ColAtalho, 60);
    m_grade->setMinimumSize(560, 320);

    QString sql = QStringLiteral("SELECT codigo, descricao, evento, atalho FROM formas");
    if (!filtro.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + filtro;
    sql += QStringLiteral(" ORDER BY descricao, codigo");
    auto formas = ctx.banco().rows(sql);
    if (formas) {
        for (const store::Row& r : formas.value()) {
            auto* codigo = new QStandardItem(r.text(QStringLiteral("codigo")));
            codigo->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto* atalho = new QStandardItem(r.text(QStringLiteral("atalho")).toUpper());
            atalho->setTextAlignment(Qt::AlignCenter);
            m_modelo->appendRow({codigo, new QStandardItem(r.text(QStringLiteral("descricao"))),
                                 new QStandardItem(nomeDoEvento(r.value(QStringLiteral("evento")))), atalho});
        }
    } else {
        mostraErro(g, formas.error());
    }
    posiciona(0);

    auto* keys = new KeyMap(this);
    keys->onEnter(this, [this] { escolhe(); })
        .on(this, Qt::Key_Escape, [this] { reject(); })
        .onText(m_grade, [this](const QString& texto) { return atalho(texto); });
    keys->install();
    m_grade->setFocus();
}

int Tfrmbuscaforma::linhas() const {
    return m_modelo->rowCount();
}

QString Tfrmbuscaforma::descricaoAtual() const {
    const QModelIndex i = m_grade->currentIndex();
    return i.isValid() ? m_modelo->item(i.row(), ColDescricao)->text() : QString();
}

void Tfrmbuscaforma::escolhe() {
    m_escolhida = descricaoAtual();
    accept();
}

void Tfrmbuscaforma::reject() {
    m_escolhida.clear();
    QDialog::reject();
}

bool Tfrmbuscaforma::atalho(const QString& texto) {
    const QString letra = texto.toUpper();
    if (!letra.trimmed().isEmpty()) {
        for (int linha = 0; linha < m_modelo->rowCount(); ++linha) {
            if (m_modelo->item(linha, ColAtalho)->text() == letra) {
                posiciona(linha);
                escolhe();
                return true;
            }
        }
    }
    // The grid never left its row: only the refusal.
    m_ctx.dialogs().recusa(QStringLiteral("Sem associação para este atalho !"));
    return true;
}

void Tfrmbuscaforma::posiciona(int linha) {
    if (linha < 0 || linha >= m_modelo->rowCount()) return;
    const QModelIndex i = m_modelo->index(linha, ColDescricao);
    m_grade->setCurrentIndex(i);
    m_grade->scrollTo(i);
}

QString escolheforma(TerminalContext& ctx, const QString& filtro, QWidget* parent) {
    Tfrmbuscaforma tela(ctx, filtro, parent);
    tela.exec();
    return tela.escolhida();
}

} // namespace quelvo::closing
