// The recorded-sale browser: the sales of a period under filters, the selected sale's details on six
// pages, and what can be done to it (reversal, new seller, documents, customer, copy into the terminal).
#pragma once

#include "app/context.h"
#include "app/efeito.h"
#include "history/browser.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace quelvo::history {

class ModeloGrade;

class Tfrmbuscareceita : public QDialog {
    Q_OBJECT

public:
    // numero_da_receita_para_abrir: the sale to select after the first filtering; 0 for none.
    Tfrmbuscareceita(TerminalContext& ctx, qint64 numero_da_receita_para_abrir, QWidget* parent = nullptr);

    // The sale selected in the list (0: none); the last one acted on when the browser closed.
    qint64 selecionada() const;
    // VendaAlterada when a sale was copied into the terminal.
    Efeito efeito() const { return m_efeito; }

    // "&Aplicar": the list again under the filter fields.
    void aplica();
    // Selects sale `numero` in the list; false when it is not there.
    bool seleciona(qint64 numero);
    int linhas() const;
    QString celula(int linha, const QString& titulo) const;

    QTableView* lista() const { return m_lista; }
    QTableView* itens() const { return m_itens; }
    QTabWidget* paginas() const { return m_paginas; }

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void constroi();
    void instalaTeclas();
    FiltroReceitas filtro() const;
    void ativa();
    void mostraDetalhes();
    void mostraPagina(int pagina);

    void estorna();
    void trocaVendedor();
    void documentos();
    void editaCliente();
    void refaz();
    void buscaNumero();
    void buscaNfce();
    void programaEntrega();
    // Enter in a code field: look it up, or open the search when empty (`zeroBusca`: "0" also does).
    void codigoCliente();
    void codigoFuncionario(QLineEdit* codigo, QLineEdit* nome, QWidget* proximo,
                           const QString& naoEncontrado);
    void buscaCliente();
    void buscaFuncionario(QLineEdit* codigo, QLineEdit* nome, QWidget* proximo);
    void proximoCampo(QWidget* atual, int passo);
    void deixaData(QLineEdit* campo, bool inicial);
    void titulo(const QString& texto, Qt::GlobalColor cor);
    // The selected sale's row of the list, or nullptr.
    const store::Row* atual() const;
    void reaplica(qint64 numero);

    TerminalContext& m_ctx;
    qint64 m_abrir = 0;
    bool m_ativada = false;
    Efeito m_efeito = Efeito::Nenhum;
    QList<store::Row> m_receitas;

    QLabel* m_titulo = nullptr;
    QTabWidget* m_paginas = nullptr;
    QLineEdit *m_edtcliente = nullptr, *m_edtnomecliente = nullptr, *m_edtdata1 = nullptr,
              *m_edtdata2 = nullptr, *m_edtatendente = nullptr, *m_edtnomeatendente = nullptr,
              *m_edtvendedor = nullptr, *m_edtnomevendedor = nullptr, *m_edtfilial = nullptr;
    QLineEdit* m_edtid[4] = {};
    QLineEdit *m_edtnumero = nullptr, *m_edtnfce = nullptr;
    QList<QWidget*> m_campos; // the filter fields in their order
    QTableView *m_lista = nullptr, *m_itens = nullptr, *m_pgtos = nullptr, *m_devolvidos = nullptr,
               *m_servicos = nullptr, *m_pagamentos = nullptr, *m_despesas = nullptr;
    ModeloGrade *m_mlista = nullptr, *m_mitens = nullptr, *m_mpgtos = nullptr, *m_mdevolvidos = nullptr,
                *m_mservicos = nullptr, *m_mpagamentos = nullptr, *m_mdespesas = nullptr;
    QHash<QString, QLineEdit*> m_dados; // page 2
};

// Opens the browser modally; what it did to the terminal's sale.
Efeito abrebuscareceita(TerminalContext& ctx, qint64 numero_da_receita_para_abrir, QWidget* parent);

} // namespace quelvo::history
