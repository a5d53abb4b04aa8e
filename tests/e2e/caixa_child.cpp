// One terminal of the two-terminal test: the whole program on its working folder, offscreen, with the
// real windows, driven only by keys: log-in, shift opening and the sales it is given.
//   caixa_child PASTA NOME ENDERECO MOMENTO VENDA...
// MOMENTO is the terminal's clock (ISO date and time). Each VENDA is "ITEM,ITEM,...@FORMA": an item is
// what the cashier types in the item field (a barcode, "3*" and a barcode); FORMA is "d" (cash, paid
// with a rounder amount, so there is change) or "rCLIENTE" (the customer chosen by F2, a part in cash
// and the rest on the store's credit split 30/60/90 days).
// For every sale recorded it prints "venda NUMERO TOTAL DINHEIRO CREDIARIO" (the amounts as the closing
// screen showed them; DINHEIRO is what stays in the drawer). Exit code 0: every step worked; 1: a step
// failed (said on stderr); 2: the program could not start.
// With QUELVO_E2E_SEFAZ (the authority's address) and QUELVO_E2E_SEFAZ_CA (the certificate its own is
// checked against) in the environment, every sale's NFC-e is issued from the sale-finished screen: by its key
// N, or by the screen itself when QUELVO_E2E_NFCE_AUTOMATICA is set (the terminal's setting says so too);
// the consumer's CPF is not given.
#include "app/programa.h"
#include "common/clock.h"
#include "common/formats.h"
#include "common/qtdialogs.h"
#include "e2e_driver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <QTest>

#include <cstdio>

using namespace quelvo;
using namespace quelvo::e2e;

