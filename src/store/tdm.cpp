// Opening the terminal's stores in the order the terminal needs them.
#include "store/tdm.h"

#include "store/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>

namespace quelvo::store {

// ipserver wins over hostserver when it is not blank. A port that is blank, not a number, or not
// positive gives 5432. Every field but the password is trimmed.
ServerSettings PathConnection::server() const {
    ServerSettings s;
    s.host = !ipserver.trimmed().isEmpty() ? ipserver.trimmed() : hostserver.trimmed();
    bool ok = false;
    const int port = portabanco.trimmed().toInt(&ok);
    s.port = ok && port > 0 ? port : 5432;
    s.database = banco.trimmed();
    s.user = user.trimmed();
    s.password = pw;
    return s;
}

// Reads the connection fields of the path row. `local` goes through variantIsTrue, so 1, "t" or
// true all select the SQLite store.
PathConnection PathConnection::fromRow(const Row& path) {
    PathConnection c;
    c.dados = path.text(QStringLiteral("dados")).trimmed();
    c.local = path.boolean(QStringLiteral("local"));
    c.ipserver = path.text(QStringLiteral("ipserver"));
    c.hostserver = path.text(QStringLiteral("hostserver"));
    c.banco = path.text(QStringLiteral("banco"));
    c.portabanco = path.text(QStringLiteral("portabanco"));
    c.user = path.text(QStringLiteral("user"));
    c.pw = path.text(QStringLiteral("pw"));
    return c;
}

QString localStoreFile(const QString& workDir) { return QDir(workDir).filePath(QStringLiteral("dblocal.db")); }
QString sharedStoreFile(const QString& dataDir) { return QDir(dataDir).filePath(QStringLiteral("banco.db")); }

// QDir::absoluteFilePath keeps an absolute `dados` as it is and resolves a relative one against
// the working folder.
QString dataFolderFor(const PathConnection& c, const QString& workDir) {
    if (!c.dados.isEmpty())
        return QDir(workDir).absoluteFilePath(c.dados);
    return QDir(workDir).absoluteFilePath(QStringLiteral("dados"));
}

// The order is: working folder checks, the temp folder and permissions, then the local store is
// opened and upgraded, then its path row is read. The shared store is opened next, from that row,
// and upgraded, and last the receipts folder is created. On any failure the partly built Tdm is
// dropped and its unique_ptrs close whatever was opened.
Result<std::unique_ptr<Tdm>> Tdm::open(const QString& workDir, const QString& connectionTag) {
    std::unique_ptr<Tdm> tdm(new Tdm);
    tdm->m_workDir = QDir(workDir).absolutePath();
    QDir wd(tdm->m_workDir);
    if (!wd.exists())
        return fail(QStringLiteral("A pasta de trabalho %1 não existe.").arg(tdm->m_workDir));
    if (!wd.mkpath(QStringLiteral("temp")))
        return fail(QStringLiteral("Não foi possível criar a pasta temp em %1.").arg(tdm->m_workDir));
    // The working folder holds the journals, the operation log and the local store with the server
    // password: its user's alone, whatever mode an older set-up left it in.
    for (const QString& pasta : {tdm->m_workDir, wd.filePath(QStringLiteral("temp")), wd.filePath(QStringLiteral("qfx_log"))})
        if (QFileInfo(pasta).isDir())
            QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // `connectionTag` is appended to the connection names, so two Tdm in one process do not share
    // a Qt connection name.
    auto local = Database::openSqlite(localStoreFile(tdm->m_workDir), QStringLiteral("dblocal") + connectionTag);
    if (!local)
        return fail(local.error());
    tdm->m_dblocal = std::move(local.value());
    if (auto s = upgradeSchema(*tdm->m_dblocal, Db::Local); !s)
        return fail(s.error());

    // Only the first row of path is used; an empty table stops the opening with a message.
    auto path = tdm->m_dblocal->firstRow(QStringLiteral("SELECT * FROM path"));
    if (!path)
        return fail(path.error());
    if (path.value().isEmpty())
        return fail(QStringLiteral("Este terminal não está configurado: a tabela path está vazia em %1.\n"
                                   "Prepare a pasta de trabalho com quelvoctl.")
                        .arg(tdm->m_dblocal->description()));
    tdm->m_connection = PathConnection::fromRow(path.value());

    const QString bancoName = QStringLiteral("banco") + connectionTag;
    // When `local` is set, the shared store is the SQLite file banco.db in the data folder;
    // otherwise it is the PostgreSQL server from the path row.
    if (tdm->m_connection.local) {
        const QString dir = dataFolderFor(tdm->m_connection, tdm->m_workDir);
        auto shared = Database::openSqlite(sharedStoreFile(dir), bancoName);
        if (!shared)
            return fail(shared.error());
        tdm->m_banco = std::move(shared.value());
    } else {
        auto shared = Database::openPostgres(tdm->m_connection.server(), bancoName);
        if (!shared)
            return fail(shared.error());
        tdm->m_banco = std::move(shared.value());
    }
    if (auto s = upgradeSchema(*tdm->m_banco, Db::Shared); !s)
        return fail(s.error());

    // Runs only after both stores are open. mkpath also succeeds when the folder already exists.
    const QString data = tdm->pastadados();
    if (!QDir().mkpath(QDir(data).filePath(QStringLiteral("comprovantes_tef"))))
        return fail(QStringLiteral("Não foi possível criar a pasta comprovantes_tef em %1.").arg(data));
    return tdm;
}

QString Tdm::pastadados() const { return dataFolderFor(m_connection, m_workDir); }

} // namespace quelvo::store
