// PIX tables: the shared log of concluded charges, and the terminal's own record of the charge in
// flight for each settlement line.
#include "store/catalogue.h"

namespace quelvo::store {

std::vector<TableDef> pixTables() {
    using enum ColumnType;
    return {
        // One row per concluded charge; NSU is the charge's txid and `operacao` is always 3.
        TableDef{.name = "pix",
                 .db = Db::Shared,
                 .columns = {{"codigo", AutoIncrement},
                             {"dh", DateTime},
                             {"NSU", Text, 35},
                             {"valor", Numeric},
                             {"operacao", Integer},
                             {"E2E", Text, 35}},
                 .indexes = {IndexDef{.name = "NSU", .columns = {"NSU"}}}},

        // The charge made for a settlement line, written before its QR code is shown and kept until it is
        // settled (paid, removed or expired at the PSP), so that a retry or the next start consults it
        // instead of charging again. situacao: 0 in flight, 1 approved, 2 settled without payment.
        TableDef{.name = "pix_cobranca",
                 .db = Db::Local,
                 .columns = {{"codigo", AutoIncrement},
                             {"linha", Text, 80},
                             {"txid", Text, 35},
                             {"valor", Numeric},
                             {"qrcode", Memo},
                             {"e2e", Text, 35},
                             {"situacao", Integer},
                             {"criada", DateTime}},
                 .indexes = {IndexDef{.name = "txid", .columns = {"txid"}, .unique = true},
                             IndexDef{.name = "linha", .columns = {"linha"}}}},
    };
}

} // namespace quelvo::store
