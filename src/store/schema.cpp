// Schema versions: creates what each version added, in a transaction per version.
#include "store/schema.h"

namespace quelvo::store {

namespace {

// A one-row table holding the last version applied to this store.
const QString VersionTable = QStringLiteral("schema_version");

// Applies a single version inside its own transaction. When the stored version already reaches it,
// only the empty transaction is committed.
Status applyVersion(Database& db, Db which, const std::vector<TableDef>& tables, int version) {
    const Dialect& d = db.dialect();
    Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    if (db.engine() == Engine::Postgres) {
        // Two terminals starting together must not both upgrade: the second waits, then finds it done.
        if (auto s = db.execute(QStringLiteral("SELECT pg_advisory_xact_lock(7281001)")); !s)
            return s;
    }
    // The version is read again inside the transaction and, on PostgreSQL, after the lock. A
    // terminal that waited then sees the other's upgrade and does nothing.
    auto current = storedSchemaVersion(db);
    if (!current)
        return fail(current.error());
    if (current.value() >= version)
        return tx.commit();

    QStringList statements;
    // Version 1 also prepares the store and creates the version table with 0, ahead of the
    // catalogue's tables.
    if (version == 1) {
        statements << d.prepareStore();
        statements << QStringLiteral("CREATE TABLE %1 (version integer NOT NULL)").arg(VersionTable);
        statements << QStringLiteral("INSERT INTO %1 (version) VALUES (0)").arg(VersionTable);
    }
    for (const TableDef& t : tables) {
        if (t.db != which)
            continue;
        // A table new in this version is created by the dialect for this version. Tables from
        // later versions are skipped. Older tables get only the columns and indexes added in this
        // version; for example, a table since 2 with a column since 3 is created at version 2 and
        // gets the column at version 3.
        if (t.since == version) {
            statements << d.createTable(t, version);
            continue;
        }
        if (t.since > version)
            continue;
        for (const ColumnDef& c : t.columns)
            if (c.since == version)
                statements << d.addColumn(t, c);
        for (const IndexDef& i : t.indexes)
            if (i.since == version)
                statements << d.createIndex(t, i);
    }
    for (const QString& sql : statements)
        if (auto s = db.execute(sql); !s)
            return s;
    // The new number is written in the same transaction as the statements, so a failure leaves
    // neither applied.
    if (auto s = db.execute(QStringLiteral("UPDATE %1 SET version=?").arg(VersionTable), {version}); !s)
        return s;
    return tx.commit();
}

} // namespace

// A store with no version table reads 0, and so does a version value that is not valid.
Result<int> storedSchemaVersion(Database& db) {
    if (!db.tableExists(VersionTable))
        return 0;
    auto v = db.scalar(QStringLiteral("SELECT version FROM %1").arg(VersionTable));
    if (!v)
        return fail(v.error());
    return v.value().isValid() ? v.value().toInt() : 0;
}

Status upgradeSchema(Database& db, Db which) {
    return upgradeSchema(db, which, catalogue(), currentSchemaVersion());
}

Status upgradeSchema(Database& db, Db which, const std::vector<TableDef>& tables, int target) {
    auto stored = storedSchemaVersion(db);
    if (!stored)
        return fail(stored.error());
    if (stored.value() > target)
        return fail(QStringLiteral("O banco de dados %1 é da versão %2, mais nova que a deste programa (%3). "
                                   "Atualize o programa.")
                        .arg(db.description())
                        .arg(stored.value())
                        .arg(target));
    // Versions are applied one by one from stored+1 to target; for example, stored 2 and target 5
    // applies 3, 4, then 5. It stops at the first failure, with the earlier versions already
    // committed.
    for (int v = stored.value() + 1; v <= target; ++v)
        if (auto s = applyVersion(db, which, tables, v); !s)
            return fail(QStringLiteral("Falha ao atualizar o banco de dados %1 para a versão %2: %3")
                            .arg(db.description())
                            .arg(v)
                            .arg(s.error()));
    return {};
}

} // namespace quelvo::store
