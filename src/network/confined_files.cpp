// Confined reads and writes of data-folder files, by the final path.
#include "network/confined_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo::network {

namespace {

// Whether the folder `pasta`, as it really is on disk (links resolved), lies inside `base`.
bool pastaDentro(const QString& base, const QString& pasta) {
    // canonicalFilePath() is empty for a path that does not exist, so both folders must exist. The
    // trailing '/' keeps a sibling with a longer name out: base "/d" with folder "/d2" fails,
    // while "/d/x" passes.
    const QString baseReal = QFileInfo(base).canonicalFilePath();
    const QString real = QFileInfo(pasta).canonicalFilePath();
    return !baseReal.isEmpty() && !real.isEmpty() && (real == baseReal || real.startsWith(baseReal + u'/'));
}

// Reads errno when it is called, so it must run before any other call can change it.
QString erro(const QString& caminho) {
    return QStringLiteral("%1: %2").arg(QFileInfo(caminho).fileName(), QString::fromLocal8Bit(std::strerror(errno)));
}

// Closes the descriptor on every way out of a function; setting fd to -1 hands the descriptor
// away, so it is never closed twice.
struct Descritor {
    int fd = -1;
    ~Descritor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

Result<std::optional<QByteArray>> leconfinado(const QString& base, const QString& caminho, qint64 limite) {
    const QString pasta = QFileInfo(caminho).path();
    // A missing folder means no file, which is nothing rather than an error.
    if (!QFileInfo(pasta).isDir()) return std::optional<QByteArray>();
    if (!pastaDentro(base, pasta)) return fail(QStringLiteral("Caminho recusado: %1").arg(caminho));
    // O_NONBLOCK: a FIFO put in the folder must not hang the reader; only plain files are read.
    Descritor d;
    // O_NOFOLLOW makes open() fail with ELOOP when the last component is a symbolic link.
    d.fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (d.fd < 0) {
        if (errno == ENOENT) return std::optional<QByteArray>();
        if (errno == ELOOP) return fail(QStringLiteral("Ligação simbólica recusada: %1").arg(caminho));
        return fail(QStringLiteral("Não foi possível ler o arquivo %1").arg(erro(caminho)));
    }
    struct stat st {};
    // fstat() on the open descriptor checks the very file that will be read, not whatever the name
    // points to later.
    if (::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail(QStringLiteral("Não é um arquivo comum: %1").arg(caminho));
    if (st.st_size > limite) return fail(QStringLiteral("Arquivo grande demais: %1").arg(caminho));
    QByteArray dados;
    dados.reserve(qsizetype(st.st_size));
    char bloco[65536];
    for (;;) {
        const ssize_t n = ::read(d.fd, bloco, sizeof bloco);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(QStringLiteral("Não foi possível ler o arquivo %1").arg(erro(caminho)));
        }
        // Checked again while reading, since the file can grow after fstat().
        if (dados.size() + n > limite) return fail(QStringLiteral("Arquivo grande demais: %1").arg(caminho));
        dados.append(bloco, qsizetype(n));
    }
    return std::optional<QByteArray>(std::move(dados));
}

Status gravaconfinado(const QString& base, const QString& caminho, const QByteArray& dados) {
    const QString pasta = QFileInfo(caminho).path();
    if (!QDir().mkpath(pasta)) return fail(QStringLiteral("Não foi possível criar a pasta de %1").arg(caminho));
    // Checked after creation: a folder link inside the data folder may not carry the file elsewhere.
    if (!pastaDentro(base, pasta)) return fail(QStringLiteral("Caminho recusado: %1").arg(caminho));
    struct stat st {};
    // lstat() looks at the entry itself, so only a missing name or a regular file passes.
    if (::lstat(QFile::encodeName(caminho).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(QStringLiteral("Caminho recusado: %1").arg(caminho));

    const QString nome = QFileInfo(caminho).fileName();
    QString provisorio;
    Descritor d;
    // The scratch name is hidden, with eight random hex digits: for "a.xml" it might be
    // ".a.xml.0000001f.tmp". O_EXCL turns a clash into EEXIST and another try, up to 8 in all; any
    // other error stops at once.
    for (int tentativa = 0; tentativa < 8 && d.fd < 0; ++tentativa) {
        provisorio = QStringLiteral("%1/.%2.%3.tmp").arg(pasta, nome).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                             QLatin1Char('0'));
        d.fd = ::open(QFile::encodeName(provisorio).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (d.fd < 0 && errno != EEXIST) break;
    }
    if (d.fd < 0) return fail(QStringLiteral("Não foi possível gravar o arquivo %1").arg(erro(caminho)));
    const QByteArray destino = QFile::encodeName(caminho);
    const QByteArray aparte = QFile::encodeName(provisorio);
    qsizetype escrito = 0;
    // Partial writes continue from where they stopped, and EINTR retries. A zero return counts as
    // failure, so the loop cannot spin forever.
    while (escrito < dados.size()) {
        const ssize_t n = ::write(d.fd, dados.constData() + escrito, size_t(dados.size() - escrito));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The reason is taken before unlink(), which could change errno.
            const QString motivo = erro(caminho);
            ::unlink(aparte.constData());
            return fail(QStringLiteral("Não foi possível gravar o arquivo %1").arg(motivo));
        }
        escrito += n;
    }
    // fsync() comes before rename(), so the name only ever points to data that is on disk. fd is
    // cleared because close() has been attempted either way.
    if (::fsync(d.fd) != 0 || ::close(d.fd) != 0) {
        d.fd = -1;
        const QString motivo = erro(caminho);
        ::unlink(aparte.constData());
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1").arg(motivo));
    }
    d.fd = -1;
    // rename() replaces whatever stands at the name, a link included, without following it.
    if (::rename(aparte.constData(), destino.constData()) != 0) {
        const QString motivo = erro(caminho);
        ::unlink(aparte.constData());
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1").arg(motivo));
    }
    return {};
}

} // namespace quelvo::network
