// The birthday alert: whether a chosen customer's birthday is today or near, by the terminal's rule.
#pragma once

#include "common/result.h"
#include "store/database.h"

#include <QDate>
#include <QString>

#include <optional>

namespace quelvo {

enum class Aniversario { Hoje, Proximo, Sempre };

// The rule of the terminal setting alerta_aniver: 0 none, 1 birthday today, 2 within 6 days, 3 within
// 14, 4 within 30, 5 always. The birthday of 29 February falls on 28 February in other years. Every day
// from today to the end of the window counts, whatever months and years it crosses.
std::optional<Aniversario> classificaAniversario(int regra, QDate hoje, QDate nascimento);

// "O Aniversário do cliente é hoje!", "Aniversário do Cliente está próximo", "Alerta de Aniversário Sempre!".
QString textoAniversario(Aniversario tipo);

struct AvisoAniversario {
    qint64 codigo = 0;
    QString nome;
    QDate nascimento; // invalid when not registered
    Aniversario tipo = Aniversario::Hoje;
};

// The alert due for the customer today, or nothing (unknown customer, no birth date, not due).
Result<std::optional<AvisoAniversario>> aniversariocliente(store::Database& banco, int regra, QDate hoje,
                                                           qint64 codigo);

} // namespace quelvo
