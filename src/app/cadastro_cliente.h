// A customer's record as it travels between the sale, the fiscal document and the lookups.
#pragma once

#include <QDate>
#include <QString>

namespace quelvo {

// A customer's data as it travels to sales, documents and lookups. The empty record has codigo 0.
struct TCadastro_cliente {
    bool consultou = false; // an outside lookup was made and answered
    bool encontrou = false; // that lookup found the party
    qint64 codigo = 0;
    QString cnpj, ie, im, cnae, nome, fantasia, endereco, numero, complemento, bairro, cep;
    qint64 id_cidade = 0;
    QString cidade, uf, fone, email, email_nfe, email_financeiro, placa, uf_placa, rntc;
    QDate dt_nascim_abertura, dt_baixa;
    QString regime_apuracao, obs_geral;
    int consult_SEFAZ_cStat = 0;
    QString consult_SEFAZ_Motivo;
};

} // namespace quelvo
