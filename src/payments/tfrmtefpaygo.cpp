// The TEF's operation window, its option list and its field entry.
#include "payments/tfrmtefpaygo.h"

#include "common/formats.h"
#include "fiscal/tqrdanfce.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quelvo::payments {

// --- Option list ---------------------------------------------------------------------------------------

Tfrmmenutefpaygo::Tfrmmenutefpaygo(Dialogs& dialogs, const QString& titulo, const QStringList& opcoes, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("Tfrmmenutefpaygo"));
    setWindowTitle(QStringLiteral("Selecione uma opção"));
    auto* layout = new QVBoxLayout(this);
    auto* rotulo = new QLabel(titulo, this);
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("lista"));
    m_lista->addItems(opcoes);
    // The first option starts highlighted, so Enter alone picks it.
    m_lista->setCurrentRow(0);
    // The filter sees the list's keys before the list does, so typed digits, Enter and Escape are
    // handled in eventFilter.
    m_lista->installEventFilter(this);
    layout->addWidget(rotulo);
    layout->addWidget(m_lista);
}

// Typed digits choose an option by its number, counted from 1. Enter with nothing typed picks the
// highlighted row. Example: on a five-option list, "1","2",Enter warns and keeps the dialog open
// with the digits cleared, while "3",Enter gives escolha 2. Escape gives -1, which the simulator
// reads as a cancellation.
bool Tfrmmenutefpaygo::eventFilter(QObject* o, QEvent* e) {
    if (o != m_lista || e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_digitado.isEmpty()) {
            const int n = m_digitado.toInt();
            m_digitado.clear();
            if (n < 1 || n > m_lista->count()) {
                m_dialogs.avisa(QStringLiteral("Não existe opção para o número digitado!"), Aviso, QStringLiteral("* * *"));
                return true;
            }
            m_escolha = n - 1;
        } else {
            m_escolha = m_lista->currentRow();
        }
        accept();
        return true;
    case Qt::Key_Escape:
        m_escolha = -1;
        QDialog::reject();
        return true;
    default:
        // Only single digit characters are taken. Other keys return false, so the list still
        // handles the arrows and the rest.
        if (k->text().size() == 1 && k->text().at(0).isDigit()) {
            m_digitado += k->text();
            return true;
        }
        return false;
    }
}

// --- Field entry ---------------------------------------------------------------------------------------

bool Tfrmobtemcampotefpaygo::aceita(TipoCampo tipo, const QString& t) {
    // These patterns also accept partial text such as "" or "12,", so a field can be typed one
    // character at a time. Money allows up to nine digits and two decimals: "123,4" passes and
    // "123,456" does not.
    static const QRegularExpression moeda(QStringLiteral("^\\d{0,9}(,\\d{0,2})?$"));
    static const QRegularExpression digitos(QStringLiteral("^\\d*$"));
    static const QRegularExpression decimal(QStringLiteral("^\\d*(,\\d*)?$"));
    // Only unaccented A to Z and space are allowed, so accented letters are refused.
    static const QRegularExpression letras(QStringLiteral("^[A-Z ]*$"));
    static const QRegularExpression alfanumerico(QStringLiteral("^[A-Za-z0-9 ]*$"));
    switch (tipo) {
    case TipoCampo::Moeda: return moeda.match(t).hasMatch();
    case TipoCampo::Numerico: return digitos.match(t).hasMatch();
    case TipoCampo::Decimal: return decimal.match(t).hasMatch();
    case TipoCampo::Maiusculas: return letras.match(t).hasMatch();
    case TipoCampo::Alfanumerico: return alfanumerico.match(t).hasMatch();
    // Any other kind accepts any text.
    default: return true;
    }
}

