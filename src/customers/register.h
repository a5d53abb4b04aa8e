// The customer register: finding a typed customer, loading one for other modules, the edit form, saving.
#pragma once

#include "app/cadastro_cliente.h"
#include "app/context.h"
#include "common/decimal.h"
#include "common/result.h"
#include "store/database.h"

#include <QDate>
#include <QString>

#include <optional>

namespace quelvo {

// The anonymous consumer: sales without an identified customer carry it; the terminal never edits it.
constexpr qint64 CodigoConsumidor = 1;


// The customer's card number: "54", the branch in 2 digits, the code in 8, and the EAN-13 check digit.
QString identificadorCliente(qint64 filial, qint64 codigo);

// The customer a typed reference names, tried in this order: a 13-digit GTIN as the card number; up
// to 9 digits as the code; a CPF or CNPJ stored with or without punctuation; the state registration
// or the telephone exactly as typed. Nothing when none matches.
Result<std::optional<qint64>> localizacliente(store::Database& banco, const QString& texto);

// The customer's data for other modules (id_cidade stays 0); the empty record for an unknown code.
Result<TCadastro_cliente> dadoscliente(store::Database& banco, qint64 codigo);

// The notes file of a customer: "obscli_<code>.txt" in the data folder's "documentos".
QString arquivoNotasCliente(qint64 codigo);
// The notes; empty when the customer has no notes file, an error when the file is there but cannot be
// read (so a failed read is never taken for empty notes).
Result<QString> lenotascliente(TerminalContext& ctx, qint64 codigo);
Status gravanotascliente(TerminalContext& ctx, qint64 codigo, const QString& texto);

// The edit form's contents, texts as typed.
struct FichaCliente {
    qint64 codigo = 0; // 0 until a new record is saved
    QString id;        // card number; built on saving when empty
    QString nome, fantasia, endereco, numero, complemento, bairro, referencia, cep, cidade, uf;
    QString cnpj, ie, fone, email, email_nfe, email_financeiro, contato, pagina;
    QDate datacadastro; // invalid: today is taken on saving
    QDate dtnascim;     // invalid: not given
    QString pai, mae, conjuge, naturalidade;
    Decimal limite;
    std::optional<qint64> servico_codigo;
    std::optional<qint64> codigo_representante;
    bool servico_cobrar_taxa = true;
    bool limitar = false;
    bool bloqueio = false;
    bool cliente = true;
    bool fornecedor = true;
    bool alerta = false;
    // The notes as shown. Nothing when the stored notes could not be read: saving then leaves the file
    // alone rather than replacing it with what the form could not show.
    std::optional<QString> observacoes = QString();
    QString erroObservacoes; // why the notes could not be read

    // Shown only, looked up in servicos and funcion.
    QString servico_descricao;
    Decimal servico_valor;
    QString nome_representante;
};

// The form of a stored customer; an error when the code is not in the register.
Result<FichaCliente> carregafichacliente(TerminalContext& ctx, qint64 codigo);

// Another customer (not `codigo`) registered under this CPF/CNPJ, stored with or without punctuation.
Result<std::optional<qint64>> clienteComDocumento(store::Database& banco, const QString& cnpj, qint64 codigo);

// Saves the form: a new record draws its code from the customer counter, an edited one keeps its own
// (code 1 is refused). The record and the notes file are written together: nothing is committed when
// either fails. On success the form holds the code and card number and the code is returned.
Result<qint64> salvacli(TerminalContext& ctx, FichaCliente& ficha, bool novo);

// A predefined service of the service catalogue.
struct ServicoCliente {
    qint64 codigo = 0;
    QString descricao;
    Decimal valor;
};
// Nothing when the code is not in the catalogue (or the store has no service catalogue yet).
Result<std::optional<ServicoCliente>> buscaservicocliente(store::Database& banco, qint64 codigo);
// The operator's name; nothing when there is no such operator.
Result<std::optional<QString>> buscarepresentante(store::Database& banco, qint64 codigo);

} // namespace quelvo
