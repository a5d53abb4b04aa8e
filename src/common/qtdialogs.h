// The dialogs service that shows the real windows.
#pragma once

#include "common/clock.h"
#include "common/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace quelvo {

class QtDialogs final : public Dialogs {
public:
    // relogio: today for the date prompts. parent: the window the dialogs open over (centred on the
    // screen when none).
    explicit QtDialogs(const Clock& relogio, QWidget* parent = nullptr);

    void setParent(QWidget* parent) { m_parent = parent; }

    void beep() override;
    bool avisa(const QString& linha1, int tipo, const QString& linha2) override;
    bool avisalista(const QString& linha1, const QString& linha2, const std::optional<QStringList>& lista,
                    bool monoespacado, int tipo) override;
    void avisatef(const QString& texto, int tipo, int espera) override;
    void avisocliente(const AvisoCliente& cliente) override;
    std::unique_ptr<AvisoEspera> aviso(const QString& titulo, const QString& linha1,
                                       const QString& linha2) override;
    QDate pedirdata(const QString& rodape, const QDate& data) override;
    std::optional<Periodo> pedirperiodo() override;
    std::optional<OperadorAutorizado> pedesenha(int acesso, const VerificaSenha& verifica,
                                                const VerificaCracha& cracha) override;

private:
    const Clock& m_relogio;
    QPointer<QWidget> m_parent;
};

} // namespace quelvo
