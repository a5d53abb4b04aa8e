// The terminal context's settings reloads and log.
#include "app/context.h"

#include "common/system.h"

namespace quelvo {

TerminalContext::TerminalContext(std::unique_ptr<store::Tdm> tdm, const Clock& clock, Dialogs& dialogs,
                                 TerminalIdentity identity)
    : m_tdm(std::move(tdm)), m_clock(clock), m_dialogs(dialogs), m_identity(std::move(identity)) {}

TerminalContext::~TerminalContext() = default;

Status TerminalContext::reabrePath() {
    auto row = dblocal().firstRow(QStringLiteral("SELECT * FROM path"));
    if (!row)
        return fail(row.error());
    m_path = row.value();
    return {};
}

Status TerminalContext::reabreSistema() {
    auto row = banco().firstRow(QStringLiteral("SELECT * FROM sistema ORDER BY codigo LIMIT 1"));
    if (!row)
        return fail(row.error());
    m_sistema = row.value();
    return {};
}

QString PagamentosIndisponiveis::mensagem(int evento) {
    const QString servico = evento == 9 ? QStringLiteral("PIX")
                            : evento == 8 ? QStringLiteral("checkout de pagamentos")
                                          : QStringLiteral("TEF");
    return QStringLiteral("Pagamento eletrônico (%1) não disponível neste terminal !").arg(servico);
}

bool TerminalContext::registralog(const QString& mensagem) {
    return quelvo::registralog(workDir(), m_clock, m_identity.nome, mensagem, m_operador.quemfez,
                               m_operador.nomequemfez);
}

} // namespace quelvo
