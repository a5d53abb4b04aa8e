// A terminal that posts a stock count on its working folder and kills itself (SIGKILL) at a chosen stage.
//   operation_child WORKDIR NUMBER STAGE     STAGE: the number of an operations::Stage
// Exit code 0: posted; 1: the posting failed (message on stderr); 2: the terminal could not start.
#include "operation_fixture.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace quelvo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "uso: operation_child PASTA NUMERO ETAPA\n");
        return 2;
    }
    QString why;
    auto caixa = test::once::Loja::abre(args.at(1), &why);
    if (!caixa) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    const int alvo = args.at(3).toInt();
    operations::RunOptions opcoes;
    opcoes.stage = [alvo](operations::Stage e) {
        if (int(e) == alvo) std::raise(SIGKILL);
    };
    operations::OperationJournal op(*caixa->ctx, test::operation::contagem(args.at(2).toLongLong()), opcoes);
    test::operation::ajusta(op);
    auto r = op.run();
    if (!r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error()));
        return 1;
    }
    return 0;
}
