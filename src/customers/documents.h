// CPF, CNPJ (also alphanumeric), state registrations of the 27 states and CEP: checks and printed forms.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quelvo {

// The characters of a typed document number without its punctuation (".", "-", "/", blanks), upper case.
QString bareDocument(QStringView text);

// A CPF: 11 digits (punctuation allowed) with both check digits right and not all alike.
bool isValidCpf(QStringView text);
// A CNPJ: 12 characters 0-9 or A-Z (the alphanumeric CNPJ issued from 2026 on; each character weighs
// its code minus 48) and 2 check digits; punctuation allowed, lower case read as upper case.
bool isValidCnpj(QStringView text);

// "123.456.789-09" and "12.345.678/0001-95" from the bare characters; anything of another length
// comes back bare.
QString formatCpf(QStringView text);
QString formatCnpj(QStringView text);

// What the CPF/CNPJ field holds.
struct TaxId {
    enum Kind { Empty, Cpf, Cnpj, Invalid };
    Kind kind = Empty;
    QString bare;      // the characters without punctuation
    QString formatted; // the stored form; empty unless valid
};
// Empty text is Empty; 11 characters are checked as a CPF, 14 as a CNPJ; anything else is Invalid.
TaxId parseTaxId(QStringView text);

// The state registration checked by the published rule of state `uf` ("SP", "MG", ...): its formatted
// form when valid ("ISENTO" for an exempt party), nothing when invalid, empty or of an unknown state.
std::optional<QString> checkStateRegistration(QStringView ie, QStringView uf);
inline bool isValidStateRegistration(QStringView ie, QStringView uf) {
    return checkStateRegistration(ie, uf).has_value();
}

// A CEP: 8 digits (with or without "-" and "."), not all zeros. Formatted "12345-678".
bool isValidCep(QStringView text);
QString formatCep(QStringView text);

} // namespace quelvo
