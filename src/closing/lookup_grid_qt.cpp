#include "closing/lookup_grid_qt.h"

#include "common/tfrmcomum.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo::closing {

GradeDeBusca montaGradeDeBusca(QDialog* janela, QStandardItemModel* modelo, const QString& saida,
                               const std::function<void()>& escolhe) {
    GradeDeBusca g;
    g.grade = new QTableView(janela);
    g.grade->setObjectName(QStringLiteral("grade"));
    g.grade->setModel(modelo);
    gradeSomenteLeitura(g.grade);

    g.erro = new QLabel(janela);
    g.erro->setObjectName(QStringLiteral("erro"));
    g.erro->setWordWrap(true);
    g.erro->hide();

    auto* btok = botaoDeTecla(QStringLiteral("ENTER - Ok"), janela);
    auto* btsaida = botaoDeTecla(saida, janela);
    QObject::connect(btok, &QPushButton::clicked, janela, escolhe);
    QObject::connect(btsaida, &QPushButton::clicked, janela, &QDialog::reject);
    QObject::connect(g.grade, &QTableView::doubleClicked, janela, escolhe);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btsaida);
    auto* layout = new QVBoxLayout(janela);
    layout->addWidget(g.grade, 1);
    layout->addWidget(g.erro);
    layout->addLayout(botoes);
    return g;
}

void mostraErro(const GradeDeBusca& g, const QString& erro) {
    g.erro->setText(erro);
    g.erro->show();
}

} // namespace quelvo::closing
