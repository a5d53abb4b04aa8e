// Customer look-ups, loading and saving, and the customer's notes file.
#include "customers/register.h"

#include "common/system.h"
#include "common/safe_text.h"
#include "common/text.h"
#include "customers/documents.h"
#include "network/data_files.h"
#include "store/catalogue.h"
#include "store/counters.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace quelvo {

namespace {

// The code of the first customer whose column equals the value.
Result<std::optional<qint64>> codigoPor(store::Database& banco, const char* coluna, const QVariant& valor) {
    // The column name is quoted by the store's dialect and the value is bound as a parameter;
    // ORDER BY codigo LIMIT 1 makes the lowest code win when several customers share the value.
    auto v = banco.scalar(QStringLiteral("SELECT codigo FROM cliente WHERE %1=? ORDER BY codigo LIMIT 1")
                              .arg(banco.dialect().id(coluna)),
                          {valor});
    // A failed query comes back as an error, kept apart from a plain miss.
    if (!v) return fail(v.error());
    // No row (invalid variant) and a NULL code both count as "not found": an empty optional inside
    // a success.
    if (!v.value().isValid() || v.value().isNull()) return std::optional<qint64>{};
    return std::optional<qint64>{v.value().toLongLong()};
}

// A text cut to its column's size, so a long entry never makes PostgreSQL refuse the whole record.
QString cabe(const char* coluna, const QString& texto) {
    // When the table or column is not in the catalogue, the column is not Text, or its size is 0
    // or less, the text goes through uncut; with size 60, a 75-character name keeps its first 60
    // characters.
    const store::TableDef* t = store::findTable("cliente");
    const store::ColumnDef* c = t ? t->column(coluna) : nullptr;
    return c && c->type == store::ColumnType::Text && c->size > 0 ? texto.left(c->size) : texto;
}

// An absent value becomes a NULL typed as qlonglong, so the bound parameter is a typed NULL rather
// than an invalid variant; carregafichacliente reads such a NULL back as an absent optional.
QVariant inteiroOuNulo(const std::optional<qint64>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType::fromType<qlonglong>());
}

// The columns a save writes, in the order of the statement.
const char* const ColunasSalvas[] = {
    "id",
    "nome",
    "fantasia",
    "endereco",
    "numero",
    "complemento",
    "bairro",
    "referencia",
    "cep",
    "cidade",
    "uf",
    "cnpj",
    "ie",
    "fone",
    "email",
    "email_nfe",
    "email_financeiro",
    "contato",
    "pagina",
    "datacadastro",
    "dtnascim",
    "pai",
    "mae",
    "conjuge",
    "naturalidade",
    "limite",
    "servico_codigo",
    "servico_cobrar_taxa",
    "limitar",
    "cliente",
    "fornecedor",
    "alerta",
    "codigo_representante",
    "data_alteracao",
    "bloqueio",
    "hora_alteracao",
};

} // namespace

// With branch 3 and code 1234 the body is "54" + "03" + "00001234" = "540300001234", and
// digitoean's check digit is appended; when digitoean yields nothing, "0" is appended instead.
QString identificadorCliente(qint64 filial, qint64 codigo) {
    const QString corpo = QStringLiteral("54") + zeros(filial, 2) + zeros(codigo, 8);
    return corpo + QString::number(digitoean(corpo).value_or(0));
}

