// Working-folder preparation for quelvoctl and the tests.
#include "tools/workdir.h"

#include "store/schema.h"

#include <QDir>

namespace quelvo::tools {

// Steps run in a fixed order: folders, the local store's schema, the `path` and `configs` rows in
// one transaction, then the data folder. Each failing step returns its status at once, except the
// permission changes, whose results are not checked.
Status prepareWorkDir(const QString& dir, const store::PathConnection& c) {
    // QDir::mkpath also succeeds when the folder already exists, so preparing an existing working
    // folder again is not an error.
    if (!QDir().mkpath(dir) || !QDir(dir).mkpath(QStringLiteral("temp")))
        return fail(QStringLiteral("Não foi possível criar a pasta %1.").arg(dir));
    // The working folder holds the journals, the log and the store password: its user's alone.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // "temp" gets the same owner-only rights as DIR, since the files written into it live under
    // the working folder too.
    QFile::setPermissions(QDir(dir).filePath(QStringLiteral("temp")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The store file sits inside DIR, so the folder must exist before it is opened.
    auto local = store::Database::openSqlite(store::localStoreFile(dir), QStringLiteral("prepare-local"));
    if (!local)
        return fail(local.error());
    store::Database& db = *local.value();
    // The schema is brought up to date before any row is written, so the `path` and `configs`
    // tables exist even in a new store.
    if (auto s = store::upgradeSchema(db, store::Db::Local); !s)
        return s;
    store::Transaction tx(db);
    if (!tx.status().ok())
        return tx.status();
    // Emptying the table first leaves exactly one `path` row, so preparing again replaces the
    // earlier connection instead of adding a second.
    if (auto s = db.execute(QStringLiteral("DELETE FROM path")); !s)
        return s;
    const auto& d = db.dialect();
    const QString sql =
        QStringLiteral("INSERT INTO path (dados,%1,ipserver,hostserver,banco,portabanco,%2,pw,ZV_formaoperacao) "
                       "VALUES (?,?,?,?,?,?,?,?,?)")
            .arg(d.id("local"), d.id("user"));
    // ZV_formaoperacao starts at 0; the window tests set it to 1 afterwards for the quick entry
    // mode.
    if (auto s = db.execute(sql, {c.dados, c.local, c.ipserver, c.hostserver, c.banco, c.portabanco, c.user,
                                  c.pw, 0});
        !s)
        return s;
    if (auto s = db.execute(QStringLiteral("INSERT INTO configs (programa,senha) VALUES (?,?)"),
                            {QStringLiteral("VENDA"), true});
        !s)
        return s;
    if (auto s = tx.commit(); !s)
        return s;
    // Only a local connection gets its data folder here, and only after the rows are committed.
    if (c.local) {
        const QString data = store::dataFolderFor(c, dir);
        if (!QDir().mkpath(data))
            return fail(QStringLiteral("Não foi possível criar a pasta de dados %1.").arg(data));
    }
    return {};
}

} // namespace quelvo::tools
