// Voucher look-ups for the voucher payment dialog.
#include "closing/voucher.h"

namespace quelvo::closing {

namespace {
constexpr int TipoVale = 3;   // cp.tipo of the store's own vouchers
constexpr int EventoVale = 5; // formas.evento of a voucher payment
} // namespace

Result<std::optional<VoucherFound>> findVoucher(store::Database& banco, const QString& documento) {
    if (documento.isEmpty()) return std::optional<VoucherFound>();
    auto linhas =
        banco.rows(QStringLiteral("SELECT codigo, nome, data, valor FROM cp "
                                  "WHERE tipo=? AND baixado IS NOT TRUE AND documento=? ORDER BY nro"),
                   {TipoVale, documento});
    if (!linhas) return fail(linhas.error());
    if (linhas->isEmpty()) return std::optional<VoucherFound>();
    const store::Row& r = linhas->first();
    VoucherFound v;
    v.vale.documento = documento;
    v.vale.valor = r.decimal(QStringLiteral("valor")).rounded(2, RoundingMode::HalfEven);
    v.vale.cliente = r.integer(QStringLiteral("codigo"));
    v.vale.nome = r.text(QStringLiteral("nome"));
    v.vale.data = r.date(QStringLiteral("data"));
    if (v.vale.cliente != 0) {
        auto existe =
            banco.scalar(QStringLiteral("SELECT COUNT(*) FROM cliente WHERE codigo=?"), {v.vale.cliente});
        if (!existe) return fail(existe.error());
        v.clienteCadastrado = existe->toLongLong() > 0;
    }
    return std::optional<VoucherFound>(std::move(v));
}

Result<bool> voucherInSale(store::Database& dblocal, const QString& documento) {
    auto n = dblocal.scalar(QStringLiteral("SELECT COUNT(*) FROM venda1 WHERE evento=? AND numero=?"),
                            {EventoVale, documento});
    if (!n) return fail(n.error());
    return n->toLongLong() > 0;
}

} // namespace quelvo::closing
