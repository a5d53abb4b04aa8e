// Tdm: the terminal's two databases, the shared store ("banco") and the terminal-local one ("dblocal").
#pragma once

#include "common/result.h"
#include "store/database.h"

#include <QString>

#include <memory>

namespace quelvo::store {

// The connection fields of the local `path` row.
struct PathConnection {
    QString dados;
    bool local = true;
    QString ipserver;
    QString hostserver;
    QString banco;
    QString portabanco;
    QString user;
    QString pw;  // the server password: kept only in the private local store, never logged

    ServerSettings server() const;
    static PathConnection fromRow(const Row& path);
};

// File names inside the working folder and the data folder.
QString localStoreFile(const QString& workDir);
QString sharedStoreFile(const QString& dataDir);

class Tdm {
public:
    // Opens both stores for the working folder `workDir`, creating or upgrading their tables.
    // `connectionTag` keeps the connection names of several Tdm in one process apart.
    static Result<std::unique_ptr<Tdm>> open(const QString& workDir, const QString& connectionTag = {});

    Database& banco() { return *m_banco; }
    Database& dblocal() { return *m_dblocal; }
    const QString& workDir() const { return m_workDir; }
    const PathConnection& connection() const { return m_connection; }

    // The shop's data folder: the base of the shared file folders.
    QString pastadados() const;

private:
    Tdm() = default;
    QString m_workDir;
    PathConnection m_connection;
    std::unique_ptr<Database> m_dblocal;
    std::unique_ptr<Database> m_banco;
};

// Where the data folder is for a set of connection fields and a working folder: `dados`, or the
// folder "dados" under the working folder when empty.
QString dataFolderFor(const PathConnection& c, const QString& workDir);

} // namespace quelvo::store
