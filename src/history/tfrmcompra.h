// The purchase picker ("Compras Lançadas"): recorded purchases of a period, whose marked items go back
// to the supplier as return lines of the current sale.
#pragma once

#include "app/context.h"
#include "app/efeito.h"
#include "history/purchase_return.h"

#include <QDialog>
#include <QSet>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace quelvo::history {

class ModeloGrade;

class Tfrmcompra : public QDialog {
    Q_OBJECT

public:
    Tfrmcompra(TerminalContext& ctx, QWidget* parent = nullptr);

    // VendaAlterada once return lines were appended.
    Efeito efeito() const { return m_efeito; }
    int marcados() const { return int(m_marcas.size()); }

    void busca();                // "Buscar"
    void marca();                // Space: (un)marks the current item
    void marcaTodos();           // "Marcar TODOS produtos"
    void alteraQtde();           // "Alterar qtde a devolver"
    void okParcial();            // "OK" of the partial quantity
    void ok();                   // "OK"
    QTableView* compras() const { return m_compras; }
    QTableView* itens() const { return m_itens; }
    QLineEdit* edtqtde() const { return m_edtqtde; }
    QLineEdit* edtdocumento() const { return m_edtdocumento; }
    QLineEdit* edtfornecedor() const { return m_edtfornecedor; }
    QCheckBox* cbfinanceiro() const { return m_cbfinanceiro; }

    void done(int r) override;

private:
    void mostraItens();
    void pintaItens();
    void modoParcial(bool parcial);
    void buscaFornecedor();
    void devolve(const QList<ItemADevolver>& itens);
    qint64 compraAtual() const;

    TerminalContext& m_ctx;
    Efeito m_efeito = Efeito::Nenhum;
    QList<CompraLancada> m_listaCompras;
    QList<ItemCompra> m_listaItens;
    qint64 m_compraDosItens = 0;
    // Marked items of the purchase shown, by item key: this terminal's alone.
    QSet<qint64> m_marcas;
    QLineEdit *m_edtdata1 = nullptr, *m_edtdata2 = nullptr, *m_edtdocumento = nullptr,
              *m_edtfornecedor = nullptr, *m_edtqtde = nullptr;
    QCheckBox* m_cbfinanceiro = nullptr;
    QWidget *m_busca = nullptr, *m_parcial = nullptr;
    QLabel *m_lbref = nullptr, *m_lbdesc = nullptr;
    QTableView *m_compras = nullptr, *m_itens = nullptr;
    ModeloGrade *m_modeloCompras = nullptr, *m_modeloItens = nullptr;
};

// Opens the picker on the current sale; what it did to the sale.
Efeito abrecompras(TerminalContext& ctx, QWidget* parent);

} // namespace quelvo::history
