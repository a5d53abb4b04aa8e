// A terminal that records the sale on its working folder and kills itself (SIGKILL) at a chosen stage.
//   recording_child WORKDIR STAGE     STAGE: the number of an EtapaGravacao, or -1 to run to the end
// Exit code 0: recorded; 1: the recording failed (message on stderr); 2: the terminal could not start.
#include "closing/recording.h"
#include "once_fixture.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

using namespace quelvo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "uso: recording_child PASTA ETAPA\n");
        return 2;
    }
    QString why;
    auto caixa = test::once::Loja::abre(args.at(1), &why);
    if (!caixa) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    const int alvo = args.at(2).toInt();
    closing::OpcoesGravacao opcoes;
    opcoes.etapa = [alvo](closing::EtapaGravacao e) {
        if (int(e) == alvo) std::raise(SIGKILL);
    };
    auto v = closing::fechacupom(*caixa->ctx, test::once::dadosDaVenda(*caixa->ctx), opcoes);
    if (!v) {
        std::fprintf(stderr, "%s\n", qPrintable(v.error()));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(v->numero));
    return 0;
}
