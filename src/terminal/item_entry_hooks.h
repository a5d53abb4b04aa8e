// The windows item entry opens but does not own: product search, similar products, price check,
// pre-sales by label and the customer's fiscal record. Screens plug their implementations in.
#pragma once

#include "app/context.h"
#include "common/decimal.h"
#include "common/result.h"
#include "store/row.h"

#include <QList>
#include <QString>

#include <optional>

namespace quelvo::terminal {

// What the product search window opens on.
struct FiltroProdutos {
    enum class Tipo {
        Nenhum,     // the whole register
        Referencia, // references (ref, ref1..ref4) beginning with `texto`
        Texto,      // the full-text pattern `texto` (blanks as "%* ", a "*" at the end)
    };
    Tipo tipo = Tipo::Nenhum;
    QString texto;
    QList<store::Row> produtos; // what the filter found, in description order (a first page)
};

class ProductSearch {
public:
    virtual ~ProductSearch() = default;
    // The code of the product chosen, or nothing when the operator gave up.
    virtual std::optional<qint64> escolheProduto(TerminalContext& ctx, const FiltroProdutos& filtro) = 0;
};

class SimilarSearch {
public:
    virtual ~SimilarSearch() = default;
    // Lists the products sharing `produto`'s similarity code; the code of the one chosen.
    virtual std::optional<qint64> escolheSimilar(TerminalContext& ctx, const store::Row& produto) = 0;
};

// What the price-check window shows ("Consulta de preço").
struct ConsultaPreco {
    QString ref;
    QString barra;
    QString descricao;
    QString marca;
    QString un;
    Decimal preco;      // the list price ("Preço R$")
    Decimal precoVenda; // what the line will charge (an offer, a price typed with "=")
};

class PriceCheck {
public:
    virtual ~PriceCheck() = default;
    // True when the operator sells the item ("ENTER - Vender"), false on "ESC - Voltar".
    virtual bool confirmaVenda(TerminalContext& ctx, const ConsultaPreco& item) = 0;
};

// A pre-sale loaded into the current sale.
struct PrevendaCarregada {
    QString numero;
    bool comFormas = false; // it brought its payment lines: the closing screen opens at once
};

class PreSaleLabels {
public:
    virtual ~PreSaleLabels() = default;
    // Stores the current sale as the pre-sale bearing `etiqueta`; its number. On failure the sale
    // must stay as it is: the caller empties it only after a success.
    virtual Result<qint64> guardaPrevenda(TerminalContext& ctx, const QString& etiqueta) = 0;
    // Loads the pre-sale of `etiqueta` into the current sale and marks it as taken.
    virtual Result<PrevendaCarregada> carregaPrevenda(TerminalContext& ctx, const QString& etiqueta) = 0;
    // Gives a loaded pre-sale back (status "A") when the sale holding it is cancelled.
    virtual Status liberaPrevenda(TerminalContext& ctx, const QString& numero) = 0;
};

// Until pre-sales exist on this terminal: every label is refused with a plain message and the sale on
// screen is never touched.
class PreSalesUnavailable final : public PreSaleLabels {
public:
    static QString mensagem();
    Result<qint64> guardaPrevenda(TerminalContext& ctx, const QString& etiqueta) override;
    Result<PrevendaCarregada> carregaPrevenda(TerminalContext& ctx, const QString& etiqueta) override;
    Status liberaPrevenda(TerminalContext& ctx, const QString& numero) override;
};

class CustomerRecordLoader {
public:
    virtual ~CustomerRecordLoader() = default;
    // Loads the customer's full record for the fiscal document (terminal_NFe_Destinatario).
    virtual void carregaDestinatario(TerminalContext& ctx, qint64 codigo) = 0;
};

// The windows one engine uses. Search, similar, price check and customer record are required;
// without a pre-sale implementation the engine uses PreSalesUnavailable.
struct Janelas {
    ProductSearch* busca = nullptr;
    SimilarSearch* similar = nullptr;
    PriceCheck* consulta = nullptr;
    CustomerRecordLoader* cliente = nullptr;
    PreSaleLabels* prevenda = nullptr;
};

} // namespace quelvo::terminal
