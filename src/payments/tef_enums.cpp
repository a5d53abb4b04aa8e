// The TEF's codes for card kinds, financing and fields.
#include "payments/cliente_tef.h"

namespace quelvo::payments {

Modalidade modalidade(int codigo) {
    // Codes outside 1..4 become NaoDefinida; codes inside are cast directly, so the enum's values
    // must equal the TEF's numbers.
    return codigo >= 1 && codigo <= 4 ? Modalidade(codigo) : Modalidade::NaoDefinida;
}

TipoCartao tipocartao(int codigo) {
    return codigo >= 1 && codigo <= 6 ? TipoCartao(codigo) : TipoCartao::NaoDefinido;
}

Financiamento financiamento(int codigo) {
    return codigo >= 1 && codigo <= 5 ? Financiamento(codigo) : Financiamento::NaoDefinido;
}

TipoCampo tipocampo(const CampoTef& c) {
    // The currency masks are checked before `tipoEntrada`, so a money mask wins whatever input
    // type the field declares.
    if (c.mascara.contains(QStringLiteral("R$")) || c.mascara.contains(QStringLiteral("@.@@@,@@")) ||
        c.mascara.contains(QStringLiteral("@@@@@@,@@")))
        return TipoCampo::Moeda;
    switch (c.tipoEntrada) {
    case 0: return TipoCampo::SomenteLeitura;
    // Within input type 2, a mask containing "@,@@" means decimal places.
    case 2: return c.mascara.contains(QStringLiteral("@,@@")) ? TipoCampo::Decimal : TipoCampo::Numerico;
    case 3: return TipoCampo::Maiusculas;
    case 4: return TipoCampo::Alfanumerico;
    default: return TipoCampo::Texto;
    }
}

} // namespace quelvo::payments
