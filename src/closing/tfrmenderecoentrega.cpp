// The delivery address window of a recorded sale.
#include "closing/tfrmenderecoentrega.h"

#include "common/tfrmcomum.h"
#include "store/catalogue.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::closing {

bool enderecoentrega(TerminalContext& ctx, qint64 venda, QWidget* parent) {
    Tfrmenderecoentrega tela(ctx, venda, parent);
    if (!tela.erroAbertura().isEmpty()) {
        ctx.dialogs().recusa(tela.erroAbertura());
        return false;
    }
    tela.exec();
    return tela.salvo();
}

Tfrmenderecoentrega::Tfrmenderecoentrega(TerminalContext& ctx, qint64 venda, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_venda(venda) {
    setWindowTitle(QStringLiteral("Endereço de entrega"));
    molduraSemIcones(this);

    const store::TableDef* cupom10 = store::findTable("cupom10");
    auto novoCampo = [this, cupom10](const char* nome, const char* coluna) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        const store::ColumnDef* c = cupom10 ? cupom10->column(coluna) : nullptr;
        if (c && c->size > 0) e->setMaxLength(c->size);
        return e;
    };
    QLineEdit* endereco = novoCampo("edtenderecoentrega", "enderecoentrega");
    QLineEdit* bairro = novoCampo("edtbairroentrega", "bairroentrega");
    QLineEdit* cidade = novoCampo("edtcidadeentrega", "cidadeentrega");
    QLineEdit* obs = novoCampo("edtobsentrega", "obsentrega");
    endereco->setMinimumWidth(420);

    auto* grade = new QGridLayout;
    const std::pair<const char*, QLineEdit*> linhas[] = {
        {"Endereço", endereco}, {"Bairro", bairro}, {"Cidade", cidade}, {"Observação", obs}};
    int i = 0;
    for (const auto& [rotulo, e] : linhas) {
        grade->addWidget(new QLabel(QString::fromUtf8(rotulo), this), i, 0);
        grade->addWidget(e, i++, 1);
    }
    auto* salvar = new QPushButton(QStringLiteral("Salvar"), this);
    salvar->setObjectName(QStringLiteral("btnsalvar"));
    salvar->setAutoDefault(false);
    salvar->setFocusPolicy(Qt::NoFocus);
    connect(salvar, &QPushButton::clicked, this, &Tfrmenderecoentrega::salva);
    auto* voltar = botaoDeTecla(QStringLiteral("ESC - Voltar"), this);
    connect(voltar, &QPushButton::clicked, this, &Tfrmenderecoentrega::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(salvar);
    botoes->addWidget(voltar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grade);
    layout->addLayout(botoes);
    m_ordem = {endereco, bairro, cidade, obs};

    auto atual = leenderecoentrega(m_ctx.banco(), m_venda);
    if (!atual) {
        m_erroAbertura = atual.error();
    } else if (atual.value()) {
        endereco->setText(atual.value()->enderecoentrega);
        bairro->setText(atual.value()->bairroentrega);
        cidade->setText(atual.value()->cidadeentrega);
        obs->setText(atual.value()->obsentrega);
    }

    auto* keys = new KeyMap(this);
    keys->onEnter(obs, [this] { salva(); });
    for (QWidget* w : std::as_const(m_ordem)) {
        keys->onEnter(w, [this, w] { proximo(w, 1); })
            .on(w, Qt::Key_Down, [this, w] { proximo(w, 1); })
            .on(w, Qt::Key_Up, [this, w] { proximo(w, -1); });
    }
    keys->on(this, Qt::Key_Escape, [this] { reject(); }).onText(this, [](const QString& t) {
        return t.contains(u'\'') || t.contains(u'"');
    });
    keys->install();
    endereco->setFocus();
}

QLineEdit* Tfrmenderecoentrega::campo(const char* nome) const {
    return findChild<QLineEdit*>(QString::fromLatin1(nome));
}

void Tfrmenderecoentrega::proximo(QWidget* de, int passo) {
    const int i = int(m_ordem.indexOf(de)) + passo;
    if (i < 0 || i >= m_ordem.size()) return;
    m_ordem[i]->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(m_ordem[i])) e->selectAll();
}

void Tfrmenderecoentrega::salva() {
    auto t = [this](const char* nome) { return campo(nome)->text().trimmed(); };
    const EnderecoEntrega e{t("edtenderecoentrega"), t("edtbairroentrega"), t("edtcidadeentrega"),
                            t("edtobsentrega")};
    if (auto s = gravaenderecoentrega(m_ctx.banco(), m_venda, e); !s) {
        m_ctx.dialogs().recusa(s.error());
        return;
    }
    m_salvo = true;
    accept();
}

} // namespace quelvo::closing
