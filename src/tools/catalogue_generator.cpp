// Large generated product catalogues for measurements: word-based descriptions, valid unique barcodes
// and references, written in multi-row batches.
#include "tools/demo_data.h"

#include "common/decimal.h"
#include "common/text.h"

#include <QStringList>

#include <cstdint>
#include <random>
#include <vector>

namespace quelvo::tools {

namespace {

// Rows per INSERT statement and per transaction. 200 rows of the 16 columns below bind 3,200 values,
// far under SQLite's limit of 32,766.
constexpr int RowsPerStatement = 200;
constexpr int RowsPerTransaction = 10'000;

constexpr const char* Columns[] = {"codigo", "ref",          "ref1",    "ref2",   "ref3",  "ref4",
                                   "barra",  "descricao",    "un",      "marca",  "venda", "custo",
                                   "qtde",   "codigo_grupo", "produto", "apagado"};
constexpr int ColumnCount = int(std::size(Columns));
constexpr qint64 MaxCode = 100'000'000;

QStringList split(const char16_t* list) {
    return QString::fromUtf16(list).split(u'|');
}

struct WordLists {
    QStringList tipos = split(
        u"ARROZ|FEIJÃO|AÇÚCAR|CAFÉ|MACARRÃO|FARINHA|BISCOITO|ÓLEO|MOLHO|LEITE|IOGURTE|QUEIJO|SUCO|"
        u"REFRIGERANTE|ÁGUA|CERVEJA|SABÃO|DETERGENTE|DESINFETANTE|AMACIANTE|SABONETE|SHAMPOO|CONDICIONADOR|"
        u"CREME DENTAL|PAPEL TOALHA|GUARDANAPO|PILHA|LÂMPADA|RAÇÃO|TEMPERO|CHÁ|ACHOCOLATADO|GELATINA|"
        u"PÃO|BOLO|TORRADA|MARGARINA|MANTEIGA|REQUEIJÃO|SALSICHA|LINGUIÇA|HAMBÚRGUER|VINAGRE|MAIONESE|"
        u"CATCHUP|MOSTARDA|AZEITE|FUBÁ|AVEIA|GRANOLA|CEREAL|CHOCOLATE|BALA|CHICLETE|PIPOCA|AMENDOIM");
    QStringList qualificadores = split(
        u"TRADICIONAL|INTEGRAL|LIGHT|ZERO|DIET|CONCENTRADO|NEUTRO|TIPO 1|EXTRA|PREMIUM|ESPECIAL|CASEIRO|"
        u"ORGÂNICO|SEM LACTOSE|SEM GLÚTEN|COM SAL|SEM SAL|DEFUMADO|CROCANTE|CREMOSO|FATIADO|RALADO|"
        u"MORANGO|CHOCOLATE|BAUNILHA|LIMÃO|LARANJA|UVA|COCO|MARACUJÁ|LAVANDA|EUCALIPTO|ERVA DOCE|MENTA");
    QStringList silabas1 = split(
        u"BOA|SOL|VALE|SERRA|CAMPO|RIO|MAR|FLOR|TERRA|CASA|VILA|NOVA|ALTO|BELA|DONA|SÃO|LAR|MEL|OURO|PRATA");
    QStringList silabas2 =
        split(u"VISTA|NASCENTE|VERDE|AZUL|FORTE|NOBRE|DOURADO|BONITO|FELIZ|REAL|CLARO|MINEIRO|PAULISTA|"
              u"GAÚCHO|SERENO|ALEGRE|BRILHANTE|PURO|FINO|BOM");
    QStringList tamanhos = split(
        u"100G|150G|200G|250G|300G|400G|500G|700G|1KG|2KG|5KG|200ML|350ML|500ML|600ML|900ML|1L|1,5L|2L|5L|"
        u"2UN|4UN|6UN|12UN|PACOTE|CAIXA");
    QStringList unidades = split(u"UN|UN|UN|UN|PC|CX|FD|KG|LT|DZ");
    QStringList grupos = split(u"MERCEARIA|BEBIDAS|LATICÍNIOS|FRIOS|HORTIFRUTI|AÇOUGUE|PADARIA|LIMPEZA|"
                               u"HIGIENE|PERFUMARIA|BAZAR|UTILIDADES|PET SHOP|CONGELADOS|DOCES");
};

int below(std::mt19937& rng, int bound) {
    return bound <= 1 ? 0 : int(rng() % std::uint32_t(bound));
}

const QString& pick(std::mt19937& rng, const QStringList& list) {
    return list.at(below(rng, int(list.size())));
}

struct Group {
    qint64 codigo;
    QString descricao;
};

// The groups products are filed under: those of the store, or a set of our own when it has none.
Result<std::vector<Group>> ensureGroups(store::Database& banco, const WordLists& w) {
    auto rows = banco.rows(QStringLiteral("SELECT codigo, descricao FROM grupos ORDER BY codigo"));
    if (!rows) return fail(rows.error());
    std::vector<Group> out;
    for (const store::Row& r : rows.value())
        out.push_back({r.integer(QStringLiteral("codigo")), r.text(QStringLiteral("descricao"))});
    if (!out.empty()) return out;
    store::Transaction tx(banco);
    if (!tx.status().ok()) return fail(tx.status().error());
    for (qsizetype i = 0; i < w.grupos.size(); ++i) {
        if (auto s = banco.execute(QStringLiteral("INSERT INTO grupos (codigo, descricao) VALUES (?,?)"),
                                   {qint64(i + 1), w.grupos.at(i)});
            !s)
            return fail(s.error());
        out.push_back({i + 1, w.grupos.at(i)});
    }
    if (banco.engine() == store::Engine::Postgres) {
        if (auto s = banco.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('grupos','codigo'), "
                                                 "(SELECT MAX(codigo) FROM grupos))"));
            !s)
            return fail(s.error());
    }
    if (auto s = tx.commit(); !s) return fail(s.error());
    return out;
}