Tfrmobtemcampotefpaygo::Tfrmobtemcampotefpaygo(Dialogs& dialogs, const CampoTef& campo, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_campo(campo), m_tipo(tipocampo(campo)) {
    setObjectName(QStringLiteral("Tfrmobtemcampotefpaygo"));
    setWindowTitle(QStringLiteral("Forneça a informação"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(campo.titulo, this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtvalor"));
    m_edit->setText(campo.inicial);
    if (campo.oculto) m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setReadOnly(m_tipo == TipoCampo::SomenteLeitura);
    // A maximo of zero or less sets no length limit.
    if (campo.maximo > 0) m_edit->setMaxLength(campo.maximo);
    m_edit->installEventFilter(this);
    layout->addWidget(m_edit);
    // Only what the kind allows stays in the field: upper-case fields turn letters upper-case.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString texto = m_tipo == TipoCampo::Maiusculas ? t.toUpper() : t;
        // The last accepted text is kept in the "aceito" property. A refused edit puts it back, so
        // the field never holds text its kind refuses.
        if (aceita(m_tipo, texto)) {
            if (texto != t) m_edit->setText(texto);
            m_edit->setProperty("aceito", texto);
        } else {
            m_edit->setText(m_edit->property("aceito").toString());
        }
    });
    // The starting value counts as accepted, so the first refused keystroke goes back to it.
    m_edit->setProperty("aceito", campo.inicial);
}

// A length check fails with a warning and leaves the dialog open; zero in minimo or maximo means
// that bound is not checked. Text that its kind refuses is turned down without a warning.
void Tfrmobtemcampotefpaygo::confirma() {
    const QString t = m_edit->text();
    if (m_campo.minimo > 0 && t.size() < m_campo.minimo) {
        m_dialogs.avisa(QStringLiteral("O Tamanho Mínimo para este campo é: %1").arg(m_campo.minimo), Aviso,
                        QStringLiteral("* * *"));
        return;
    }
    if (m_campo.maximo > 0 && t.size() > m_campo.maximo) {
        m_dialogs.avisa(QStringLiteral("O Tamanho Maximo para este campo é: %1").arg(m_campo.maximo), Aviso,
                        QStringLiteral("* * *"));
        return;
    }
    if (!aceita(m_tipo, t)) return;
    m_valor = t;
    accept();
}

// Enter goes through confirma. Escape clears the value, so valor() gives an empty optional that
// callers read as giving up.
bool Tfrmobtemcampotefpaygo::eventFilter(QObject* o, QEvent* e) {
    if (o != m_edit || e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        confirma();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        m_valor.reset();
        QDialog::reject();
        return true;
    }
    return false;
}

// --- Operation window ------------------------------------------------------------------------------------

Tfrmtefpaygo::Tfrmtefpaygo(TerminalContext& ctx, ModoTef modo, const TTEF_PAYGO_Req& req, const QString& nomeTef,
                           QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("Tfrmtefpaygo"));
    // The simulator is recognised by the name TefSimulado::nome returns.
    const bool simulacao = nomeTef == QStringLiteral("SIMULAÇÃO");
    setWindowTitle(simulacao ? QStringLiteral("Comunicação com PAYER - SIMULAÇÃO") : QStringLiteral("Comunicação com PAYER"));
    auto* layout = new QVBoxLayout(this);
    m_titulo = new QLabel(simulacao ? QStringLiteral("TEF - Comunicando - SIMULAÇÃO") : QStringLiteral("TEF - Comunicando"), this);
    m_titulo->setObjectName(QStringLiteral("pnltitulo"));
    layout->addWidget(m_titulo);
    if (modo == ModoTef::Pagamento) {
        layout->addWidget(new QLabel(req.Forma_Pagamento, this));
        // A value that does not parse is shown as a default-constructed Decimal.
        const auto valor = Decimal::parse(req.Requisicao_valor);
        layout->addWidget(new QLabel(QStringLiteral("R$ ") + formatavalor(valor ? *valor : Decimal()).trimmed(), this));
    }
    m_mensagem = new QLabel(this);
    m_mensagem->setObjectName(QStringLiteral("pnlmensagem"));
    m_mensagem->setWordWrap(true);
    layout->addWidget(m_mensagem);
    m_qrcode = new QLabel(this);
    m_qrcode->hide();
    layout->addWidget(m_qrcode);
    m_segundos = new QLabel(this);
    layout->addWidget(m_segundos);
    m_cancelar = new QPushButton(QStringLiteral("ESC - Cancelar"), this);
    m_repetir = new QPushButton(QStringLiteral("ENTER - Tentar Novamente"), this);
    m_repetir->hide();
    // Without focus, the buttons cannot take Enter or Escape, so keyPressEvent sees both keys.
    for (QPushButton* b : {m_cancelar, m_repetir}) {
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    m_desde.start();
    m_relogio.setInterval(1000);
    // The label shows whole seconds since the window was made, refreshed each second from m_desde.
    connect(&m_relogio, &QTimer::timeout, this, [this] { m_segundos->setText(QString::number(m_desde.elapsed() / 1000)); });
    m_relogio.start();
    setWindowState(Qt::WindowMaximized);
    setWindowModality(Qt::ApplicationModal);
    // The window shows itself when made and processes events once, so it is painted before the TEF
    // call blocks.
    show();
    QCoreApplication::processEvents();
}

// Escape does not close the window. It sets the request that esperando hands to the TEF, and it
// answers repete with no.
void Tfrmtefpaygo::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        // The TEF is asked to stop; what it answers decides (an approval already on its way is kept).
        m_cancelarPedido = true;
        m_resposta = -1;
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter counts only while the retry button is visible, which is during repete.
        if (m_repetir->isVisible()) m_resposta = 1;
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// Events are processed here so that key presses reach keyPressEvent while the TEF waits. The flag
// is cleared after reading, so one Escape is reported once.
bool Tfrmtefpaygo::esperando(const QString&) {
    QCoreApplication::processEvents();
    const bool cancelar = m_cancelarPedido;
    m_cancelarPedido = false; // asked once
    return cancelar;
}

// The operator's text is shown, or the customer's when the operator's is empty. A positive time
// shows a timed notice instead of the panel. Empty text is set as a single space.
void Tfrmtefpaygo::mensagem(const QString& operador, const QString& cliente, int tempoMs) {
    const QString texto = operador.isEmpty() ? cliente : operador;
    if (tempoMs > 0) {
        m_ctx.dialogs().avisatef(texto, Aviso, tempoMs);
        return;
    }
    m_mensagem->setText(texto.isEmpty() ? QStringLiteral(" ") : texto);
    QCoreApplication::processEvents();
}

// The option list is a modal child whose exec blocks until a choice is made. Escape returns -1.
int Tfrmtefpaygo::menu(const QString& titulo, const QStringList& opcoes) {
    Tfrmmenutefpaygo janela(m_ctx.dialogs(), titulo, opcoes, this);
    janela.exec();
    return janela.escolha();
}

std::optional<QString> Tfrmtefpaygo::campo(const CampoTef& c) {
    Tfrmobtemcampotefpaygo janela(m_ctx.dialogs(), c, this);
    janela.exec();
    return janela.valor();
}

void Tfrmtefpaygo::qrcode(const QString& dados) {
    if (dados.isEmpty()) {
        m_qrcode->hide();
        return;
    }
    // The payload as it is: payer apps refuse a code that starts with a byte-order mark.
    const QImage imagem = fiscal::imagemqrcode(dados, 2);
    // The image from imagemqrcode is scaled up six times for the screen.
    m_qrcode->setPixmap(QPixmap::fromImage(imagem.scaled(imagem.size() * 6)));
    m_qrcode->show();
    QCoreApplication::processEvents();
}

// Polls every 50 ms in a local event loop until Enter (1) or Escape (-1) sets m_resposta, or the
// window is hidden; a hidden window means no retry. Both fields are reset before and after, so an
// Escape pressed here does not cancel the next attempt.
bool Tfrmtefpaygo::repete(const QString& motivo) {
    m_mensagem->setText(motivo);
    m_repetir->show();
    m_resposta = 0;
    m_cancelarPedido = false;
    while (m_resposta == 0 && isVisible()) {
        QEventLoop espera;
        QTimer::singleShot(50, &espera, &QEventLoop::quit);
        espera.exec();
    }
    m_repetir->hide();
    const bool repetir = m_resposta == 1;
    m_resposta = 0;
    m_cancelarPedido = false;
    return repetir;
}

// Returns the yes or no answer from the Pergunta dialog.
bool Tfrmtefpaygo::confirmapendente(const QString& texto) {
    return m_ctx.dialogs().avisa(texto, Pergunta, QStringLiteral("* * *"));
}

// The screen's parent is the active modal widget, or else the active window, so it opens above
// whichever dialog started the operation. The parent may also be null.
FabricaTelaTef fabricatelatef() {
    return [](TerminalContext& ctx, ModoTef modo, const TTEF_PAYGO_Req& req, const QString& nome) {
        QWidget* sobre = QApplication::activeModalWidget();
        if (!sobre) sobre = QApplication::activeWindow();
        return std::unique_ptr<EventosTef>(new Tfrmtefpaygo(ctx, modo, req, nome, sobre));
    };
}

} // namespace quelvo::payments
