// The sale closing screen: payments, change, discount, customer, seller and instalments of one operation.
#pragma once

#include "app/context.h"
#include "app/tfrmprinc_modulos.h"
#include "closing/closing_dialogs.h"
#include "closing/closing_dialogs_qt.h"
#include "closing/closing_session.h"
#include "terminal/entry_row.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace quelvo {

class KeyMap;

namespace closing {

class Tfrmfimg : public QDialog {
    Q_OBJECT

public:
    Tfrmfimg(TerminalContext& ctx, DialogosFechamento& dialogos, AberturaFechamento abertura,
             QWidget* parent = nullptr);
    ~Tfrmfimg() override;

    SessaoFechamento& sessao() { return m_sessao; }
    // What the terminal window must show again after the screen closed.
    Efeito efeito() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void constroi();
    void instalaTeclas();
    // Runs an action of the session with what was typed, then shows the outcome.
    void executa(const std::function<Campo()>& acao);
    void leCampos();
    void mostra();
    void mostraLinhas();
    void foca(Campo campo);
    void proximoCampo(bool proximo);
    bool textoValor(QLineEdit* campo, const QString& texto);
    bool textoDigitos(QLineEdit* campo, const QString& texto);
    bool textoPgto(const QString& texto);
    void focoMudou(QWidget* antes, QWidget* agora);
    bool noPainel(const QWidget* w) const;
    void duploClique(int linha);
    void f12();

    TerminalContext& m_ctx;
    SessaoFechamento m_sessao;
    QMetaObject::Connection m_focoConexao;
    KeyMap* m_teclas = nullptr;
    bool m_ativada = false;
    bool m_ocupado = false;

    QLabel* m_lbtitulo;
    QLineEdit *m_edtvenda, *m_edtvldesconto_prod, *m_edtdesconto, *m_edtvldesconto, *m_edtliquido;
    QLineEdit *m_edtvljuros, *m_edtvlserv, *m_edtvlarredondamento, *m_edtminimo, *m_edtvltotal;
    QLineEdit *m_edtpagamento, *m_edtsaldo, *m_edttroco, *m_edtvlvale, *m_edtpgto, *m_edtformapgto;
    QLabel* m_lbformapgto;
    QLineEdit *m_edtcodigocliente, *m_edtnomecliente, *m_edtvendedor, *m_edtnomevendedor, *m_edtid;
    QLabel *m_lbid, *m_lbchave;
    QLineEdit *m_edtchave, *m_edtdevolucoes;
    QTableView* m_dbgridpgto;
    QStandardItemModel* m_linhas;
    QGroupBox* m_painel;
    QLineEdit *m_edtdesdobra, *m_edtqtde, *m_edtpartida, *m_edtperiodo, *m_edtjuro;
    QGroupBox* m_pnparcelamento;
    std::array<QPushButton*, SessaoFechamento::MaximoBotoes> m_btforma{};
    QCheckBox* m_cbvale;
    QPushButton *m_btdesistir, *m_btdados, *m_btorcamento, *m_btdescontos, *m_btprevenda, *m_btfim, *m_bttele;
    QPushButton *m_btbuscacli, *m_btbuscavend, *m_btbuscaplano;
};

// The closing screen over `parent` for the operation the terminal window hands over: VendaGravada when
// the sale was recorded, VendaAlterada when its lines, customer or seller changed, Nenhum otherwise.
// `saida` brings the sale-finished screen and the receipt printer when the terminal has them.
Efeito abrefechamento(TerminalContext& ctx, const terminal::PassagemFechamento& passagem, QWidget* parent,
                      SaidaFechamento saida = {});

} // namespace closing
} // namespace quelvo
