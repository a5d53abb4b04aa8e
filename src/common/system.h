// Terminal-level helpers: the machine's identity, the single-instance lock, small file helpers and the
// operation log.
#pragma once

#include "common/clock.h"
#include "common/result.h"

#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>

namespace quelvo {

// The machine's host name, whole: it identifies the terminal in shifts, sales and the log. Two
// terminals must never share a name.
QString nomecomputador();
// The first IPv4 address of this machine that is not loopback ("127.0.0.1" when it has none).
QString ipdamaquina();
// The program's version as "a.b.c.d".
QString versaodoprograma();

// One running terminal per working folder. The lock names the holder's process, so a copy that
// crashed does not block the next start.
class SingleInstance {
public:
    explicit SingleInstance(const QString& workDir);
    // True when this process now holds the lock; false when another live terminal holds it.
    bool acquire();
    bool held() const { return m_held; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

// The text between the first <tag> and the following </tag>; empty when either is missing.
QString lertag(const QString& tag, const QString& xml);
// The whole file as text; nothing when it cannot be read (never confuse a failed read with an
// empty file).
std::optional<QString> learquivo(const QString& arquivo);
// The file's lines joined by line breaks; empty when the file is missing.
QString learquivotexto(const QString& arquivo);
Status gravaarquivo(const QString& texto, const QString& arquivo);

// Whether `nome` is a plain file name (no folder, no "..", no separator).
bool nomeDeArquivoSimples(const QString& nome);
// Copies file `arquivo` of the shared folder `pasta` (a folder under the data folder) into the working
// folder's "temp", over any older copy. Names that would leave their folder are refused.
bool buscaarquivo(const QString& pastadados, const QString& pasta, const QString& arquivo, const QString& workDir);
// Appends a line to the file `nome` in the working folder's "temp".
Status gravalinha(const QString& linha, const QString& nome, const QString& workDir);

// Appends one line to the day's operation log in "qfx_log" under the working folder:
// "Z.V. dd-mm-yyyy hh:mm:ss:<computer>:<message>:<operator code> <operator name>". A log that cannot
// be written never stops the terminal: the result only says whether it was.
bool registralog(const QString& workDir, const Clock& clock, const QString& computador, const QString& mensagem,
                 qint64 quemfez, const QString& nomequemfez);

} // namespace quelvo
