// The filter screen of the customer search: fields and choices that narrow the register.
#pragma once

#include "customers/customer_filter.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace quelvo {

class Tfrmfiltro : public QDialog {
    Q_OBJECT

public:
    enum Resultado { Cancelado, Aplicado, Limpo };

    // atuais: what the screen showed the last time, shown again.
    explicit Tfrmfiltro(const CamposFiltroCliente& atuais = {}, QWidget* parent = nullptr);

    Resultado resultado() const { return m_resultado; }
    // What the fields hold now.
    CamposFiltroCliente campos() const;
    // The condition "&Aplicar" sets.
    store::Statement filtro() const { return filtroDosCampos(campos()); }

    QLineEdit* campo(const char* nome) const;

private:
    void aplica();
    void limpa();

    Resultado m_resultado = Cancelado;
    QLineEdit *m_nome, *m_fantasia, *m_contato, *m_profissao, *m_bairro, *m_cidade, *m_uf, *m_email, *m_fone,
        *m_obs, *m_qualquer;
    QRadioButton *m_cliSim, *m_cliNao, *m_cliTodos, *m_forSim, *m_forNao, *m_forTodos;
};

} // namespace quelvo