// Each stage returns at once on a query error or a hit; a miss falls through to the state
// registration and telephone search, so a number that matches no code can still match a telephone.
Result<std::optional<qint64>> localizacliente(store::Database& banco, const QString& texto) {
    const QString t = texto.trimmed();
    // Blank input is "not found" without touching the store.
    if (t.isEmpty()) return std::optional<qint64>{};
    // Thirteen characters that pass the GTIN check are looked up as a card number in the id
    // column.
    if (t.size() == 13 && gtinvalido(t)) {
        auto r = codigoPor(banco, "id", t);
        if (!r || r.value()) return r;
    } else if (t.size() <= 9 && somentedigitos(t)) {
        // At most 9 digits always fit in qint64, so the text is compared as a number with the
        // code.
        auto r = codigoPor(banco, "codigo", t.toLongLong());
        if (!r || r.value()) return r;
    } else {
        // A CPF or CNPJ may be stored bare or punctuated, depending on who typed it in.
        const QString digitos = extraidigitos(t);
        // The list stays empty when the digits are neither 11 nor 14 long and the text is not a
        // valid 14-character CNPJ; then only the state registration and telephone are tried.
        QStringList formas;
        if (digitos.size() == 11) {
            // For a CPF the bare digits are tried first, then the punctuated form; the first form
            // that hits ends the search.
            formas = {digitos, formatCpf(digitos)};
        } else if (digitos.size() == 14) {
            formas = {formatCnpj(digitos), digitos};
        } else if (const QString bruto = bareDocument(t); bruto.size() == 14 && isValidCnpj(bruto)) {
            formas = {formatCnpj(bruto), bruto}; // an alphanumeric CNPJ
        }
        for (const QString& f : formas) {
            auto r = codigoPor(banco, "cnpj", f);
            if (!r || r.value()) return r;
        }
    }
    // Both columns are compared with the text as received, and only after every earlier stage has
    // missed.
    for (const char* coluna : {"ie", "fone"}) {
        auto r = codigoPor(banco, coluna, texto);
        if (!r || r.value()) return r;
    }
    // Nothing matched: a success holding no code.
    return std::optional<qint64>{};
}

// Only the columns other modules need are read, not the whole record.
Result<TCadastro_cliente> dadoscliente(store::Database& banco, qint64 codigo) {
    auto row =
        banco.firstRow(QStringLiteral("SELECT codigo,cnpj,ie,nome,fantasia,endereco,numero,complemento,"
                                      "bairro,cep,cidade,uf,fone,email,email_nfe,email_financeiro "
                                      "FROM cliente WHERE codigo=?"),
                       {codigo});
    // A query failure is the only error; an unknown code is not one.
    if (!row) return fail(row.error());
    TCadastro_cliente c;
    const store::Row& r = row.value();
    // An unknown code returns the record as default-constructed, still a success.
    if (r.isEmpty()) return c;
    c.codigo = r.integer(QStringLiteral("codigo"));
    // Reads a column by name as text.
    auto t = [&r](const char* coluna) { return r.text(QString::fromLatin1(coluna)); };
    c.cnpj = t("cnpj");
    c.ie = t("ie");
    c.nome = t("nome");
    c.fantasia = t("fantasia");
    c.endereco = t("endereco");
    c.numero = t("numero");
    c.complemento = t("complemento");
    c.bairro = t("bairro");
    c.cep = t("cep");
    c.cidade = t("cidade");
    c.uf = t("uf");
    c.fone = t("fone");
    c.email = t("email");
    c.email_nfe = t("email_nfe");
    c.email_financeiro = t("email_financeiro");
    return c;
}

// Code 42 gives "obscli_42.txt".
QString arquivoNotasCliente(qint64 codigo) {
    return QStringLiteral("obscli_%1.txt").arg(codigo);
}

// The read reports two things: failure as an error, and a missing file as an empty optional inside
// a success.
Result<QString> lenotascliente(TerminalContext& ctx, qint64 codigo) {
    auto dados = network::learquivodados(network::ServicoArquivos::doTerminal(ctx), QStringLiteral("documentos"),
                                         arquivoNotasCliente(codigo));
    // A failed read becomes an error carrying the reason, so callers can tell it apart from empty
    // notes.
    if (!dados)
        return fail(QStringLiteral("Não foi possível ler as observações do cliente (%1).").arg(dados.error()));
    // The file's bytes are decoded as UTF-8; a missing file gives empty notes.
    return dados->has_value() ? QString::fromUtf8(**dados) : QString();
}

// The notes are written as UTF-8 under the same name lenotascliente reads.
Status gravanotascliente(TerminalContext& ctx, qint64 codigo, const QString& texto) {
    // The old file is replaced whole or not at all.
    if (auto s = network::gravaarquivodados(network::ServicoArquivos::doTerminal(ctx), QStringLiteral("documentos"),
                                            arquivoNotasCliente(codigo), texto.toUtf8());
        !s)
        return fail(QStringLiteral("Não foi possível gravar as observações do cliente: %1").arg(s.error()));
    // An empty Status is success.
    return {};
}

