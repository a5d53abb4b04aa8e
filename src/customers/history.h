// The customer history: sales with their items and services, titles received and open, as lines of text.
#pragma once

#include "app/context.h"
#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QTime>

#include <optional>

namespace quelvo {

struct ItemHistorico {
    QString referencia, descricao;
    Decimal qtde, valor;
    QString classe;
};

struct ServicoHistorico {
    qint64 codigo = 0;
    QString descricao;
    Decimal qtde, valor;
    QString operador;
};

struct VendaHistorico {
    qint64 numero = 0;
    QDate data;
    QTime hora;
    Decimal total, descontos, encargos;
    QList<ItemHistorico> itens;
    QList<ServicoHistorico> servicos;
};

struct TituloHistorico {
    QDate data;
    QString documento;
    Decimal valor;
    QDate vencimento;
    bool quitado = false;
    QDate dtpgto;
    Decimal vlpgto;
};

struct DadosHistorico {
    qint64 codigo = 0;
    QString nome;
    QList<VendaHistorico> vendas;
    QList<TituloHistorico> titulos;
};

// The customer's sales (reversed ones left out) and titles (cancelled ones left out); nothing when the
// customer is not in the register.
Result<std::optional<DadosHistorico>> dadoshistorico(store::Database& banco, qint64 codigo);

// "HISTÓRICO DE CLIENTE - <code> <name>".
QString titulohistorico(const DadosHistorico& dados);
// The report's lines; `hoje` splits the open titles into those still to fall due and those past due.
QStringList linhashistorico(const DadosHistorico& dados, QDate hoje);

// Shows the customer's history to the operator; false when the customer is not in the register or the
// store could not be read (said so to the operator).
bool historicocliente(TerminalContext& ctx, qint64 codigo);

} // namespace quelvo
