// A small shop for the recording tests and benchmarks: one shared store of either engine, terminals
// with their own working folders on it, and sales of cash, card and instalment lines put on them.
#pragma once

#include "app/context.h"
#include "closing/closing_data.h"
#include "common/clock.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "tools/workdir.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <random>

namespace quelvo::test::once {

inline QDateTime momento() {
    return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
}

// Every product starts with this stock.
constexpr int EstoqueInicial = 100000;
constexpr qint64 Cliente = 2;
constexpr qint64 Vendedor = 2;

// One running terminal: its clock, its scripted operator and its context.
struct Caixa {
    FixedClock relogio{momento()};
    ScriptedDialogs dialogs;
    std::unique_ptr<TerminalContext> ctx;
};

inline Status run(store::Database& db, const QString& sql, const QVariantList& v = {}) {
    return db.execute(sql, v);
}

// The shop: the shop record, two operators, a customer, cash, card and instalment methods, and
// `produtos` products with codes 1..produtos.
inline Status semeia(store::Database& banco, int produtos) {
    const QStringList sql = {
        QStringLiteral(
            "INSERT INTO sistema (codigo,movimento,CUPOM_Numero_sequencial,CR_Numero_sequencial,filial,"
            "ccvenda,mora,multa,tolerancia) VALUES (1,0,0,0,1,1,0,0,0)"),
        QStringLiteral("INSERT INTO funcion (codigo,nome) VALUES (1,'ANA')"),
        QStringLiteral("INSERT INTO funcion (codigo,nome) VALUES (2,'BETO')"),
        QStringLiteral("INSERT INTO cliente (codigo,nome) VALUES (1,'CONSUMIDOR')"),
        QStringLiteral("INSERT INTO cliente (codigo,nome) VALUES (2,'MARIA D''OESTE')"),
        QStringLiteral(
            "INSERT INTO formas (codigo,descricao,evento,codigo_cliente) VALUES (1,'DINHEIRO',0,0)"),
        QStringLiteral(
            "INSERT INTO formas (codigo,descricao,evento,codigo_cliente) VALUES (2,'CARTAO POS',3,0)"),
        QStringLiteral(
            "INSERT INTO formas (codigo,descricao,evento,codigo_cliente) VALUES (3,'CREDIARIO',1,0)"),
    };
    store::Transaction tx(banco);
    if (!tx.status().ok()) return tx.status();
    for (const QString& s : sql)
        if (auto st = banco.execute(s); !st) return st;
    for (int c = 1; c <= produtos; ++c) {
        if (auto st = banco.execute(
                QStringLiteral(
                    "INSERT INTO produtos (codigo,ref,descricao,un,barra,marca,custo,venda,minimo,qtde,"
                    "linha,codigo_grupo,apagado) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {c, QStringLiteral("R%1").arg(c), QStringLiteral("PRODUTO %1").arg(c), QStringLiteral("UN"),
                 QStringLiteral("789%1").arg(c, 10, 10, QLatin1Char('0')), QStringLiteral("MARCA"),
                 QVariant::fromValue(Decimal(2)), QVariant::fromValue(Decimal(5) + Decimal(c % 7)),
                 QVariant::fromValue(Decimal(1)), QVariant::fromValue(Decimal(EstoqueInicial)),
                 QStringLiteral("LINHA"), 1, false});
            !st)
            return st;
    }
    return tx.commit();
}

// A shared store and the working folders of the terminals that use it.
class Loja {
public:
    // Prepares the store with `produtos` products; false (with `why`) when the engine is not available.
    bool prepara(const QString& engine, int produtos, QString* why) {
        m_engine = engine;
        if (engine == u"pg") {
            m_pg = std::make_unique<PgScratch>();
            if (!m_pg->ok()) {
                *why = m_pg->error();
                return false;
            }
        }
        auto c = caixa(QStringLiteral("caixa-01"), why);
        if (!c) return false;
        if (auto s = semeia(c->ctx->banco(), produtos); !s) {
            *why = s.error();
            return false;
        }
        return true;
    }

