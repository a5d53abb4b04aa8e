// Framing text documents with the shop's header and the model's sequences, and sending them.
#include "printing/text_printing.h"

#include "common/system.h"
#include "common/text.h"
#include "network/file_service.h"
#include "printing/printer_target.h"

#include <QFile>

namespace quelvo::printing {

// A model of 0 is still loaded as given, because only an absent optional falls back to the
// setting; a failure here comes from carregamodelo alone, and the printer name is never checked.
Result<Impressora> impressora80mm(TerminalContext& ctx, const QString& nome, std::optional<qint64> modelo) {
    Impressora i;
    i.nome = nome.isEmpty() ? ctx.path().text(QStringLiteral("ZV_Nome_Impressora_80mm")) : nome;
    const qint64 codigo = modelo ? *modelo : ctx.path().integer(QStringLiteral("ZV_Impressora_modelo"));
    auto m = carregamodelo(ctx.dblocal(), codigo);
    if (!m) return fail(m.error());
    i.modelo = m.value();
    return i;
}

QString endereco_completo(const store::Row& sistema) {
    QString e = sistema.text(QStringLiteral("endereco")).trimmed();
    const QString nro = sistema.text(QStringLiteral("nro")).trimmed();
    const QString complemento = sistema.text(QStringLiteral("complemento")).trimmed();
    // Each separator is added only when something already precedes it: "Rua A", "10", "sala 2"
    // give "Rua A, 10 sala 2", while an empty endereco with nro "10" gives just "10".
    if (!nro.isEmpty()) e += (e.isEmpty() ? QString() : QStringLiteral(", ")) + nro;
    if (!complemento.isEmpty()) e += (e.isEmpty() ? QString() : QStringLiteral(" ")) + complemento;
    return e;
}

// The incoming lines are already encoded bytes and are passed through untouched; only the header
// lines are centred to m.largura here.
LinhasImpressas montaimpressao(const ModeloImpressora& m, const store::Row& sistema,
                               const LinhasImpressas& linhas, bool cabecalho) {
    const int w = m.largura;
    const auto campo = [&sistema](const char* nome) {
        return sistema.text(QString::fromLatin1(nome)).trimmed();
    };
    LinhasImpressas saida;
    if (!m.inicializar.isEmpty()) saida << m.inicializar;
    if (cabecalho) {
        // The trade name line is always printed, even when empty, whereas the razao and telefone
        // lines are skipped when empty.
        saida << m.negrito(centraliza(campo("fantasia"), w));
        if (!campo("razao").isEmpty()) saida << m.negrito(centraliza(campo("razao"), w));
        saida << m.texto(centraliza(endereco_completo(sistema), w));
        saida << m.texto(centraliza(campo("bairro"), w));
        saida << m.texto(centraliza(campo("cidade") + u' ' + campo("uf"), w));
        if (!campo("telefone").isEmpty())
            saida << m.texto(centraliza(QStringLiteral("Fone(s)") + campo("telefone"), w));
        // This line is not centred, so it starts at the left margin.
        saida << m.texto(QStringLiteral("CNPJ ") + campo("cnpj") + QStringLiteral(" I.E. ") + campo("ie"));
        saida << m.fileira('=');
    }
    saida << linhas;
    saida << m.fileira('=');
    // Each empty entry becomes a bare CR LF in enviaimpressora, feeding paper before the cut; an
    // avanco of zero or less adds none.
    for (int i = 0; i < m.avanco; ++i)
        saida << QByteArray();
    if (!m.guilhotina.isEmpty()) saida << m.guilhotina;
    if (!m.gaveta.isEmpty()) saida << m.gaveta;
    return saida;
}

Status enviaimpressora(TerminalContext& ctx, const LinhasImpressas& linhas, const QString& impressora) {
    // Everything goes into one buffer so that a single enviabytes call carries the whole document;
    // control-sequence entries and empty feed lines also get "\r\n", so "A","B" becomes
    // "A\r\nB\r\n".
    QByteArray job;
    for (const QByteArray& l : linhas)
        job += l + "\r\n";
    return enviabytes(ctx, impressora, job);
}

Status imprimetexto(TerminalContext& ctx, const Impressora& impressora, const LinhasImpressas& linhas,
                    bool cabecalho) {
    return enviaimpressora(ctx, montaimpressao(impressora.modelo, ctx.sistema(), linhas, cabecalho),
                           impressora.nome);
}

Status imprimetexto(TerminalContext& ctx, const QStringList& linhas, const QString& impressora,
                    std::optional<qint64> modelo, bool cabecalho) {
    auto i = impressora80mm(ctx, impressora, modelo);
    if (!i) return fail(i.error());
    LinhasImpressas bytes;
    for (const QString& l : linhas)
        bytes << i->modelo.texto(l);
    return imprimetexto(ctx, i.value(), bytes, cabecalho);
}

Status abregaveta(TerminalContext& ctx, const Impressora& impressora) {
    // A default Status is returned, so a model without a drawer sequence counts as success.
    if (impressora.modelo.gaveta.isEmpty()) return {};
    return enviabytes(ctx, impressora.nome, impressora.modelo.gaveta);
}

QString letextodados(TerminalContext& ctx, const QString& pasta, const QString& arquivo) {
    // Both names are checked before any service is reached; a rejected name gives an empty string,
    // just as a missing file does.
    if (!nomeDeArquivoSimples(pasta) || !nomeDeArquivoSimples(arquivo)) return {};
    const auto servico = network::ServicoArquivos::doTerminal(ctx);
    if (const auto acesso = network::acessoarquivo(servico, pasta, arquivo); acesso.direto)
        return acesso.caminho.isEmpty() ? QString() : learquivotexto(acesso.caminho);
    // Through the store's file service, in the shape of a local read: lines joined by "\n", no
    // trailing break.
    QString texto = network::letextodados(servico, pasta, arquivo);
    // CR LF is replaced first so it becomes one break rather than two; then lone CRs are replaced.
    // For example, "a\r\nb\r" becomes "a\nb\n", and the chop below leaves "a\nb", with only one
    // trailing break removed.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (texto.endsWith(u'\n')) texto.chop(1);
    return texto;
}

} // namespace quelvo::printing
