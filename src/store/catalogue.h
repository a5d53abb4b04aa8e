// The table catalogue: every table of both stores as data, with the schema version that added each part.
#pragma once

#include <vector>

namespace quelvo::store {

// Which database a table lives in.
enum class Db { Shared, Local };

enum class ColumnType {
    AutoIncrement,  // integer key drawn by the engine; the table's primary key
    Integer,
    BigInt,
    Numeric,   // money, quantities, rates: NUMERIC, read into Decimal
    Text,      // size = maximum length in characters
    Memo,      // unbounded text
    Boolean,
    Date,      // 'yyyy-mm-dd'
    Time,      // 'hh:mm:ss'
    DateTime,  // 'yyyy-mm-dd hh:mm:ss'
    Blob,
};

struct ColumnDef {
    const char* name;
    ColumnType type;
    int size = 0;   // Text only
    int since = 1;  // schema version that added the column
};

struct IndexDef {
    const char* name;                  // the index name the screens use ("barra", "descricao", ...)
    std::vector<const char*> columns;
    bool unique = false;
    int since = 1;
    // A partial index: only rows meeting this condition (portable SQL, e.g. "fechou IS NOT TRUE").
    const char* where = nullptr;
};

struct TableDef {
    const char* name;
    Db db = Db::Shared;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes = {};
    // Columns searched by word (accents and case ignored); see Dialect::textSearch.
    std::vector<const char*> fullText = {};
    // Primary key columns when the table has no AutoIncrement column; empty for none.
    std::vector<const char*> primaryKey = {};
    int since = 1;  // schema version that added the table

    const ColumnDef* column(const char* columnName) const;
    bool hasColumn(const char* columnName) const { return column(columnName) != nullptr; }
};

// The schema version this build of the program writes.
int currentSchemaVersion();

// Every table, shared and local.
const std::vector<TableDef>& catalogue();
const TableDef* findTable(const char* name);

// The parts of the catalogue, one per subject; catalogue() joins them.
std::vector<TableDef> productTables();
std::vector<TableDef> settingsTables();
std::vector<TableDef> operatorTables();
std::vector<TableDef> saleTables();
std::vector<TableDef> paymentTables();
std::vector<TableDef> customerTables();
std::vector<TableDef> recordTables();
std::vector<TableDef> recordedSaleTables();
std::vector<TableDef> cashTables();
std::vector<TableDef> fiscalTables();
std::vector<TableDef> nfceTables();
std::vector<TableDef> printingTables();
std::vector<TableDef> pixTables();

} // namespace quelvo::store