    // The working folder of terminal `nome` (prepared on first use).
    QString pasta(const QString& nome) const { return QDir(m_dir.path()).filePath(nome); }

    // A terminal named `nome` on its own working folder. Call it from the thread that uses it.
    std::unique_ptr<Caixa> caixa(const QString& nome, QString* why) {
        const QString dir = pasta(nome);
        if (!QDir(dir).exists(QStringLiteral("temp"))) {
            store::PathConnection c;
            c.local = m_engine == u"sqlite";
            if (c.local) {
                c.dados = QDir(m_dir.path()).filePath(QStringLiteral("dados"));
            } else {
                conectaAoPg(c, *m_pg);
            }
            if (auto s = tools::prepareWorkDir(dir, c); !s) {
                *why = s.error();
                return nullptr;
            }
        }
        return abre(dir, why);
    }

    // A terminal on a prepared working folder (a restarted one, or one in another process).
    static std::unique_ptr<Caixa> abre(const QString& dir, QString* why) {
        auto tdm = store::Tdm::open(dir, connectionName(QStringLiteral("once")));
        if (!tdm) {
            *why = tdm.error();
            return nullptr;
        }
        auto c = std::make_unique<Caixa>();
        c->ctx = std::make_unique<TerminalContext>(
            std::move(tdm.value()), c->relogio, c->dialogs,
            TerminalIdentity{QFileInfo(dir).fileName(), QStringLiteral("10.0.0.9")});
        c->ctx->operador().atendenteCodigo = 1;
        c->ctx->operador().quem = 1;
        c->ctx->operador().quemfez = 1;
        c->ctx->turno() = ShiftState{true, 1, 1, momento().date(), momento().time()};
        if (auto s = c->ctx->reabrePath(); !s) {
            *why = s.error();
            return nullptr;
        }
        if (auto s = c->ctx->reabreSistema(); !s) {
            *why = s.error();
            return nullptr;
        }
        return c;
    }

