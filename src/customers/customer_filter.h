// Conditions on the customer register: the filter screen's fields and the search screen's typed words.
#pragma once

#include "common/result.h"
#include "store/database.h"

#include <QString>

namespace quelvo {

// What the filter screen holds; empty fields add nothing.
struct CamposFiltroCliente {
    enum Escolha { Sim, Nao, Todos };
    QString nome, fantasia, contato, profissao, bairro, cidade, uf, email, fone, obs, qualquer;
    Escolha clientes = Todos;
    Escolha fornecedores = Todos;
};

// "codigo>0" and one clause per filled field, case ignored: name, trade name, district, city and state
// begin with the text; contact, e-mail, telephone, observation and "any field" contain it; then the
// customer and supplier choices.
store::Statement filtroDosCampos(const CamposFiltroCliente& campos);

// The word pattern of a typed search: each word made a beginning ("JOSE SILVA" gives "JOSE* SILVA*"),
// any "*" typed dropped.
QString padraoDePesquisa(const QString& texto);
// The customers with the pattern in their name, trade name, city, district, contact, directions,
// telephone or street.
Result<store::Statement> filtroDePesquisa(store::Database& banco, const QString& texto);

// Both conditions together; an empty condition adds nothing.
store::Statement ambos(const store::Statement& a, const store::Statement& b);

} // namespace quelvo
