// The typed card payment: the acquirer's CNPJ, the card brand and the authorisation code of a card
// payment made on a stand-alone terminal (or a TEF whose data the operator types).
#pragma once

#include "app/context.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace quelvo::closing {

// What the operator typed. bandeira: position in the brand list (0 "Visa" .. 9 "Outros");
// tipo_integracao: 0 "F2 - TEF", 1 "F3 - POS".
struct DadosPos {
    QString cnpj;
    int bandeira = 9;
    QString cAut;
    int tipo_integracao = 1;
};

class Tfrmpos : public QDialog {
    Q_OBJECT

public:
    // forma: the payment method by its description; valor: the payment.
    Tfrmpos(TerminalContext& ctx, const QString& forma, Decimal valor, QWidget* parent = nullptr);

    // Whether "OK" accepted the data.
    bool definido() const { return m_definido; }
    DadosPos dados() const;

    QLineEdit* campoCnpj() const { return m_edtcnpj; }
    QComboBox* listaBandeira() const { return m_cbbandeira; }
    QLineEdit* campoAutorizacao() const { return m_edtautorizacao; }

    void reject() override;

private:
    void carregaForma(const QString& forma);
    void ok();

    TerminalContext& m_ctx;
    bool m_definido = false;
    QLineEdit* m_edtforma;
    QLineEdit* m_edtvalor;
    QLineEdit* m_edtcnpj;
    QComboBox* m_cbbandeira;
    QLineEdit* m_edtautorizacao;
    QRadioButton* m_tef;
    QRadioButton* m_pos;
};

// Opens the dialog; the card data confirmed, nothing when cancelled.
std::optional<DadosPos> digitacartao(TerminalContext& ctx, const QString& forma, Decimal valor,
                                     QWidget* parent);

} // namespace quelvo::closing
