// The pieces of the recording script: the sale as read once, and the writers of each part of it.
#pragma once

#include "closing/recording_script.h"
#include "common/decimal.h"
#include "store/database.h"
#include "store/row.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <initializer_list>

namespace quelvo::closing::roteiro {

// One line of the sale (venda), or the terminal's service charge treated as one.
struct Item {
    int posicao = 0; // 1-based position in the sale
    int tipo = 0;    // venda.tipo: 0 product, 1 receivable, 8 labour, 9 service, 10 payable
    qint64 codigo = 0;
    QString numero; // similarity code of the product
    QString ref, marca, descricao, un, serie, linha, descricao_alternativa;
    Decimal qtde, valor, descontop, liquidou, liquido, bruto, custo, vl_juro, vl_multa;
    bool devolucao = false;
    bool devolucao_fornecedor = false;
    int destino = 0;  // returned goods: 0 stock, 1 loss, 2 warranty
    qint64 cupom = 0; // returned goods: the sale they came from
    qint64 codigocli = 0;
    qint64 item_devolvido = 0; // returned goods: the item key of the sold line
    qint64 osnro = 0;
    qint64 codigo_atendente = 0;
    qint64 codigo_vendedor = 0;
    bool produto_nao_entregue = false;
    QDate data_entrega;
    QTime hora_entrega;
    bool servicoTerminal = false; // the terminal's service charge, not a line of venda
};

// One settlement line (venda1).
struct Parcela {
    int posicao = 0;
    QDate venc;
    Decimal valor, saldo;
    bool pgto = false;
    QString forma;
    int evento = 0;
    QString numero, descricao;
    bool imprimeadicional = false, imprimecarne = false;
    QVariant bandeira_cartao; // null when the line has none
    QString rede, NSU, cAut, cnpj_integradora, e2e;
    QVariant tipo_integracao; // null for lines that are not card payments
};

// A column and its value, for the statements built from the catalogue.
struct Campo {
    const char* coluna;
    QVariant valor;
};

// Money and quantities as the recorded tables keep them: five decimals.
QVariant valor(Decimal v);
// A code where 0 means none.
QVariant codigoOuNulo(qint64 codigo);
QVariant dataOuNula(const QDate& d);
QVariant horaOuNula(const QTime& t);

// The state shared by the writers while one script is built.
struct Roteiro {
    Roteiro(TerminalContext& c, const DadosFechamento& d, const NumerosGravacao& numeros, store::Journal& j)
        : ctx(c), dados(d), n(numeros), jornal(j) {}

    TerminalContext& ctx;
    const DadosFechamento& dados;
    const NumerosGravacao& n;
    store::Journal& jornal;

    QDate hoje;
    QTime agora;
    qint64 cliente = 0;  // the sale's customer
    qint64 vendedor = 0; // the sale's seller
    qint64 atendente = 0;
    QString nomeCliente; // the customer's name as the terminal shows it
    QList<Item> itens;
    QList<Parcela> parcelas;
    RoteiroGravado resultado;

    // A return to a supplier, found while the items are written: the products sent back and the
    // purchase's movement (0 when there is none to undo).
    bool devolucaoCompra = false;
    QList<qint64> produtosDevolvidos;
    qint64 movimentoCompra = 0;

    store::Database& banco() { return ctx.banco(); }
    const store::Dialect& dialeto() { return ctx.banco().dialect(); }
    bool vendaOuOS() const {
        return dados.tipo_operacao == OperacaoVenda || dados.tipo_operacao == OperacaoFechamentoOS;
    }
    bool teleEntrega() const { return vendaOuOS() && ctx.venda().Venda_Tele_entrega; }

    // Appends a statement to the journal.
    Status executa(const QString& sql, const QVariantList& valores = {});
    // "INSERT INTO tabela (...) VALUES (...)"; texts cut to the width of their column, except identifiers
    // (documents, approvals, transactions), which stop the recording when they do not fit.
    Status insere(const char* tabela, std::initializer_list<Campo> campos);
    // "UPDATE tabela SET ... WHERE onde"; texts and identifiers as for insere.
    Status atualiza(const char* tabela, std::initializer_list<Campo> campos, const QString& onde,
                    const QVariantList& valoresOnde);
};

// A text cut to the width the catalogue gives the column (unsized and unknown columns keep it whole).
QString cabe(const char* tabela, const char* coluna, const QString& texto);

// Reading the sale.
Result<QList<Item>> leitens(TerminalContext& ctx);
Result<QList<Parcela>> leparcelas(TerminalContext& ctx);
// The terminal's service charge as a service line after the sale's own lines.
Item itemservico(TerminalContext& ctx, qint64 vendedor, int posicao);

// The writers, in the order the script calls them.
Status gravaoperacao(Roteiro& r);        // kinds other than sales, before the common steps
Status gravacabecalho(Roteiro& r);       // cupom and its one-row details, the change voucher
Status gravavale(Roteiro& r);            // the change given as a store voucher
Status gravaitens(Roteiro& r);           // every line of the sale
Status gravaparcelas(Roteiro& r);        // settlement lines, movements, receivables
Status gravaconvenio(Roteiro& r);        // customer-account entries when a line went to the account
Status gravaordemservico(Roteiro& r);    // the loaded service order
Status gravaentrega(Roteiro& r);         // the delivery record
Status gravadevolvidos(Roteiro& r);      // returned quantities of the source sales
Status gravadevolucaocompra(Roteiro& r); // a supplier return's marks on the purchase

// Late charges of a receivable title as of `hoje` (two decimals each).
struct Encargos {
    Decimal juro, multa;
    Decimal total(Decimal valor) const { return valor + juro + multa; }
};
Encargos encargostitulo(const store::Row& titulo, const QDate& hoje, int tolerancia);

// The 40-column receipt of a receivable paid: the title as it was before the payment, its customer's
// documents, the second title line, the payment date and the amount paid.
QStringList comprovantetitulo(const store::Row& titulo, const Encargos& encargos, const QString& cnpj,
                              const QString& ie, const QString& segundoTitulo, const QDate& dataPgto,
                              Decimal pago);

} // namespace quelvo::closing::roteiro
