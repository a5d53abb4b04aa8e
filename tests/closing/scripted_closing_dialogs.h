// The closing screen's windows for tests: answers from a script, a record of what was opened, and a demo
// shop with a terminal on it to close sales in.
#pragma once

#include "app/context.h"
#include "app/pagamentos.h"
#include "doubles/scripted_payments.h"
#include "closing/closing_dialogs.h"
#include "common/clock.h"
#include "common/decimal.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "terminal/entry_row.h"
#include "testsupport.h"
#include "tools/demo_data.h"
#include "tools/workdir.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>

namespace quelvo::test {

template <class T> T proxima(std::deque<T>& fila, T resposta) {
    if (!fila.empty()) {
        resposta = fila.front();
        fila.pop_front();
    }
    return resposta;
}

class ScriptedClosingDialogs : public closing::DialogosFechamento {
public:
    // Answers, consumed in order; an empty queue answers "cancelled".
    std::deque<QString> formas;
    std::deque<std::optional<qint64>> planos;
    std::deque<std::optional<closing::ValePago>> vales;
    std::deque<std::optional<closing::DescontoGeral>> descontos;
    std::deque<Decimal> taxas;
    std::deque<std::optional<closing::CartaoDigitado>> cartoes;
    std::deque<std::optional<qint64>> clientes;
    std::deque<std::optional<closing::VendedorEscolhido>> vendedores;
    std::deque<QString> documentos; // typed at the consumer prompt; empty: given up
    // What the additional-data and down-payment dialogs do (they write the sale and the lines themselves).
    std::function<bool(TerminalContext&)> aoDadosVenda;
    std::function<std::optional<Decimal>(TerminalContext&, qint64, Decimal)> aoEntrada;

    // What was opened, in order ("escolheforma", "descontogeral 100", …).
    QStringList abertos;

    QString escolheforma(TerminalContext&, const QString&) override {
        abertos << QStringLiteral("escolheforma");
        return proxima(formas, QString());
    }
    std::optional<qint64> escolheplano(TerminalContext&) override {
        abertos << QStringLiteral("escolheplano");
        return proxima(planos, std::optional<qint64>());
    }
    std::optional<closing::ValePago> pagamentovale(TerminalContext&) override {
        abertos << QStringLiteral("pagamentovale");
        return proxima(vales, std::optional<closing::ValePago>());
    }
    std::optional<closing::DescontoGeral> descontogeral(Decimal bruto) override {
        abertos << QStringLiteral("descontogeral ") + bruto.toString();
        return proxima(descontos, std::optional<closing::DescontoGeral>());
    }
    Decimal pedetaxa(Decimal taxa, Decimal valor) override {
        abertos << QStringLiteral("pedetaxa %1 %2").arg(taxa.toString(), valor.toString());
        return proxima(taxas, Decimal());
    }
    std::optional<closing::CartaoDigitado> digitacartao(TerminalContext&, const QString& forma,
                                                        Decimal) override {
        abertos << QStringLiteral("digitacartao ") + forma;
        return proxima(cartoes, std::optional<closing::CartaoDigitado>());
    }
    std::optional<QStringList> observacoes(const QString& caption, const QString&,
                                           const QStringList&) override {
        abertos << QStringLiteral("observacoes ") + caption;
        return QStringList();
    }
    bool dadosvenda(TerminalContext& ctx) override {
        abertos << QStringLiteral("dadosvenda");
        return aoDadosVenda ? aoDadosVenda(ctx) : false;
    }
    std::optional<Decimal> entradaparcelada(TerminalContext& ctx, qint64 plano, Decimal valor) override {
        abertos << QStringLiteral("entradaparcelada %1 %2").arg(plano).arg(valor.toString());
        return aoEntrada ? aoEntrada(ctx, plano, valor) : std::nullopt;
    }
    std::optional<qint64> buscacliente(TerminalContext&, qint64) override {
        abertos << QStringLiteral("buscacliente");
        return proxima(clientes, std::optional<qint64>());
    }
    std::optional<closing::VendedorEscolhido> buscavendedor(TerminalContext&, qint64) override {
        abertos << QStringLiteral("buscavendedor");
        return proxima(vendedores, std::optional<closing::VendedorEscolhido>());
    }
    bool identificaconsumidor(TerminalContext& ctx) override {
        abertos << QStringLiteral("identificaconsumidor");
        const QString d = proxima(documentos, QString());
        if (d.isEmpty()) return false;
        ctx.venda().ECF_CPF_CNPJ_Cliente = d;
        return true;
    }
    void avisaaniversario(TerminalContext&, qint64 cliente) override {
        abertos << QStringLiteral("aniversario %1").arg(cliente);
    }
};

inline QDateTime agoraFechamento() {
    return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0));
}

// The cashier of the demo shop (no discount or credit rights) and the supervisor (every right).
constexpr qint64 Caixa = 3;
constexpr qint64 Supervisor = 2;
inline Senha senhaSupervisor() {
    return Senha::digitada(QStringLiteral("SUPERVISOR"), QStringLiteral("1234"));
}

// A demo shop built once per test program and copied for each test, with a terminal whose shift is open.
class LojaFechamento {
    QTemporaryDir m_dir; // first in, last out: the stores close before their folder goes

public:
    // Builds the model shop in `pasta`; an error message, empty when it worked.
    static QString cria(const QString& pasta) {
        store::PathConnection c;
        c.local = true;
        if (auto s = tools::prepareWorkDir(pasta, c); !s) return s.error();
        auto tdm = store::Tdm::open(pasta, connectionName(QStringLiteral("modelo")));
        if (!tdm) return tdm.error();
        if (auto s = tools::fillDemoData(tdm.value()->banco(), agoraFechamento().date().addDays(-30)); !s)
            return s.error();
        return {};
    }