namespace {

// The cash part of a sale on credit, and the plan of its instalments.
const QString EntradaCrediario = QStringLiteral("5");
const QString PlanoCrediario = QStringLiteral("3");

int falhou(const QString& motivo) {
    std::fprintf(stderr, "%s\n", qPrintable(motivo));
    return 1;
}

QString texto(QWidget* janela, const char* campo) {
    auto* w = janela->findChild<QLineEdit*>(QString::fromLatin1(campo));
    return w ? w->text() : QString();
}

// Types the item and Enter in the item field, then Enter through the line's fields until the item
// field has the focus again (a line is written from its last field).
bool vendeItem(QWidget* janela, const QString& item, QString* erro) {
    auto* ref = janela->findChild<QLineEdit*>(QStringLiteral("edtref"));
    QTest::keyClicks(ref, item);
    QTest::keyClick(ref, Qt::Key_Return);
    for (int i = 0; i < 6 && QApplication::focusWidget() != ref; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (QApplication::focusWidget() == ref && ref->text().isEmpty()) return true;
    *erro =
        QStringLiteral("o item %1 não foi lançado; as teclas iam para %2").arg(item, descreveOndeEstamos());
    return false;
}

// What one sale leaves to report, read from the closing screen before it is confirmed.
struct Fechamento {
    Decimal total;
    Decimal dinheiro;
    Decimal crediario;
};

// A multiple of 10 above the total: the customer hands over a rounder amount and gets change.
Decimal notaAcima(Decimal total) {
    const std::int64_t notas = (total / Decimal(10)).toInt(RoundingMode::Floor);
    return Decimal(int(notas + 1) * 10);
}

class Caixa {
public:
    enum class Nfce { Nenhuma, PelaTecla, Automatica };
    Caixa(Programa& programa, Nfce nfce) : m_programa(programa), m_nfce(nfce) {}

    bool entra(QString* erro) {
        Roteiro r;
        r.entra(QStringLiteral("Tfrmsenha"), QStringLiteral("CAIXA"), QStringLiteral("edtuser"))
            .entra(QStringLiteral("Tfrmsenha"), QStringLiteral("1111"), QStringLiteral("edtsenha"))
            .faz(QStringLiteral("Tfrmalerta"),
                 [](QWidget* w, QString* e) {
                     // The only question of a fresh start is the shift's opening.
                     const auto* l = w->findChild<QLabel*>(QStringLiteral("alerta1"));
                     if (l && l->text() == QStringLiteral("Caixa Fechado. Deseja realizar abertura ?!"))
                         return true;
                     *e = QStringLiteral("outra pergunta: ") + (l ? l->text() : QString());
                     return false;
                 })
            .tecla(QStringLiteral("Tfrmalerta"), Qt::Key_Return)
            .espera(QStringLiteral("Tfrmprinc"), QStringLiteral("edtref"));
        m_programa.janela().show();
        if (!r.roda(30000)) {
            *erro = QStringLiteral("entrada: ") + r.erro();
            return false;
        }
        if (!m_programa.ctx().turno().turno_aberto) {
            *erro = QStringLiteral("entrada: o turno não foi aberto");
            return false;
        }
        return true;
    }

    // Sells `itens` and closes the sale as `forma` says; prints the sale's line.
    bool vende(const QStringList& itens, const QString& forma, QString* erro) {
        const QString principal = QStringLiteral("Tfrmprinc");
        const QString fechamento = QStringLiteral("Tfrmfimg");
        const bool crediario = forma.startsWith(u'r');
        Fechamento f;
        Roteiro r;
        for (const QString& item : itens)
            r.faz(
                principal, [item](QWidget* w, QString* e) { return vendeItem(w, item, e); },
                QStringLiteral("edtref"));
        if (crediario) {
            const QString cliente = forma.mid(1);
            r.digita(principal, cliente, QStringLiteral("edtref"))
                .tecla(principal, Qt::Key_F2, QStringLiteral("edtref"))
                .faz(principal, [this, cliente](QWidget*, QString* e) {
                    if (m_programa.ctx().venda().Venda_Codigo_Cliente == cliente) return true;
                    *e = QStringLiteral("o cliente %1 não foi escolhido (%2)")
                             .arg(cliente, m_programa.ctx().venda().Venda_Codigo_Cliente);
                    return false;
                });
        }
        r.tecla(principal, Qt::Key_F5, QStringLiteral("edtref"));
        if (crediario) {
            // A part in cash, then the rest on credit: the panel takes the plan and its first term.
            r.faz(
                 fechamento,
                 [&f](QWidget* w, QString* e) {
                     f.total = valordetexto(texto(w, "edtvltotal"));
                     f.dinheiro = valordetexto(EntradaCrediario);
                     if (f.total > f.dinheiro) return true;
                     *e = QStringLiteral("o total %1 não passa da entrada").arg(texto(w, "edtvltotal"));
                     return false;
                 },
                 QStringLiteral("edtpgto"))
                .digita(fechamento, EntradaCrediario + u'd', QStringLiteral("edtpgto"))
                .digita(fechamento, QStringLiteral("r"), QStringLiteral("edtpgto"))
                .entra(fechamento, PlanoCrediario, QStringLiteral("edtdesdobra"))
                .tecla(fechamento, Qt::Key_Return, QStringLiteral("edtpartida"))
                .faz(
                    fechamento,
                    [&f](QWidget* w, QString*) {
                        // The instalments may carry interest: the total is read once they are in.
                        f.total = valordetexto(texto(w, "edtvltotal"));
                        f.crediario = f.total - f.dinheiro;
                        return true;
                    },
                    QStringLiteral("btfim"));
        } else {
            r.faz(
                 fechamento,
                 [&f](QWidget* w, QString*) {
                     f.total = valordetexto(texto(w, "edtvltotal"));
                     const Decimal nota = notaAcima(f.total);
                     QTest::keyClicks(w->focusWidget(), formatavalor(nota).trimmed() + u'd');
                     return true;
                 },
                 QStringLiteral("edtpgto"))
                .faz(
                    fechamento,
                    [&f](QWidget* w, QString* e) {
                        const Decimal troco = valordetexto(texto(w, "edttroco"));
                        const Decimal pago = valordetexto(texto(w, "edtpagamento"));
                        if (troco <= Decimal()) {
                            *e = QStringLiteral("sem troco: pago %1 de %2")
                                     .arg(texto(w, "edtpagamento"), texto(w, "edtvltotal"));
                            return false;
                        }
                        f.dinheiro = pago - troco;
                        return true;
                    },
                    QStringLiteral("btfim"));
        }
        r.tecla(fechamento, Qt::Key_F12, QStringLiteral("btfim"));
        if (m_nfce == Nfce::PelaTecla) r.tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_N);
        if (m_nfce == Nfce::Automatica)
            // The screen issues the note as it opens: the cashier waits for the DANFCe, and for the finish
            // button to come back, before leaving it.
            r.quando(
                QStringLiteral("Tfrmfimvenda"),
                [this](QWidget* janela) {
                    const auto* fim = janela->findChild<QPushButton*>(QStringLiteral("btfim"));
                    auto n = m_programa.ctx().banco().scalar(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero=?"),
                                                            {m_programa.ctx().venda().Venda_Numero_Ultima});
                    return fim && fim->isEnabled() && n && n.value().toLongLong() > 0;
                },
                QStringLiteral("a NFC-e emitida sozinha"));
        r.tecla(QStringLiteral("Tfrmfimvenda"), Qt::Key_Escape)
            .espera(principal, QStringLiteral("edtref"));
        const QString antes = m_programa.ctx().venda().Venda_Numero_Ultima;
        // A cash sale is the default consumer's, who gives no CPF: the cashier answers the consumer's prompt
        // with Esc whenever the note asks for it.
        QTimer semCpf;
        semCpf.setInterval(50);
        QObject::connect(&semCpf, &QTimer::timeout, [] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && ehJanela(w, QStringLiteral("Tfrmcpfcupom")))
                QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
        });
        if (m_nfce != Nfce::Nenhuma) semCpf.start();
        if (!r.roda(40000)) {
            *erro = QStringLiteral("venda de %1: %2").arg(itens.join(u','), r.erro());
            return false;
        }
        const QString numero = m_programa.ctx().venda().Venda_Numero_Ultima;
        if (numero.isEmpty() || numero == antes) {
            *erro = QStringLiteral("venda de %1: nenhum número novo").arg(itens.join(u','));
            return false;
        }
        std::printf("venda %lld %s %s %s\n", numero.toLongLong(), qPrintable(f.total.toPlain(2)),
                    qPrintable(f.dinheiro.toPlain(2)), qPrintable(f.crediario.toPlain(2)));
        std::fflush(stdout);
        return true;
    }