QString insertStatement(const store::Dialect& dialect, int rows) {
    QStringList columns;
    for (const char* c : Columns)
        columns << dialect.id(c);
    QString row = QStringLiteral("(?");
    for (int i = 1; i < ColumnCount; ++i)
        row += QStringLiteral(",?");
    row += u')';
    QStringList allRows;
    allRows.reserve(rows);
    for (int i = 0; i < rows; ++i)
        allRows << row;
    return QStringLiteral("INSERT INTO produtos (%1) VALUES %2").arg(columns.join(u','), allRows.join(u','));
}

// While the catalogue is written, SQLite keeps far more of the growing indexes in memory than its
// default 2 MB, which would have it read pages back from the file at every few rows.
class LargePageCache {
public:
    explicit LargePageCache(store::Database& banco) : m_banco(banco) {
        if (banco.engine() != store::Engine::Sqlite) return;
        auto v = banco.scalar(QStringLiteral("PRAGMA cache_size"));
        if (!v || !banco.execute(QStringLiteral("PRAGMA cache_size=-131072"))) return;
        m_previous = v.value().toLongLong();
        m_set = true;
    }
    ~LargePageCache() {
        if (m_set) m_banco.execute(QStringLiteral("PRAGMA cache_size=%1").arg(m_previous));
    }
    LargePageCache(const LargePageCache&) = delete;
    LargePageCache& operator=(const LargePageCache&) = delete;

private:
    store::Database& m_banco;
    qint64 m_previous = 0;
    bool m_set = false;
};

QString ean13(const QString& twelve) {
    return twelve + QString::number(digitoean(twelve).value_or(0));
}