// Unlike dadoscliente, an unknown code is an error here, and every column is read.
Result<FichaCliente> carregafichacliente(TerminalContext& ctx, qint64 codigo) {
    auto row = ctx.banco().firstRow(QStringLiteral("SELECT * FROM cliente WHERE codigo=?"), {codigo});
    if (!row) return fail(row.error());
    const store::Row& r = row.value();
    if (r.isEmpty()) return fail(QStringLiteral("O cliente %1 não está no cadastro.").arg(codigo));
    auto t = [&r](const char* coluna) { return r.text(QString::fromLatin1(coluna)); };
    auto b = [&r](const char* coluna) { return r.boolean(QString::fromLatin1(coluna)); };
    // A NULL column becomes an absent optional, so "no service" or "no representative" survives a
    // load and save through inteiroOuNulo.
    auto opcional = [&r](const char* coluna) {
        const QString nome = QString::fromLatin1(coluna);
        return r.isNull(nome) ? std::optional<qint64>{} : std::optional<qint64>{r.integer(nome)};
    };
    FichaCliente f;
    f.codigo = r.integer(QStringLiteral("codigo"));
    f.id = t("id");
    f.nome = t("nome");
    f.fantasia = t("fantasia");
    f.endereco = t("endereco");
    f.numero = t("numero");
    f.complemento = t("complemento");
    f.bairro = t("bairro");
    f.referencia = t("referencia");
    f.cep = t("cep");
    f.cidade = t("cidade");
    f.uf = t("uf");
    f.cnpj = t("cnpj");
    f.ie = t("ie");
    f.fone = t("fone");
    f.email = t("email");
    f.email_nfe = t("email_nfe");
    f.email_financeiro = t("email_financeiro");
    f.contato = t("contato");
    f.pagina = t("pagina");
    f.datacadastro = r.date(QStringLiteral("datacadastro"));
    f.dtnascim = r.date(QStringLiteral("dtnascim"));
    f.pai = t("pai");
    f.mae = t("mae");
    f.conjuge = t("conjuge");
    f.naturalidade = t("naturalidade");
    f.limite = r.decimal(QStringLiteral("limite"));
    f.servico_codigo = opcional("servico_codigo");
    f.codigo_representante = opcional("codigo_representante");
    f.servico_cobrar_taxa = b("servico_cobrar_taxa");
    f.limitar = b("limitar");
    f.bloqueio = b("bloqueio");
    f.cliente = b("cliente");
    f.fornecedor = b("fornecedor");
    f.alerta = b("alerta");

    // The notes are read after the record; a failed read does not fail the load.
    auto notas = lenotascliente(ctx, f.codigo);
    if (notas) {
        f.observacoes = notas.value();
    } else {
        // Clearing the optional is what makes salvacli leave the notes file alone; the reason is
        // kept for display.
        f.observacoes.reset();
        f.erroObservacoes = notas.error();
    }

    // Service and representative are for display only: a failed or empty lookup leaves their
    // fields empty, and the load still succeeds.
    if (f.servico_codigo) {
        auto s = buscaservicocliente(ctx.banco(), *f.servico_codigo);
        if (s && s.value()) {
            f.servico_descricao = s.value()->descricao;
            f.servico_valor = s.value()->valor;
        }
    }
    if (f.codigo_representante) {
        auto n = buscarepresentante(ctx.banco(), *f.codigo_representante);
        if (n && n.value()) f.nome_representante = *n.value();
    }
    return f;
}

