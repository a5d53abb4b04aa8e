// A scratch working folder for a terminal, its shop store either embedded in it (SQLite) or a scratch
// PostgreSQL database. Declare it before the terminal that works on it: the terminal's connections
// close before the database is dropped.
#pragma once

#include "testsupport.h"
#include "tools/workdir.h"

#include <QTemporaryDir>

#include <memory>

namespace quelvo::test {

class PastaDeTrabalho {
public:
    // Prepares the folder and the store of `engine` ("sqlite" or "pg"); false (with `why`) when the
    // engine is not available.
    bool prepara(const QString& engine, QString* why) {
        store::PathConnection c;
        c.local = engine == u"sqlite";
        if (!c.local) {
            m_pg = std::make_unique<PgScratch>();
            if (!m_pg->ok()) {
                *why = m_pg->error();
                return false;
            }
            conectaAoPg(c, *m_pg);
        }
        if (auto s = tools::prepareWorkDir(m_dir.path(), c); !s) {
            *why = s.error();
            return false;
        }
        return true;
    }

    QString path() const { return m_dir.path(); }
    // Whether PostgreSQL was asked for and is not there (the test is skipped then).
    bool semServidor() const { return m_pg && !m_pg->ok(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PgScratch> m_pg;
};

} // namespace quelvo::test
