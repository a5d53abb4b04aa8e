// The sale-finished screen's keys: the whole map in one table, and the keys that open other windows.
#include "closing/tfrmenderecoentrega.h"
#include "common/tfrmcomum.h"
#include "printing/report_data.h"
#include "printing/tfrmfimvenda.h"

#include <QFile>
#include <QGridLayout>
#include <QPushButton>

namespace quelvo::printing {

void Tfrmfimvenda::instalaTeclas() {
    SessaoFimVenda& s = m_sessao;
    // Keys O, P and Q open the documents whose hints carry Q, O and P: the hints are the operators'.
    adiciona(u'A', QStringLiteral("A - Comprovante gráfico padrão"),
             [this] { return grafico(Formulario::Padrao, false); });
    adiciona(u'B', QStringLiteral("B - Comprovante gráfico simplificado"),
             [this] { return grafico(Formulario::Simplificado, true); });
    adiciona(u'C', QStringLiteral("C - Comprovante Gráfico com canhoto"),
             [this] { return grafico(Formulario::Canhoto, true); });
    adiciona(u'D', QStringLiteral("D - NF-e - Nota Fiscal Eletrônica"), [&s] { return s.nfe(); });
    adiciona(u'E', QStringLiteral("E - Comprovante 80mm Texto"), [&s] { return s.comprovante(); });
    adiciona(u'F', QStringLiteral("F - Comprovante com composição"),
             [this] { return grafico(Formulario::Montado, false); });
    adiciona(u'G', QStringLiteral("G - Recibo de devolução grafico"),
             [this] { return grafico(Formulario::Devolucao, true); });
    adiciona(u'H', QStringLiteral("H - Recibo de devolução 80mm"), [&s] { return s.recibodevolucao(); });
    adiciona(u'J', QStringLiteral("J - Guia de entrega 80mm"), [&s] { return s.guiaentrega(); });
    adiciona(u'K', QStringLiteral("K - Vale compras 80mm"), [&s] { return s.valecompras(); });
    adiciona(u'L', QStringLiteral("L - Vale compras gráfico"),
             [this] { return grafico(Formulario::Vale, false); });
    adiciona(u'M', QStringLiteral("M - Enviar Email da NFe"), [this, &s] { return s.emailNfe(this); });
    adiciona(u'N', QStringLiteral("N - NFC-e - Nota a consumidor"), [this, &s] { return s.nfce(this); });
    adiciona(u'O', QStringLiteral("Q - Ticket retirada"), [&s] { return s.ticketretirada(); });
    adiciona(u'P', QStringLiteral("O - Guia de Entrega gráfico"),
             [this] { return grafico(Formulario::GuiaEntrega, true); });
    adiciona(u'Q', QStringLiteral("P - Editar endereço de entrega"), [this] { return editaEntrega(); });
    adiciona(u'R', QStringLiteral("R - Comprovante 80mm - s/Desconto"),
             [&s] { return s.comprovanteSemDesconto(); });
    adiciona(u'S', QStringLiteral("S - Carnê de pagamento"), [&s] { return s.carnepagamento(); });
    adiciona(u'T', QStringLiteral("T - Comprovante de pagamento"),
             [&s] { return s.comprovantespagamento(); });
    adiciona(u'U', QStringLiteral("U - Enviar Email NFCe"), [this, &s] { return s.emailNfce(this); });
    adiciona(u'X', QStringLiteral("X - Enviar email da venda"), [this] { return emailVenda(); });
    adiciona(u'Z', QStringLiteral("Z - Ver Receita"), [this] { return verReceita(); });
    // Key I has no button: it issues the invoice without printing it.
    m_teclas.insert(u'I', [&s] { return s.nfceSemImprimir(); });

    // The two buttons without a key.
    auto* grade = static_cast<QGridLayout*>(m_pnbotoes->layout());
    auto* maior = botaoDeTecla(QStringLiteral("Comprovante Gráfico com canhoto Letra Maior"), m_pnbotoes);
    maior->setObjectName(QStringLiteral("btcanhotoletramaior"));
    connect(maior, &QPushButton::clicked, this, [this] {
        if (!m_ocupado) executa([this] { return grafico(Formulario::CanhotoLetraMaior, true); });
    });
    auto* resetar = botaoDeTecla(QStringLiteral("Limpar NFCe da receita (Resetar NFCe)"), m_pnbotoes);
    resetar->setObjectName(QStringLiteral("btresetar"));
    connect(resetar, &QPushButton::clicked, this, [this] {
        if (!m_ocupado)
            executa([this]() -> Desfecho {
                m_sessao.resetaNfce();
                return {};
            });
    });
    const int n = grade->count();
    grade->addWidget(maior, n / 3 + 1, 0, 1, 2);
    grade->addWidget(resetar, n / 3 + 1, 2);
    m_botoes.insert(QStringLiteral("canhotoletramaior"), maior);
    m_botoes.insert(QStringLiteral("resetar"), resetar);

    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

Desfecho Tfrmfimvenda::grafico(Formulario formulario, bool fechaDepois) {
    // The form tells the operator itself why a sale cannot be printed.
    if (!imprimeformulario(m_ctx, formulario, m_sessao.numero_cupom(), this)) return {};
    return Desfecho{fechaDepois && m_sessao.fechaAposDocumento()};
}

Desfecho Tfrmfimvenda::emailVenda() {
    const auto recusa = [this](const QString& m) {
        m_ctx.dialogs().beep();
        m_ctx.dialogs().avisa(m, Aviso, QStringLiteral("* * *"));
    };
    auto dados = carregadadosvenda(m_ctx, m_sessao.numero_cupom());
    if (!dados || !dados.value()) {
        recusa(dados ? QStringLiteral("Não é possível imprimir o movimento !!") : dados.error());
        return {};
    }
    auto pdf = exportapdf(m_ctx, m_sessao.numero_cupom());
    if (!pdf) {
        recusa(pdf.error());
        return {};
    }
    const EmailVenda email = emailvenda(*dados.value());
    const Status enviado = m_ctx.fiscal().emailanexos(m_ctx, email.assunto, {pdf.value()}, email.corpo, this);
    QFile::remove(pdf.value());
    if (!enviado) recusa(enviado.error());
    return {};
}

Desfecho Tfrmfimvenda::verReceita() {
    if (m_verreceita) {
        m_verreceita(m_sessao.numero_cupom(), this);
        return {};
    }
    m_ctx.dialogs().beep();
    m_ctx.dialogs().avisa(QStringLiteral("Consulta de receitas ainda não disponível neste terminal !"), Aviso,
                          QStringLiteral("* * *"));
    return {};
}

Desfecho Tfrmfimvenda::editaEntrega() {
    closing::enderecoentrega(m_ctx, m_sessao.numero_cupom(), this);
    return {};
}

} // namespace quelvo::printing