// Appends one product's values in the order of Columns.
void appendProduct(QVariantList& values, qint64 codigo, std::mt19937& rng, const WordLists& w,
                   const std::vector<Group>& groups) {
    // Barcodes in the 790 range, which the demo shop does not use; each reference column has its own
    // prefix, so no reference repeats another column's. All rise with the code: new rows land at the end
    // of their indexes instead of rewriting index pages all over the file at every commit.
    const QString barra = ean13(QStringLiteral("790") + zeros(codigo, 9));
    const QString ref = QStringLiteral("P") + zeros(codigo, 8);
    const QString ref1 = QStringLiteral("F") + zeros(codigo * 3 + 1, 9);
    const QString ref2 = QStringLiteral("M") + zeros(codigo * 7 + 3, 9);
    const QString ref3 = QStringLiteral("CX") + zeros(codigo, 8);
    const QString ref4 = QStringLiteral("A") + zeros(codigo * 9 + 5, 10);

    // One draw per statement: the operands of "+" are not evaluated in a fixed order, and the same
    // seed must give the same catalogue with every compiler.
    QString marca = pick(rng, w.silabas1);
    marca += u' ' + pick(rng, w.silabas2);
    const Group& group = groups[size_t(below(rng, int(groups.size())))];
    QString descricao = pick(rng, w.tipos);
    descricao += u' ' + pick(rng, w.qualificadores);
    descricao += u' ' + marca;
    descricao += u' ' + pick(rng, w.tamanhos);
    descricao.truncate(60);
    const std::int64_t vendaCents = 99 + below(rng, 19'900) / 10 * 10;
    const std::int64_t custoCents = vendaCents * (55 + below(rng, 25)) / 100;
    const std::int64_t qtde = below(rng, 500);
    const QString& un = pick(rng, w.unidades);

    values << codigo << ref << ref1 << ref2 << ref3 << ref4 << barra << descricao << un << marca
           << QVariant::fromValue(Decimal::fromUnits(vendaCents * 10'000))
           << QVariant::fromValue(Decimal::fromUnits(custoCents * 10'000))
           << QVariant::fromValue(Decimal(int(qtde))) << group.codigo
           << QStringList{descricao, marca, group.descricao, ref, ref1, ref2, ref3, ref4}.join(u' ') << false;
}

} // namespace

Status generateCatalogue(store::Database& banco, int count, quint32 seed) {
    if (count <= 0) return {};
    const WordLists w;
    auto groups = ensureGroups(banco, w);
    if (!groups) return fail(groups.error());
    auto max = banco.scalar(QStringLiteral("SELECT MAX(codigo) FROM produtos"));
    if (!max) return fail(max.error());
    const qint64 first = max.value().toLongLong() + 1;
    // The references keep eight digits of the code.
    if (first + count > MaxCode)
        return fail(QStringLiteral("Códigos de produto esgotados para gerar %1 produtos.").arg(count));

    const LargePageCache cache(banco);
    std::mt19937 rng(seed);
    QVariantList values;
    values.reserve(RowsPerStatement * ColumnCount);
    const QString fullStatement = insertStatement(banco.dialect(), RowsPerStatement);
    int written = 0;
    while (written < count) {
        store::Transaction tx(banco);
        if (!tx.status().ok()) return tx.status();
        const int inThis = std::min(RowsPerTransaction, count - written);
        for (int done = 0; done < inThis;) {
            const int rows = std::min(RowsPerStatement, inThis - done);
            values.clear();
            for (int i = 0; i < rows; ++i)
                appendProduct(values, first + written + done + i, rng, w, groups.value());
            const QString sql =
                rows == RowsPerStatement ? fullStatement : insertStatement(banco.dialect(), rows);
            if (auto s = banco.execute(sql, values); !s) return s;
            done += rows;
        }
        if (banco.engine() == store::Engine::Postgres) {
            if (auto s =
                    banco.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('produtos','codigo'), "
                                                "(SELECT MAX(codigo) FROM produtos))"));
                !s)
                return fail(s.error());
        }
        if (auto s = tx.commit(); !s) return s;
        written += inThis;
    }
    return {};
}

} // namespace quelvo::tools
