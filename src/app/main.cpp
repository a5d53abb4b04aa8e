// The terminal program: works in its current folder, opens both stores and runs the terminal window.
#include "app/context.h"
#include "app/modulos_terminal.h"
#include "app/tfrmprinc.h"
#include "app/tfrmprinc_modulos.h"
#include "common/clock.h"
#include "common/qtdialogs.h"
#include "common/system.h"
#include "fiscal/tdmacbr.h"
#include "fiscal/tqrdanfce.h"
#include "store/tdm.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTextStream>

using namespace quelvo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelvo e Zirivo"));
    QApplication::setApplicationVersion(QStringLiteral(QUELVO_VERSION));

    SystemClock relogio;
    QtDialogs dialogs(relogio);

    auto tdm = store::Tdm::open(QDir::currentPath());
    if (!tdm) {
        const QString mensagem =
            QStringLiteral("Não foi possível abrir os bancos de dados da pasta de trabalho %1:\n%2")
                .arg(QDir::currentPath(), tdm.error());
        QTextStream(stderr) << mensagem << Qt::endl;
        QMessageBox::critical(nullptr, QStringLiteral("Quelvo"), mensagem);
        return 1;
    }

    TerminalContext ctx(std::move(tdm.value()), relogio, dialogs,
                        TerminalIdentity{nomecomputador(), ipdamaquina()});
    // The fiscal module reads its settings and certificate at each document: a terminal without them
    // still starts, and the first document says what is missing.
    fiscal::Tdmacbr tdmacbr;
    tdmacbr.impressao = [](TerminalContext& c, const QByteArray& xml, QWidget* parent) {
        return fiscal::imprimedanfce(c, xml, parent);
    };
    ctx.instalaFiscal(&tdmacbr);
    SingleInstance instancia(ctx.workDir());
    // The subsystems this build has (customers, product search) open their screens; the others answer
    // plainly that they are not available yet. Later ones plug in here.
    ModulosDoTerminal modulos;

    Tfrmprinc janela(ctx, modulos, instancia);
    modulos.setJanela(&janela);
    // Long fiscal work shows where it is in the window's title, which comes back when it ends.
    tdmacbr.titulo = [&janela, original = QString(), ativo = false](const QString& texto) mutable {
        if (texto.isEmpty()) {
            if (ativo) janela.setWindowTitle(original);
            ativo = false;
            return;
        }
        if (!ativo) original = janela.windowTitle();
        ativo = true;
        janela.setWindowTitle(texto);
        QCoreApplication::processEvents();
    };
    dialogs.setParent(&janela);
    janela.show();
    return app.exec();
}
