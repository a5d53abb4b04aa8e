// The receipt that shows the components of the kit products sold.
#include "printing/tqrformas.h"

namespace quelvo::printing {

Relatorio Tqrcupom_montado::monta(const DadosVenda& d, const QStringList& tbllista) {
    Relatorio r;
    r.titulo = QStringLiteral("Zirivo Cupom Montado");
    r.cabecalhoPagina = tqr::cabecalho(d, {QString(), true, false});
    for (const QString& linha : tbllista)
        r.detalhes.append(tqr::linhaTexto(linha, 7));
    // Every total shows here: the composition receipt leaves none out.
    r.resumo = tqr::resumo(d, ResumoVisivel{}, tqr::OpcoesResumo{});
    return r;
}

} // namespace quelvo::printing