// The record being edited is excluded by its code, so it never collides with itself.
Result<std::optional<qint64>> clienteComDocumento(store::Database& banco, const QString& cnpj,
                                                  qint64 codigo) {
    const TaxId doc = parseTaxId(cnpj);
    // Candidates are the trimmed input, then the bare and the formatted forms when parseTaxId
    // gives them, each added only once.
    QStringList formas{cnpj.trimmed()};
    if (!doc.bare.isEmpty() && !formas.contains(doc.bare)) formas << doc.bare;
    if (!doc.formatted.isEmpty() && !formas.contains(doc.formatted)) formas << doc.formatted;
    for (const QString& f : formas) {
        // Blank input with no parsed forms gives only an empty candidate, which is skipped, so the
        // result is "none".
        if (f.isEmpty()) continue;
        auto v = banco.scalar(
            QStringLiteral("SELECT codigo FROM cliente WHERE cnpj=? AND codigo<>? ORDER BY codigo LIMIT 1"),
            {f, codigo});
        if (!v) return fail(v.error());
        if (v.value().isValid() && !v.value().isNull()) return std::optional<qint64>{v.value().toLongLong()};
    }
    return std::optional<qint64>{};
}

Result<qint64> salvacli(TerminalContext& ctx, FichaCliente& ficha, bool novo) {
    store::Database& banco = ctx.banco();
    // As typed or pasted, less what no store keeps alike (NUL, lone surrogate halves).
    for (QString* c : {&ficha.id, &ficha.nome, &ficha.fantasia, &ficha.endereco, &ficha.numero, &ficha.complemento,
                       &ficha.bairro, &ficha.referencia, &ficha.cep, &ficha.cidade, &ficha.uf, &ficha.cnpj, &ficha.ie,
                       &ficha.fone, &ficha.email, &ficha.email_nfe, &ficha.email_financeiro, &ficha.contato,
                       &ficha.pagina, &ficha.pai, &ficha.mae, &ficha.conjuge, &ficha.naturalidade})
        *c = textoseguro(*c);
    // Only notes that were read (or typed for a new record) are cleaned; absent notes stay absent.
    if (ficha.observacoes) *ficha.observacoes = textoseguro(*ficha.observacoes);
    // One clock reading serves the registration default and the change date and time, so they
    // agree.
    const QDateTime agora = ctx.clock().now();
    // Both refusals come before anything is drawn or written.
    if (!novo && ficha.codigo == CodigoConsumidor)
        return fail(QStringLiteral("O consumifor não pode ser alterado !"));
    if (!novo && ficha.codigo < 1) return fail(QStringLiteral("Cliente sem código para alterar."));

    // The branch number from the system settings goes into the card number.
    const qint64 filial = ctx.sistema().integer(QStringLiteral("filial"));
    qint64 codigo = ficha.codigo;
    QString id = ficha.id.trimmed();
    if (novo) {
        // Drawn in its own statement before the record's transaction, as every counter is.
        auto n = store::proximonumero(banco, store::Counter::Cliente);
        if (!n) return fail(n.error());
        codigo = n.value();
        // A new record always gets a card number built from its fresh code, whatever id the form
        // held.
        id = identificadorCliente(filial, codigo);
    } else if (id.isEmpty()) {
        // An edited record with a blank card number gets one built from its existing code.
        id = identificadorCliente(filial, codigo);
    }

    // An invalid registration date falls back to today.
    const QDate cadastro = ficha.datacadastro.isValid() ? ficha.datacadastro : agora.date();
    // An invalid birth date is stored as a NULL typed as a date.
    const QVariant nascimento =
        ficha.dtnascim.isValid() ? QVariant(ficha.dtnascim) : QVariant(QMetaType::fromType<QDate>());
    // The values must stay one to one with ColunasSalvas, in the same order: 36 of each; a new
    // column needs an entry in both at the same position.
    const QVariantList valores = {
        cabe("id", id),
        cabe("nome", ficha.nome),
        cabe("fantasia", ficha.fantasia),
        cabe("endereco", ficha.endereco),
        cabe("numero", ficha.numero),
        cabe("complemento", ficha.complemento),
        cabe("bairro", ficha.bairro),
        cabe("referencia", ficha.referencia),
        cabe("cep", ficha.cep),
        cabe("cidade", ficha.cidade),
        cabe("uf", ficha.uf),
        cabe("cnpj", ficha.cnpj),
        cabe("ie", ficha.ie),
        cabe("fone", ficha.fone),
        cabe("email", ficha.email),
        cabe("email_nfe", ficha.email_nfe),
        cabe("email_financeiro", ficha.email_financeiro),
        cabe("contato", ficha.contato),
        cabe("pagina", ficha.pagina),
        cadastro,
        nascimento,
        cabe("pai", ficha.pai),
        cabe("mae", ficha.mae),
        cabe("conjuge", ficha.conjuge),
        cabe("naturalidade", ficha.naturalidade),
        QVariant::fromValue(ficha.limite),
        inteiroOuNulo(ficha.servico_codigo),
        ficha.servico_cobrar_taxa,
        ficha.limitar,
        ficha.cliente,
        ficha.fornecedor,
        ficha.alerta,
        inteiroOuNulo(ficha.codigo_representante),
        agora.date(),
        ficha.bloqueio,
        agora.time(),
    };

    // Each column name is quoted through the dialect.
    QStringList colunas;
    for (const char* c : ColunasSalvas)
        colunas << banco.dialect().id(c);
    QString sql;
    QVariantList parametros;
    if (novo) {
        // "?" plus 36 copies of ",?" gives 37 placeholders, one for codigo and one for each of the
        // 36 values.
        sql = QStringLiteral("INSERT INTO cliente (codigo,%1) VALUES (?%2)")
                  .arg(colunas.join(u','), QStringLiteral(",?").repeated(colunas.size()));
        parametros << codigo << valores;
    } else {
        // Joining with "=?," and closing with the template's "=?" turns columns a,b into
        // "a=?,b=?"; the code is bound last for the WHERE.
        sql =
            QStringLiteral("UPDATE cliente SET %1=? WHERE codigo=?").arg(colunas.join(QStringLiteral("=?,")));
        parametros << valores << codigo;
    }

    // Every early return below leaves without reaching the commit.
    store::Transaction tx(banco);
    if (!tx.status()) return fail(tx.status().error());
    {
        auto q = banco.exec(sql, parametros);
        if (!q) return fail(q.error());
        // The affected-row count is read before finish() releases the query.
        const int linhas = q.value().numRowsAffected();
        q.value().finish();
        // Removed by the back office while the form was open: saying "saved" would be a lie.
        if (!novo && linhas == 0)
            return fail(QStringLiteral("O cliente %1 não está mais no cadastro.").arg(codigo));
    }
    // The notes are written before the commit, so a failed write returns before anything is
    // committed.
    if (ficha.observacoes) {
        if (auto s = gravanotascliente(ctx, codigo, *ficha.observacoes); !s)
            return fail(s.error());
    }
    // The form gets its code and card number only after the commit succeeds.
    if (auto s = tx.commit(); !s) return fail(s.error());
    ficha.codigo = codigo;
    ficha.id = id;
    return codigo;
}

