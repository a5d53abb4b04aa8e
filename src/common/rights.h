// The numbered access rights of the terminal, how each is checked and what a refusal says.
#pragma once

#include <QString>

#include <optional>

namespace quelvo {

enum class Verificacao {
    Autoriza,   // the attendant's own right first, else someone's password
    Pedesenha,  // always the password window
};

struct Direito {
    int codigo;
    Verificacao verificacao;
    const char* operacao;  // what the right guards, as the register of rights names it
    const char* recusa;    // the refusal message; nullptr when the operation says its own (or nothing)
};

// Every right the terminal checks.
inline constexpr Direito Direitos[] = {
    {100, Verificacao::Autoriza, "EXCLUIR CLIENTE", nullptr},
    {170, Verificacao::Autoriza, "CONTA CORRENTE DO CLIENTE", "Usuário não autorizado a efetuar a operação !"},
    {175, Verificacao::Autoriza, "LANÇAR E BAIXAR CHEQUES NA CONTA DO CLIENTE", nullptr},
    {200, Verificacao::Autoriza, "INCLUIR E ALTERAR CLIENTE NO PDV", "Usuário não autorizado a realizar a a operação !(200)"},
    {211, Verificacao::Pedesenha, "ENTRAR NO PDV", "Usuário não autorizado a realizar a operação !"},
    {212, Verificacao::Autoriza, "DEVOLUÇÃO DE PRODUTO DE CLIENTE", "Usuário não autorizado a efetuar a operação !"},
    {213, Verificacao::Autoriza, "LANÇAR PERDAS", nullptr},
    {215, Verificacao::Autoriza, "ABRIR GAVETA MANUALMENTE", nullptr},
    {217, Verificacao::Pedesenha, "SUPRIMENTO DE CAIXA", "Usuário não aurtorizado a realizar a operação! (217)"},
    {218, Verificacao::Pedesenha, "SANGRIAS, SUPRIMENTOS E DESPESAS", "Usuário não autorizado a realizar a operação !"},
    {219, Verificacao::Autoriza, "CONSULTAR E CANCELAR VENDAS GRAVADAS", "O Usuário não habilitado para essa operação !"},
    {220, Verificacao::Autoriza, "VENDER SEM ESTOQUE", nullptr},
    {223, Verificacao::Autoriza, "ALTERAR DESCRIÇÃO DO ITEM", "Usuário não autorizado a efetuar a operação (223) !"},
    {224, Verificacao::Autoriza, "RESUMO DO CAIXA E TURNOS FECHADOS", nullptr},
    {227, Verificacao::Autoriza, "RECEBER TÍTULOS", "Usuário não autorizado a realizar a operação ! (227)"},
    {235, Verificacao::Autoriza, "PRÉ-VENDAS E ORÇAMENTOS", "Usuário não autorizado a realizar a operação !"},
    {236, Verificacao::Autoriza, "DESCONTO E PREÇO ABAIXO DO MÍNIMO", "Usuário não autorizado para a operacao !"},
    {237, Verificacao::Pedesenha, "CONFIRMAR NO FECHAMENTO DA VENDA", nullptr},
    {238, Verificacao::Autoriza, "FECHAR VENDA", "Usuário não autorizado a efetuar a operação !"},
    {240, Verificacao::Autoriza, "CONTAGEM DE ESTOQUE", nullptr},
    {241, Verificacao::Autoriza, "LIBERAR VENDA ABAIXO DO VALOR MÍNIMO", "A venda não foi realizada !"},
    {245, Verificacao::Autoriza, "EXCLUIR, LIMPAR E REATIVAR PRÉ-VENDAS", nullptr},
    {246, Verificacao::Autoriza, "REINICIAR NFC-E", "(246) Não autorizado !"},
    {252, Verificacao::Autoriza, "PAGAR TÍTULO POR CÓDIGO DE BARRAS", "Usuário não autorizado a realizar a operação !"},
    {5000, Verificacao::Autoriza, "ESTORNAR LANÇAMENTO DA CONTA DO CLIENTE", "Usuário não autorizado para a operação (5000) !!"},
    {5001, Verificacao::Autoriza, "ESTORNAR BAIXA DA CONTA DO CLIENTE", "Usuário não autorizado para a operação (5001) !!"},
    {5002, Verificacao::Autoriza, "DESCONTO NA CONTA DO CLIENTE", "Usuário não autorizado para a operação (5002) !!"},
    {5003, Verificacao::Autoriza, "DEVOLUÇÃO NA CONTA DO CLIENTE", "Usuário não autorizado para a operação (5003) !!"},
};

inline const Direito* direito(int codigo) {
    for (const Direito& d : Direitos)
        if (d.codigo == codigo)
            return &d;
    return nullptr;
}

// The refusal message of a right, when it has one of its own.
inline std::optional<QString> mensagemDeRecusa(int codigo) {
    const Direito* d = direito(codigo);
    if (!d || !d->recusa)
        return std::nullopt;
    return QString::fromUtf8(d->recusa);
}

} // namespace quelvo
