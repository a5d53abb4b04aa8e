// The employee search: attendants and salespeople by name, found by typing the beginning of it.
#include "common/tfrmbuscafunc.h"

#include "common/tfrmcomum.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo {

// Without a beep function, the system's own beep is used, so m_beep is always callable when a
// search is refused.
Tfrmbuscafunc::Tfrmbuscafunc(store::Database& banco, qint64 vendedor, std::function<void()> beep,
                             QWidget* parent)
    : QDialog(parent), m_beep(beep ? std::move(beep) : std::function<void()>([] { QApplication::beep(); })) {
    setWindowTitle(QStringLiteral("Cadastro de Funcionários"));
    molduraSemIcones(this);

    auto* titulo = new QLabel(QStringLiteral("Atendentes / Vendedores"), this);
    titulo->setObjectName(QStringLiteral("titulo"));
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);

    m_edtprocura = new QLineEdit(this);
    m_edtprocura->setObjectName(QStringLiteral("edtprocura"));

    m_modelo = new QStandardItemModel(0, 2, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome do Funcionário")});
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("grade"));
    m_grade->setModel(m_modelo);
    gradeSomenteLeitura(m_grade);
    m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grade->setColumnWidth(0, 80);
    m_grade->setMinimumSize(460, 320);

    m_erro = new QLabel(this);
    m_erro->setObjectName(QStringLiteral("erro"));
    m_erro->setWordWrap(true);
    m_erro->hide();

    auto* linhaProcura = new QHBoxLayout;
    linhaProcura->addWidget(new QLabel(QStringLiteral("Procurar por"), this));
    linhaProcura->addWidget(m_edtprocura, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(linhaProcura);
    layout->addWidget(m_grade, 1);
    layout->addWidget(m_erro);

    // If the code is below 1 or matches nobody, this stays 0 and the grid opens on the first name.
    int inicial = 0;
    auto todos = banco.rows(QStringLiteral("SELECT codigo, nome FROM funcion ORDER BY nome, codigo"));
    if (todos) {
        for (const store::Row& r : todos.value()) {
            const qint64 codigo = r.integer(QStringLiteral("codigo"));
            auto* c = new QStandardItem(QString::number(codigo));
            c->setData(codigo, Qt::UserRole);
            c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The row count before this append is the new row's index: an employee read third is
            // found while two rows exist, so inicial becomes 2.
            if (vendedor >= 1 && codigo == vendedor) inicial = m_modelo->rowCount();
            m_modelo->appendRow({c, new QStandardItem(r.text(QStringLiteral("nome")))});
        }
    } else {
        m_erro->setText(todos.error());
        m_erro->show();
    }
    posiciona(inicial);

    connect(m_grade, &QTableView::doubleClicked, this, &Tfrmbuscafunc::escolhe);
    // textEdited fires only for the user's own edits, not for setText, so the setText calls in
    // procura do not run procura again.
    connect(m_edtprocura, &QLineEdit::textEdited, this, &Tfrmbuscafunc::procura);

    // Keys typed in the grid build the search as if typed in the field.
    auto* keys = new KeyMap(this);
    // The field keeps the focus, so Up and Down on it move the grid's row, while text and
    // Backspace typed in the grid edit the search.
    keys->onEnter(this, [this] { escolhe(); })
        .on(this, Qt::Key_Escape, [this] { reject(); })
        .on(m_edtprocura, Qt::Key_Up, [this] { moveLinha(-1); })
        .on(m_edtprocura, Qt::Key_Down, [this] { moveLinha(1); })
        .on(m_grade, Qt::Key_Backspace,
            [this] {
                // The chop is capped at the text's length, so Backspace on an empty search passes
                // an empty string, which procura ignores.
                procura(m_edtprocura->text().chopped(qMin<qsizetype>(1, m_edtprocura->text().size())));
            })
        .onText(m_grade, [this](const QString& texto) {
            procura(m_edtprocura->text() + texto);
            return true;
        });
    keys->install();
    m_edtprocura->setFocus();
}

std::optional<qint64> Tfrmbuscafunc::codigoAtual() const {
    const QModelIndex i = m_grade->currentIndex();
    if (!i.isValid()) return std::nullopt;
    // The code is read from the number stored under UserRole, not parsed back from the cell's
    // text.
    return m_modelo->item(i.row(), 0)->data(Qt::UserRole).toLongLong();
}

// With no current row, nothing is recorded and the dialog still closes as accepted, so
// codigoEscolhido stays empty.
void Tfrmbuscafunc::escolhe() {
    const QModelIndex i = m_grade->currentIndex();
    if (i.isValid()) {
        m_codigo = codigoAtual();
        m_nome = m_modelo->item(i.row(), 1)->text();
    }
    accept();
}

void Tfrmbuscafunc::reject() {
    m_codigo.reset();
    m_nome.clear();
    QDialog::reject();
}

void Tfrmbuscafunc::procura(const QString& texto) {
    // Called from the grid's keys, the field must be updated to show the search; called from the
    // field, it already holds the text.
    if (m_edtprocura->text() != texto) m_edtprocura->setText(texto);
    if (texto.isEmpty()) return;
    for (int linha = 0; linha < m_modelo->rowCount(); ++linha) {
        // The names are in name order, so the first case-insensitive match is the alphabetically
        // first: "mar" stops on MARCOS before MARIA.
        if (m_modelo->item(linha, 1)->text().startsWith(texto, Qt::CaseInsensitive)) {
            posiciona(linha);
            return;
        }
    }
    // Nobody's name begins so: the last key is refused and the grid stays where it was.
    m_beep();
    // The text cannot be empty here, so chopped(1) removes exactly the key just typed; the next
    // key is added to the shortened text.
    m_edtprocura->setText(texto.chopped(1));
}

void Tfrmbuscafunc::posiciona(int linha) {
    // An index outside the grid leaves the current row as it is.
    if (linha < 0 || linha >= m_modelo->rowCount()) return;
    const QModelIndex i = m_modelo->index(linha, 1);
    m_grade->setCurrentIndex(i);
    m_grade->scrollTo(i);
}

void Tfrmbuscafunc::moveLinha(int passo) {
    // Without a current row, the step counts from row 0, and qBound keeps Up on the first row and
    // Down on the last.
    const int atual = m_grade->currentIndex().isValid() ? m_grade->currentIndex().row() : 0;
    posiciona(qBound(0, atual + passo, m_modelo->rowCount() - 1));
}

} // namespace quelvo
