// The terminal program: works in its current folder, opens both stores and runs the terminal window.
#include "app/programa.h"
#include "app/startup_timing.h"
#include "common/clock.h"
#include "common/qtdialogs.h"
#include "common/system.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTextStream>

using namespace quelvo;

int main(int argc, char** argv) {
    MedidaDeInicio medida;
    QApplication app(argc, argv);
    if (MedidaDeInicio::pedida()) {
        medida.marca(QStringLiteral("QApplication criada"));
        app.installEventFilter(&medida);
    }
    QApplication::setApplicationName(QStringLiteral("Quelvo e Zirivo"));
    QApplication::setApplicationVersion(QStringLiteral(QUELVO_VERSION));

    SystemClock relogio;
    QtDialogs dialogs(relogio);

    auto programa = Programa::abre(QDir::currentPath(), relogio, dialogs,
                                   TerminalIdentity{nomecomputador(), ipdamaquina()});
    if (!programa) {
        const QString mensagem =
            QStringLiteral("Não foi possível abrir os bancos de dados da pasta de trabalho %1:\n%2")
                .arg(QDir::currentPath(), programa.error());
        QTextStream(stderr) << mensagem << Qt::endl;
        QMessageBox::critical(nullptr, QStringLiteral("Quelvo"), mensagem);
        return 1;
    }

    if (MedidaDeInicio::pedida()) medida.marca(QStringLiteral("bancos abertos e janela montada"));
    Tfrmprinc& janela = programa.value()->janela();
    dialogs.setParent(&janela);
    // A checkout display: the terminal fills the screen.
    janela.showMaximized();
    const int saida = app.exec();
    dialogs.setParent(nullptr);
    return saida;
}
