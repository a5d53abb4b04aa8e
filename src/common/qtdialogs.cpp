// The dialogs service that shows the real windows.
#include "common/qtdialogs.h"

#include "common/tfrmalerta.h"
#include "common/tfrmalerta2.h"
#include "common/tfrmalertatef.h"
#include "common/tfrmaviso.h"
#include "common/tfrmavisocli.h"
#include "common/tfrmselecaodatas.h"
#include "common/tfrmselecionadata.h"
#include "common/tfrmsenha.h"

#include <QApplication>

namespace quelvo {

namespace {

// The wait notice for as long as the work that asked for it holds this.
class AvisoEmTela final : public AvisoEspera {
public:
    // The window gets WA_DeleteOnClose, so the close in the destructor also deletes it.
    AvisoEmTela(const QString& titulo, const QString& linha1, const QString& linha2, QWidget* parent)
        : m_janela(new Tfrmaviso(parent)) {
        m_janela->setAttribute(Qt::WA_DeleteOnClose);
        m_janela->setAviso(titulo);
        m_janela->setAvisar(linha1);
        m_janela->setAvisar1(linha2);
        m_janela->mostra();
    }
    // m_janela is null when the parent was destroyed first and took the window with it.
    ~AvisoEmTela() override {
        if (m_janela) m_janela->close();
    }
    void atualiza(const QString& linha1, const QString& linha2) override {
        if (!m_janela) return;
        m_janela->setAvisar(linha1);
        m_janela->setAvisar1(linha2);
        m_janela->atualiza();
    }

private:
    // Its parent may go first; then there is nothing left to close.
    QPointer<Tfrmaviso> m_janela;
};

} // namespace

// The clock is kept by reference and must outlive this object; m_parent is a QPointer, so a parent
// destroyed meanwhile leaves the dialogs opening without one.
QtDialogs::QtDialogs(const Clock& relogio, QWidget* parent) : m_relogio(relogio), m_parent(parent) {}

void QtDialogs::beep() {
    QApplication::beep();
}

// Each modal window lives on the stack: exec() blocks until it closes, and its answer is read
// before it goes out of scope.
bool QtDialogs::avisa(const QString& linha1, int tipo, const QString& linha2) {
    Tfrmalerta janela(linha1, tipo, linha2, m_parent);
    janela.exec();
    return janela.confirmado();
}

bool QtDialogs::avisalista(const QString& linha1, const QString& linha2,
                           const std::optional<QStringList>& lista, bool monoespacado, int tipo) {
    // Mind the argument order: avisa takes the type between the two lines.
    if (!lista) return avisa(linha1, tipo, linha2);
    Tfrmalerta2 janela(linha1, linha2, *lista, monoespacado, tipo, m_parent);
    janela.exec();
    return janela.confirmado();
}

void QtDialogs::avisatef(const QString& texto, int tipo, int espera) {
    Tfrmalertatef janela(texto, tipo, espera, m_parent);
    janela.exec();
}

void QtDialogs::avisocliente(const AvisoCliente& cliente) {
    Tfrmavisocli janela(cliente, m_parent);
    janela.exec();
}

std::unique_ptr<AvisoEspera> QtDialogs::aviso(const QString& titulo, const QString& linha1,
                                              const QString& linha2) {
    // Ownership passes to the caller; the notice stays on screen until the returned object is
    // destroyed.
    return std::make_unique<AvisoEmTela>(titulo, linha1, linha2, m_parent);
}

QDate QtDialogs::pedirdata(const QString& rodape, const QDate& data) {
    // Today comes from the injected clock, not from the system clock.
    Tfrmselecionadata janela(rodape, data, m_relogio.today(), m_parent);
    janela.exec();
    return janela.data();
}

std::optional<Periodo> QtDialogs::pedirperiodo() {
    Tfrmselecaodatas janela(m_relogio.today(), m_parent);
    janela.exec();
    return janela.periodo();
}

std::optional<OperadorAutorizado> QtDialogs::pedesenha(int acesso, const VerificaSenha& verifica,
                                                       const VerificaCracha& cracha) {
    // The window receives the checks and this service itself; the authorised operator, or nothing,
    // is read once it has closed.
    Tfrmsenha janela(acesso, verifica, cracha, *this, m_parent);
    janela.exec();
    return janela.operador();
}

} // namespace quelvo