private:
    Programa& m_programa;
    Nfce m_nfce;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "uso: caixa_child PASTA NOME ENDERECO MOMENTO VENDA...\n");
        return 2;
    }
    const QDateTime momento = QDateTime::fromString(args.at(4), Qt::ISODate);
    if (!momento.isValid()) {
        std::fprintf(stderr, "momento inválido: %s\n", qPrintable(args.at(4)));
        return 2;
    }
    FixedClock relogio(momento);
    QtDialogs dialogs(relogio);
    Programa::Opcoes opcoes;
    opcoes.conexao = args.at(2);
    Caixa::Nfce nfce = Caixa::Nfce::Nenhuma;
    if (qEnvironmentVariableIsSet("QUELVO_E2E_SEFAZ")) {
        nfce = qEnvironmentVariableIsSet("QUELVO_E2E_NFCE_AUTOMATICA") ? Caixa::Nfce::Automatica
                                                                      : Caixa::Nfce::PelaTecla;
        opcoes.fiscal.enderecoBase = QUrl(qEnvironmentVariable("QUELVO_E2E_SEFAZ"));
        opcoes.fiscal.autoridades = QSslCertificate::fromPath(qEnvironmentVariable("QUELVO_E2E_SEFAZ_CA"));
        opcoes.fiscal.pausaComunicacaoMs = 10;
    }
    auto programa = Programa::abre(args.at(1), relogio, dialogs, TerminalIdentity{args.at(2), args.at(3)},
                                   std::move(opcoes));
    if (!programa) {
        std::fprintf(stderr, "%s\n", qPrintable(programa.error()));
        return 2;
    }
    dialogs.setParent(&programa.value()->janela());

    Caixa caixa(*programa.value(), nfce);
    QString erro;
    int saida = 0;
    if (!caixa.entra(&erro)) {
        saida = falhou(erro);
    } else {
        for (qsizetype i = 5; i < args.size(); ++i) {
            const QString venda = args.at(i);
            const qsizetype arroba = venda.lastIndexOf(u'@');
            if (arroba < 0) {
                saida = falhou(QStringLiteral("venda sem forma de pagamento: ") + venda);
                break;
            }
            if (!caixa.vende(venda.left(arroba).split(u','), venda.mid(arroba + 1), &erro)) {
                saida = falhou(erro);
                break;
            }
        }
    }
    fechaModais();
    programa.value()->janela().close();
    dialogs.setParent(nullptr);
    return saida;
}