    explicit LojaFechamento(const QString& modelo) {
        if (!m_dir.isValid() || !copiaPasta(modelo, m_dir.path())) {
            erro = QStringLiteral("cópia da loja");
            return;
        }
        auto tdm = store::Tdm::open(m_dir.path(), connectionName(QStringLiteral("fechamento")));
        if (!tdm) {
            erro = tdm.error();
            return;
        }
        ctx = std::make_unique<TerminalContext>(
            std::move(tdm.value()), relogio, dialogs,
            TerminalIdentity{QStringLiteral("caixa1"), QStringLiteral("127.0.0.1")});
        auto& op = ctx->operador();
        op.atendenteCodigo = Caixa;
        op.atendenteNome = QStringLiteral("JULIANA PEREIRA SOUZA");
        op.quem = op.quemfez = Caixa;
        ctx->turno() = ShiftState{true, 1, Caixa, agoraFechamento().date(), agoraFechamento().time()};
        auto& v = ctx->venda();
        v.terminal_consumidor = 1;
        v.terminal_nome_consumidor = QStringLiteral("CONSUMIDOR");
        v.terminal_cliente_finalizar = 1;
        v.Venda_Vendedor_Codigo = Caixa;
        v.Venda_Vendedor_Nome = op.atendenteNome;
        ctx->instalaPagamentos(&pagamentos);
        if (auto s = ctx->reabrePath(); !s) erro = s.error();
        if (auto s = ctx->reabreSistema(); !s) erro = s.error();
    }

    bool ok() const { return erro.isEmpty(); }
    QString pasta() const { return m_dir.path(); }

    // A terminal setting (path) changed and read again.
    bool ajusta(const QString& campo, const QVariant& valor) {
        if (!ctx->dblocal().execute(QStringLiteral("UPDATE path SET %1=?").arg(campo), {valor})) return false;
        return ctx->reabrePath().ok();
    }

    // Sells `qtde` of product `codigo` at its list price (or at `precoDado`); the line as the terminal
    // writes it.
    bool vende(qint64 codigo, Decimal qtde, Decimal estoque = Decimal(1000),
               std::optional<Decimal> precoDado = std::nullopt) {
        auto p = ctx->banco().firstRow(QStringLiteral("SELECT * FROM produtos WHERE codigo=?"), {codigo});
        if (!p || p.value().isEmpty()) return false;
        const store::Row& r = p.value();
        const Decimal preco = precoDado.value_or(r.decimal(QStringLiteral("venda")));
        const Decimal total = terminal::comoValor(preco * qtde);
        return ctx->dblocal()
            .execute(
                QStringLiteral(
                    "INSERT INTO venda (codigo,ref,descricao,un,qtde,valor,descontop,liquidou,"
                    "liquido,preco,minimo,desconto,bruto,estoque,custo,tipo,devolucao,mo,promocao,"
                    "codigo_atendente,codigo_vendedor) VALUES (?,?,?,?,?,?,0,?,?,?,?,0,?,?,?,0,?,?,?,?,?)"),
                {codigo, r.text(QStringLiteral("ref")), r.text(QStringLiteral("descricao")),
                 r.text(QStringLiteral("un")), qtde.toVariant(), preco.toVariant(), preco.toVariant(),
                 total.toVariant(), preco.toVariant(), preco.toVariant(), total.toVariant(),
                 estoque.toVariant(), r.decimal(QStringLiteral("custo")).toVariant(), false, false, false,
                 Caixa, Caixa})
            .ok();
    }

    // The hand-over of the sale on the terminal, as the terminal window makes it.
    terminal::PassagemFechamento passagem() {
        terminal::PassagemFechamento p;
        auto bruto = ctx->dblocal().scalar(QStringLiteral("SELECT SUM(bruto) FROM venda"));
        p.valor_operacao = bruto ? Decimal::fromVariant(bruto.value()) : Decimal();
        return p;
    }

    qint64 conta(const QString& sql, const QVariantList& valores = {}) {
        auto v = ctx->banco().scalar(sql, valores);
        return v ? v.value().toLongLong() : -1;
    }
    qint64 contaLocal(const QString& sql, const QVariantList& valores = {}) {
        auto v = ctx->dblocal().scalar(sql, valores);
        return v ? v.value().toLongLong() : -1;
    }
    QString log() const {
        QFile f(QDir(m_dir.path())
                    .filePath(QStringLiteral("qfx_log/ZV_log_%1.txt")
                                  .arg(agoraFechamento().toString(QStringLiteral("yyyyMMdd")))));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    FixedClock relogio{agoraFechamento()};
    ScriptedDialogs dialogs;
    PagamentosDeTeste pagamentos;
    std::unique_ptr<TerminalContext> ctx;
    QString erro;

private:
    static bool copiaPasta(const QString& de, const QString& para) {
        QDir origem(de);
        if (!QDir().mkpath(para)) return false;
        for (const QFileInfo& i : origem.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString destino = QDir(para).filePath(i.fileName());
            if (i.isDir() ? !copiaPasta(i.filePath(), destino) : !QFile::copy(i.filePath(), destino))
                return false;
        }
        return true;
    }
};

} // namespace quelvo::test
