// Joins the parts of the table catalogue and answers look-ups on it.
#include "store/catalogue.h"

#include <cstring>

namespace quelvo::store {

// Every part and column defaults to since = 1, which equals this version.
int currentSchemaVersion() { return 1; }

const ColumnDef* TableDef::column(const char* columnName) const {
    // Names match ignoring case through strcasecmp, and the first match is returned.
    for (const auto& c : columns)
        if (strcasecmp(c.name, columnName) == 0)
            return &c;
    return nullptr;
}

const std::vector<TableDef>& catalogue() {
    // Built once; immutable afterwards.
    static const std::vector<TableDef> all = [] {
        std::vector<TableDef> tables;
        // The order of the parts sets the catalogue's order, so with a duplicate table name
        // findTable returns the one from the earlier part.
        for (auto part : {productTables, settingsTables, operatorTables, saleTables, paymentTables,
                          customerTables, recordTables, recordedSaleTables, cashTables, printingTables,
                          fiscalTables, nfceTables, pixTables}) {
            auto more = part();
            tables.insert(tables.end(), more.begin(), more.end());
        }
        return tables;
    }();
    return all;
}

const TableDef* findTable(const char* name) {
    for (const auto& t : catalogue())
        if (strcasecmp(t.name, name) == 0)
            return &t;
    return nullptr;
}

} // namespace quelvo::store
