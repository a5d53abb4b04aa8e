// Which TEF client a terminal gets from its settings.
#include "payments/tef_paygo.h"

#include "payments/tef_simulado.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace quelvo::payments {

Result<std::unique_ptr<ClienteTef>> clientedoterminal(TerminalContext& ctx) {
    const QString biblioteca = ctx.path().text(QStringLiteral("paygo_biblioteca")).trimmed();
    if (biblioteca.isEmpty())
        return fail(QStringLiteral("Nenhuma biblioteca TEF configurada (path.paygo_biblioteca)."));
    if (biblioteca.compare(QStringLiteral("simulador"), Qt::CaseInsensitive) == 0) {
        const QString pasta = QDir(ctx.workDir()).filePath(QStringLiteral("TEF"));
        auto simulador = std::make_unique<TefSimulado>(pasta);
        const QString roteiro = QDir(pasta).filePath(QStringLiteral("simulador.txt"));
        if (QFileInfo::exists(roteiro))
            if (Status s = simulador->carregaRoteiro(roteiro); !s) return fail(s.error());
        ctx.registralog(QStringLiteral("TEF em SIMULAÇÃO: nenhum cartão é cobrado."));
        return std::unique_ptr<ClienteTef>(std::move(simulador));
    }
    // The vendor's library is only loaded to tell a missing file from a present one: this build has no
    // client for it, so card lines are refused rather than pretended.
    QLibrary lib(biblioteca);
    if (!lib.load())
        return fail(QStringLiteral("A biblioteca TEF %1 não pôde ser carregada: %2").arg(biblioteca, lib.errorString()));
    lib.unload();
    return fail(QStringLiteral("A biblioteca TEF %1 foi encontrada, mas este programa ainda não a opera.").arg(biblioteca));
}

} // namespace quelvo::payments
