// A terminal that reverses a recorded sale on its working folder and kills itself (SIGKILL) at a stage.
//   history_child WORKDIR SALE STAGE     STAGE: the number of an operations::Stage
// Exit code 0: reversed; 1: refused (message on stderr); 2: the terminal could not start.
#include "closing/once_fixture.h"
#include "history/reversal.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace quelvo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "uso: history_child PASTA VENDA ETAPA\n");
        return 2;
    }
    QString why;
    auto caixa = test::once::Loja::abre(args.at(1), &why);
    if (!caixa) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    const int alvo = args.at(3).toInt();
    history::OpcoesEstorno opcoes;
    opcoes.etapa = [alvo](operations::Stage e) {
        if (int(e) == alvo) std::raise(SIGKILL);
    };
    auto r = history::estornavenda(*caixa->ctx, args.at(2).toLongLong(), opcoes);
    if (!r) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error()));
        return 1;
    }
    return 0;
}