    const QString& engine() const { return m_engine; }

private:
    QTemporaryDir m_dir;
    QString m_engine;
    std::unique_ptr<PgScratch> m_pg;
};

// Puts a sale of `linhas` product lines on the terminal: products `codigos` (cycled), quantities 1 to 3,
// every fifth line with a 10% discount; paid one third in cash, one third by card and the rest in
// an instalment. Any sale already there is replaced.
inline Status poeVenda(TerminalContext& ctx, const QList<qint64>& codigos, int linhas) {
    store::Database& local = ctx.dblocal();
    store::Transaction tx(local);
    if (!tx.status().ok()) return tx.status();
    for (const char* sql : {"DELETE FROM venda", "DELETE FROM venda1", "DELETE FROM venda2"})
        if (auto s = local.execute(QString::fromLatin1(sql)); !s) return s;
    Decimal total;
    for (int i = 0; i < linhas; ++i) {
        const qint64 codigo = codigos.at(i % codigos.size());
        const Decimal qtde = 1 + i % 3;
        const Decimal preco = Decimal(5) + Decimal(int(codigo % 7));
        const Decimal descontop = i % 5 == 4 ? Decimal(10) : Decimal();
        const Decimal liquidou = preco - preco * descontop / Decimal(100);
        const Decimal liquido = (qtde * liquidou).rounded(2, RoundingMode::HalfEven);
        total += liquido;
        if (auto s = local.execute(
                QStringLiteral(
                    "INSERT INTO venda (codigo,ref,marca,descricao,un,estoque,qtde,valor,descontop,liquidou,"
                    "liquido,preco,minimo,desconto,bruto,custo,tipo,devolucao,promocao,mo,linha,"
                    "codigo_vendedor,codigo_atendente,codigo_grupo) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {codigo,
                 QStringLiteral("R%1").arg(codigo),
                 QStringLiteral("MARCA"),
                 QStringLiteral("PRODUTO %1").arg(codigo),
                 QStringLiteral("UN"),
                 QVariant::fromValue(Decimal(EstoqueInicial)),
                 QVariant::fromValue(qtde),
                 QVariant::fromValue(preco),
                 QVariant::fromValue(descontop),
                 QVariant::fromValue(liquidou),
                 QVariant::fromValue(liquido),
                 QVariant::fromValue(preco),
                 QVariant::fromValue(Decimal(1)),
                 QVariant::fromValue(preco - liquidou),
                 QVariant::fromValue((qtde * preco).rounded(2, RoundingMode::HalfEven)),
                 QVariant::fromValue(Decimal(2)),
                 0,
                 false,
                 false,
                 false,
                 QStringLiteral("LINHA"),
                 Vendedor,
                 1,
                 1});
            !s)
            return s;
    }
    const Decimal terco = (total / Decimal(3)).rounded(2, RoundingMode::Truncate);
    struct Linha {
        const char* forma;
        int evento;
        Decimal valor;
        bool pgto;
        int dias;
    };
    const Linha pagamentos[] = {{"DINHEIRO", 0, terco, true, 0},
                                {"CARTAO POS", 3, terco, true, 30},
                                {"CREDIARIO", 1, total - terco - terco, false, 30}};
    for (const Linha& p : pagamentos) {
        if (auto s = local.execute(
                QStringLiteral("INSERT INTO venda1 (venc,valor,pgto,forma,evento,saldo,vlnominal,"
                               "imprimeadicional,imprimecarne,tipo_integracao) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?)"),
                {ctx.clock().today().addDays(p.dias), QVariant::fromValue(p.valor), p.pgto,
                 QString::fromLatin1(p.forma), p.evento, QVariant::fromValue(p.valor),
                 QVariant::fromValue(p.valor), false, p.evento == 1, 1});
            !s)
            return s;
    }
    return tx.commit();
}

// What the closing screen hands over for the sale on the terminal, with the sale state it leaves.
inline closing::DadosFechamento dadosDaVenda(TerminalContext& ctx) {
    store::Database& local = ctx.dblocal();
    const Decimal bruto =
        Decimal::fromVariant(local.scalar(QStringLiteral("SELECT SUM(bruto) FROM venda")).value());
    const Decimal liquido =
        Decimal::fromVariant(local.scalar(QStringLiteral("SELECT SUM(liquido) FROM venda")).value());
    SaleState& v = ctx.venda();
    v.Venda_Total_Bruto = bruto;
    v.Venda_Total_Liquido = liquido;
    v.Venda_Total_Desconto = bruto - liquido;
    v.Venda_Codigo_Cliente = QString::number(Cliente);
    v.Venda_cliente_Nome = QStringLiteral("MARIA D'OESTE");
    v.Venda_Vendedor_Codigo = Vendedor;
    closing::DadosFechamento d;
    d.tipo_operacao = closing::OperacaoVenda;
    d.identificador = 1;
    d.descontoProdutos = bruto - liquido;
    d.totalAPagar = liquido;
    d.pagamentos = liquido;
    d.cliente = Cliente;
    d.vendedor = Vendedor;
    return d;
}

// Products 1..n in an order of their own for each seed: terminals that sell the same products in
// different orders are what could deadlock.
inline QList<qint64> embaralhados(int n, unsigned seed) {
    QList<qint64> c;
    for (int i = 1; i <= n; ++i)
        c << i;
    std::mt19937 rng(seed);
    std::shuffle(c.begin(), c.end(), rng);
    return c;
}

inline qint64 conta(store::Database& db, const QString& sql, const QVariantList& v = {}) {
    return db.scalar(sql, v).value().toLongLong();
}

} // namespace quelvo::test::once
