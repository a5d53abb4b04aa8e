// The terminal program: works in its current folder, opens both stores and shows what it found.
#include "store/counters.h"
#include "store/schema.h"
#include "store/tdm.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTextStream>

using namespace quelvo;

namespace {

QString describe(store::Tdm& tdm) {
    QStringList lines;
    lines << QStringLiteral("Pasta de trabalho: %1").arg(tdm.workDir());
    lines << QStringLiteral("Banco local: %1").arg(tdm.dblocal().description());
    lines << QStringLiteral("Banco da loja (%1): %2")
                 .arg(tdm.connection().local ? QStringLiteral("embutido") : QStringLiteral("servidor"),
                      tdm.banco().description());
    lines << QStringLiteral("Pasta de dados: %1").arg(tdm.pastadados());
    auto version = store::storedSchemaVersion(tdm.banco());
    lines << QStringLiteral("Versão das tabelas: %1").arg(version ? version.value() : -1);
    auto& banco = tdm.banco();
    auto shop = banco.firstRow(QStringLiteral("SELECT fantasia,cnpj,cidade,uf FROM sistema"));
    if (shop && !shop.value().isEmpty())
        lines << QStringLiteral("Loja: %1 (CNPJ %2), %3/%4")
                     .arg(shop.value().text(QStringLiteral("fantasia")), shop.value().text(QStringLiteral("cnpj")),
                          shop.value().text(QStringLiteral("cidade")), shop.value().text(QStringLiteral("uf")));
    else
        lines << QStringLiteral("Loja: a tabela sistema está vazia");
    const std::pair<const char*, const char*> counts[] = {
        {"Produtos", "SELECT COUNT(*) FROM produtos WHERE apagado IS NOT TRUE"},
        {"Operadores", "SELECT COUNT(*) FROM funcion"},
        {"Formas de pagamento", "SELECT COUNT(*) FROM formas"},
        {"Clientes", "SELECT COUNT(*) FROM cliente"},
    };
    for (const auto& [label, sql] : counts) {
        auto n = banco.scalar(QString::fromLatin1(sql));
        lines << QStringLiteral("%1: %2").arg(QString::fromLatin1(label),
                                             n ? n.value().toString() : QStringLiteral("erro: ") + n.error());
    }
    auto sale = tdm.dblocal().scalar(QStringLiteral("SELECT COUNT(*) FROM venda"));
    lines << QStringLiteral("Itens na venda em andamento: %1").arg(sale ? sale.value().toString() : QString());
    return lines.join(u'\n');
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelvo"));
    QApplication::setApplicationVersion(QStringLiteral(QUELVO_VERSION));

    auto tdm = store::Tdm::open(QDir::currentPath());
    if (!tdm) {
        QTextStream(stderr) << tdm.error() << Qt::endl;
        QMessageBox::critical(nullptr, QStringLiteral("Quelvo"), tdm.error());
        return 1;
    }
    if (auto s = store::reparacontadores(tdm.value()->banco()); !s)
        QTextStream(stderr) << s.error() << Qt::endl;
    const QString text = describe(*tdm.value());
    QTextStream(stdout) << text << Qt::endl;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Quelvo"), text);
    box.setWindowTitle(QStringLiteral("Quelvo"));
    box.exec();
    return 0;
}
