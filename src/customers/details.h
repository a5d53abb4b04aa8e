// A customer's contacts (cliente1) and pictures (cliente2): reading, saving and removing them.
#pragma once

#include "app/context.h"
#include "common/result.h"
#include "store/database.h"

#include <QList>
#include <QString>

namespace quelvo {

struct ContatoCliente {
    qint64 id = 0;     // 0 until saved
    qint64 codigo = 0; // the customer
    QString nome, descricao, telefone, email;
};

Result<QList<ContatoCliente>> contatoscliente(store::Database& banco, qint64 codigo);
// Adds (id 0) or changes a contact; a contact needs a name or a telephone.
Status salvacontato(store::Database& banco, ContatoCliente& contato);
Status apagacontato(store::Database& banco, qint64 id);

struct ImagemCliente {
    qint64 id = 0;
    qint64 codigo = 0;
    QString descricao;
    QString arquivo; // a file name in the shared "imagens" folder under the data folder
};

Result<QList<ImagemCliente>> imagenscliente(store::Database& banco, qint64 codigo);
// Takes the "foto.jpg" the camera window leaves in the working folder into the shared pictures folder
// under a name of its own, and records it for the customer.
Result<ImagemCliente> anexafotocliente(TerminalContext& ctx, qint64 codigo);
Status descreveimagemcliente(store::Database& banco, qint64 id, const QString& descricao);
Status apagaimagemcliente(store::Database& banco, qint64 id);
// Copies the picture from the shared folder into the working folder's "temp"; its path there.
Result<QString> buscaimagemcliente(TerminalContext& ctx, const QString& arquivo);

} // namespace quelvo
