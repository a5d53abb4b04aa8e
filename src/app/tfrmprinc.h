// The terminal window: the entry row, the sale grid, the totals, the tool bar and every key of the counter.
#pragma once

#include "app/context.h"
#include "app/tfrmconsultapreco.h"
#include "app/tfrmprinc_modulos.h"
#include "common/system.h"
#include "terminal/item_entry.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;

namespace quelvo {

class KeyMap;
class SaleGridModel;

class Tfrmprinc : public QMainWindow {
    Q_OBJECT

public:
    // Nothing here touches the store: the window is built before the operator signs in, and all store
    // work happens at its first activation.
    Tfrmprinc(TerminalContext& ctx, ModulosTerminal& modulos, SingleInstance& instancia,
              QWidget* parent = nullptr);
    ~Tfrmprinc() override;

    // --- Operations other screens call ------------------------------------------------------------
    void novoprod();
    // Loads the grid's current line into the entry row for editing.
    void produto();
    void soma(bool finaliza_venda);
    // Chooses the sale's customer: by a typed reference, or through the customer search when empty.
    void selecionacliente(const QString& codigo);
    void dados();

    // The first activation ran to its end and the terminal is working.
    bool entrou() const { return m_entrou; }
    terminal::ItemEntry& entrada() { return *m_entrada; }

    // --- Tool buttons (also triggered from code) --------------------------------------------------
    void btgaveta();
    void btbalanca();
    void btbuscavenda();
    void btmo();
    void btconvenio();
    void btlimpar();
    void btorcamento();
    void btn_edt_serie();
    void btpre();
    void bttroca();
    void btn_devolver_para_fornecedor();
    void btdadosvenda();
    void btbuscafunc();
    void btsangria();
    void btmenuvenda();
    void btentrega();
    void btconferencia();
    void bthistorico();
    void bthistprodcli();
    void btvista();
    void btutil();
    void btetiquetas();
    void btbuscaprod();
    void btnedtdescricao();
    void btbuscacli();
    void btcr();
    void btabater();
    void pn_contingencias();

signals:
    // The first activation ended: `continua` false when the window is closing.
    void iniciado(bool continua);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction (tfrmprinc.cpp, tfrmprinc_buttons.cpp, tfrmprinc_keys.cpp).
    void criaTela();
    void criaBotoes();
    void instalaTeclas();
    QToolButton* botao(const char* nome, const QString& texto, const QString& dica,
                       void (Tfrmprinc::*acao)());

    // Activation.
    void primeiraAtivacao();
    void aplicaCores();
    void carregaFiguras();
    void ajustaFundo();
    void restauraClienteDaVenda();
    void liberamemoria();

    // The entry row between the widgets and the engine.
    void leCampos();
    void mostraCampos();
    void recarregaGrade();
    void atualizaTudo();
    void foca(terminal::Foco foco);
    QLineEdit* campo(terminal::Foco foco) const;
    std::optional<terminal::Foco> focoDe(QObject* widget) const;
    void pintaCampo(QLineEdit* campo, bool ativo);
    qint64 registroAtual() const;

    // Runs one operation of the entry engine for a key or a button: the typed fields go in first, and
    // what it answers (focus, a screen to open) is done afterwards. A key that arrives while an
    // operation is still running (its dialog open) is ignored.
    void executa(const std::function<terminal::Desfecho()>& operacao);
    void aplica(const terminal::Desfecho& desfecho);
    // Opens a module's screen and shows again what it changed.
    Efeito abreModulo(Modulo modulo);
    void efeito(Efeito e);
    void abreFechamento(const terminal::PassagemFechamento& passagem);
    bool autorizado(int direito, const QString& recusa);
    void mostraVendedor();
    // Delivery checks of closing a home-delivery sale; false when the closing stops here.
    bool confereEntrega();
    void historico(bool doCliente);

    // Keys of the item field and of the other entry fields that are not engine operations.
    bool textoNoItem(const QString& texto);
    bool textoNumerico(terminal::Foco foco, const QString& texto);
    bool textoNaDescricao(const QString& texto);
    void proximoCampo(bool proximo);
    void balancaPeloCampo();
    void enterNaGrade();
    void apagaLinhaDaGrade();
    void focaGrade();

    TerminalContext& m_ctx;
    ModulosTerminal& m_modulos;
    SingleInstance& m_instancia;
    JanelaConsultaPreco m_consulta;
    std::unique_ptr<terminal::ItemEntry> m_entrada;

    bool m_iniciou = false; // the first activation was started
    bool m_entrou = false;  // … and let the terminal work
    bool m_ocupado = false; // an engine operation or a module screen is running
    bool m_fechando = false;
    std::optional<Decimal> m_vencimentos; // open dues of the customer, when known
    QPixmap m_fundo;

    // Visible parts.
    QFrame* m_titulo = nullptr;
    QLabel* m_placatitulo = nullptr;
    QLabel* m_cabecalho = nullptr;
    QLabel* m_lbfundo = nullptr;
    QLabel* m_lbref = nullptr;
    QLabel* m_lbdescricao = nullptr;
    QLabel* m_lbdesconto = nullptr;
    QLineEdit* m_edtref = nullptr;
    QLineEdit* m_edt_serie = nullptr;
    QLineEdit* m_edtdescricao = nullptr;
    QLineEdit* m_edtqtde = nullptr;
    QLineEdit* m_edtvalor = nullptr;
    QLineEdit* m_edtdescontop = nullptr;
    QLineEdit* m_edtun = nullptr;
    QLineEdit* m_edtsubtotal = nullptr;
    QLineEdit* m_edtpgto = nullptr;
    QLineEdit* m_edtnomecliente = nullptr;
    QLineEdit* m_edtvlcr = nullptr;
    QLabel* m_lbpgto = nullptr;
    QLabel* m_lbestoque = nullptr;
    QLabel* m_lb_funcionario_ativo = nullptr;
    QLabel* m_lbtotalqtde = nullptr;
    QPushButton* m_pn_contingencias = nullptr;
    QLabel* m_paineltele = nullptr;
    QTableView* m_dbgridprod = nullptr;
    SaleGridModel* m_modelo = nullptr;
    QToolBar* m_barra = nullptr;
    QHash<QString, QToolButton*> m_botoes;
    KeyMap* m_teclas = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace quelvo
