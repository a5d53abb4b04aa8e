// The customer search: the register in a grid, found by a name's beginning or by words, orders and filter.
#pragma once

#include "app/context.h"
#include "customers/customer_filter.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace quelvo {

class ModeloClientes;

class Tfrmbuscacli : public QDialog {
    Q_OBJECT

public:
    enum class Ordem { Codigo, Nome, Documento };

    // filtro: the caller's condition on the register (empty for none); the screen opens on customer
    // codigo_cliente_selecionado (below 1: the consumer, code 1).
    Tfrmbuscacli(TerminalContext& ctx, store::Statement filtro = {}, qint64 codigo_cliente_selecionado = 0,
                 QWidget* parent = nullptr);
    ~Tfrmbuscacli() override;

    // The customer chosen with Enter; nothing after Esc.
    std::optional<qint64> escolhido() const { return m_escolhido; }
    // The grid's current customer, chosen or not.
    std::optional<qint64> codigoAtual() const;

    QString procura() const { return m_procura; }
    Ordem ordem() const { return m_ordem; }
    // Whether a filter (the caller's, the filter screen's or the typed words') narrows the grid.
    bool filtrado() const { return !m_filtro.sql.isEmpty() || !m_busca.sql.isEmpty(); }
    int linhas() const;
    QTableView* grade() const { return m_grade; }
    QPlainTextEdit* observacoes() const { return m_obs; }

    void reject() override;
    void done(int r) override;

private:
    void escolhe();
    void mudaProcura(const QString& texto);
    void ordena(Ordem o);
    void filtragem();
    void desfiltra();
    void novo();
    void altera();
    void historico();
    void abrePagina();
    // Reads the grid again under the current conditions and stands on `codigo` (the first row when absent).
    void recarrega(std::optional<qint64> codigo);
    void posiciona(int linha);
    void mostraAtual();

    TerminalContext& m_ctx;
    ModeloClientes* m_modelo;
    QTableView* m_grade;
    QLineEdit* m_edtprocura;
    QLineEdit *m_endereco, *m_email, *m_ie, *m_pagina;
    QPlainTextEdit* m_obs;
    QLabel* m_erro;
    store::Statement m_filtro; // the caller's or the filter screen's
    store::Statement m_busca;  // the typed words'
    CamposFiltroCliente m_campos;
    Ordem m_ordem = Ordem::Nome;
    QString m_procura;
    bool m_pesquisa_cli = false;
    std::optional<qint64> m_escolhido;
};

} // namespace quelvo