Result<std::optional<ServicoCliente>> buscaservicocliente(store::Database& banco, qint64 codigo) {
    // The service catalogue arrives with the service orders; until then no service can be found.
    const store::TableDef* t = store::findTable("servicos");
    // Without the table or either column the answer is "not found", not an error, so
    // carregafichacliente just shows no description.
    if (!t || !t->hasColumn("descricao") || !t->hasColumn("valor")) return std::optional<ServicoCliente>{};
    auto row = banco.firstRow(QStringLiteral("SELECT codigo,descricao,valor FROM servicos WHERE codigo=?"),
                              {codigo});
    if (!row) return fail(row.error());
    // An unknown service code is likewise an empty optional.
    if (row.value().isEmpty()) return std::optional<ServicoCliente>{};
    const store::Row& r = row.value();
    return std::optional<ServicoCliente>{ServicoCliente{r.integer(QStringLiteral("codigo")),
                                                        r.text(QStringLiteral("descricao")),
                                                        r.decimal(QStringLiteral("valor"))}};
}

// The representative is looked up by code in funcion; a missing row gives an empty optional, a
// failed query an error.
Result<std::optional<QString>> buscarepresentante(store::Database& banco, qint64 codigo) {
    auto row = banco.firstRow(QStringLiteral("SELECT nome FROM funcion WHERE codigo=?"), {codigo});
    if (!row) return fail(row.error());
    if (row.value().isEmpty()) return std::optional<QString>{};
    return std::optional<QString>{row.value().text(QStringLiteral("nome"))};
}

} // namespace quelvo
