// The password window: who authorises an operation, by user and password or by badge.
#pragma once

#include "common/dialogs.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace quelvo {

class Tfrmsenha : public QDialog {
    Q_OBJECT

public:
    // acesso: the right asked for (the callbacks check it). dialogs: where "Usuário não encontrado !"
    // is shown when a badge is unknown.
    Tfrmsenha(int acesso, VerificaSenha verifica, VerificaCracha cracha, Dialogs& dialogs,
              QWidget* parent = nullptr);

    int acesso() const { return m_acesso; }
    bool autorizado() const { return m_operador.has_value(); }
    // The operator who authorised, or nothing when refused or cancelled.
    std::optional<OperadorAutorizado> operador() const { return m_operador; }

    QLineEdit* edtuser() const { return m_edtuser; }
    QLineEdit* edtsenha() const { return m_edtsenha; }
    QPushButton* botaoOk() const { return m_ok; }
    QPushButton* botaoCancelar() const { return m_cancelar; }

    // Esc, "Cancelar", and any other way of closing without "ENTER - Ok".
    void reject() override;

private:
    void ok();
    // A badge in the user field: handles it and returns true; false when the field holds a user name.
    bool leCracha();

    int m_acesso;
    VerificaSenha m_verifica;
    VerificaCracha m_cracha;
    Dialogs& m_dialogs;
    QLineEdit* m_edtuser;
    QLineEdit* m_edtsenha;
    QPushButton* m_ok;
    QPushButton* m_cancelar;
    std::optional<OperadorAutorizado> m_operador;
};

} // namespace quelvo
