// The additional sale data window: customer and fiscal recipient, identifiers, delivery address, seller
// and the customer's service charge.
#pragma once

#include "app/context.h"
#include "closing/sale_data.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvo::closing {

// Tfrmdadosvenda, modal; true when "ENTER - OK" closed it with a customer. Writes ctx.venda().
bool dadosvenda(TerminalContext& ctx, QWidget* parent);

class Tfrmdadosvenda : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmdadosvenda(TerminalContext& ctx, QWidget* parent = nullptr);
    ~Tfrmdadosvenda() override;

    // Why the window could not be filled on opening (the settings row could not be read); empty when it was.
    const QString& erroAbertura() const { return m_erroAbertura; }
    // Closed by "ENTER - OK" with a customer.
    bool confirmada() const { return m_confirmada; }

    // The fields by name: edtcodigo, edtnome, edtcnpj, edtie, edtendereco, edtnumero, edtcomplemento,
    // edtbairro, edtcep, edtcidade, edtuf, edtfone, edtemail, edtvendedor, edtnomevendedor, edtservico,
    // edtdescricaoservico, edtvalorservico, edtid1..edtid4, edtenderecoentrega, edtbairroentrega,
    // edtcidadeentrega, edtobsentrega.
    QLineEdit* campo(const char* nome) const;
    QPushButton* botaoOk() const { return m_ok; }

private:
    void monta();
    void instalaTeclas();
    CamposDadosVenda lerCampos() const;
    void mostraCampos(const CamposDadosVenda& c);
    void proximo(QWidget* de, int passo);
    void focaOk();
    void saiDoCampo(QWidget* w);

    void procuraCliente();
    void buscaCliente(); // the "..." button
    bool escolheCliente(bool daVenda);
    void mostraClienteEncontrado(const ClienteDadosVenda& cliente);
    void procuraVendedor();
    void procuraServico();
    void carregaEntrega();
    void consultaEndereco();
    void limpaCliente();
    void ok();
    bool codigosConferidos();

    TerminalContext& m_ctx;
    QString m_erroAbertura;
    bool m_confirmada = false;
    QPushButton* m_ok = nullptr;
    QList<QLabel*> m_rotulos;
    QList<QWidget*> m_ordem;
    // The codes whose data the fields show: a code typed over them and not looked up yet differs.
    QString m_clienteMostrado, m_vendedorMostrado, m_servicoMostrado;
};

} // namespace quelvo::closing
