// Host identity, single-instance lock, file helpers and the operation log on Linux.
#include "common/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QTextStream>

namespace quelvo {

QString nomecomputador() { return QSysInfo::machineHostName(); }

QString ipdamaquina() {
    // The first non-loopback IPv4 address in the order Qt lists them; with none, the loopback
    // address is returned.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QStringLiteral("127.0.0.1");
}

QString versaodoprograma() {
#ifdef QUELVO_VERSION
    QStringList parts = QStringLiteral(QUELVO_VERSION).split(u'.');
#else
    QStringList parts;
#endif
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(u'.');
}

// The lock is quelvo.lock in the working folder, and QLockFile releases it when this object is
// destroyed.
SingleInstance::SingleInstance(const QString& workDir)
    : m_lock(std::make_unique<QLockFile>(QDir(workDir).filePath(QStringLiteral("quelvo.lock")))) {
    // A lock older than this is stale only if its process is gone; QLockFile checks the process itself.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::acquire() {
    // Non-blocking try; once held, later calls return true without locking again.
    if (!m_held)
        m_held = m_lock->tryLock(0);
    return m_held;
}

// Plain text search, not XML parsing: the first "<tag>" with no attributes, up to the next
// "</tag>"; a missing tag and an empty one both give "".
QString lertag(const QString& tag, const QString& xml) {
    const QString name = tag.trimmed();
    const QString open = u'<' + name + u'>';
    const QString close = QStringLiteral("</") + name + u'>';
    const qsizetype a = xml.indexOf(open);
    if (a < 0)
        return {};
    const qsizetype start = a + open.size();
    const qsizetype b = xml.indexOf(close, start);
    if (b < 0)
        return {};
    return xml.mid(start, b - start);
}

// Nothing on an open or read failure, so an empty file (which reads "") can be told apart from a
// missing one.
std::optional<QString> learquivo(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(data);
}

// Text mode turns CRLF into LF; lines are rejoined with "\n", so a final line break is dropped,
// and an unopenable file reads the same as an empty one.
QString learquivotexto(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine();
    return lines.join(u'\n');
}

Status gravaarquivo(const QString& texto, const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    const QByteArray data = texto.toUtf8();
    if (f.write(data) != data.size())
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    return {};
}

// A single path component: no separator of either kind, no NUL, and not "." or "..", so it cannot
// climb out of the folder it is joined to.
bool nomeDeArquivoSimples(const QString& nome) {
    return !nome.isEmpty() && nome != u"." && nome != u".." && !nome.contains(u'/') && !nome.contains(u'\\') &&
           !nome.contains(QChar(0));
}

bool buscaarquivo(const QString& pastadados, const QString& pasta, const QString& arquivo, const QString& workDir) {
    if (!nomeDeArquivoSimples(arquivo))
        return false;
    const QString base = QFileInfo(pastadados).absoluteFilePath();
    // pasta is resolved against the data folder and cleaned, so "../x" climbs out and is refused
    // below, while an absolute pasta passes only if it lies inside.
    const QString folder = QDir::cleanPath(QDir(base).absoluteFilePath(pasta));
    // The folder must stay inside the data folder.
    if (folder != base && !folder.startsWith(base + u'/'))
        return false;
    const QString source = QDir(folder).filePath(arquivo);
    if (!QFileInfo(source).isFile())
        return false;
    QDir wd(workDir);
    if (!wd.mkpath(QStringLiteral("temp")))
        return false;
    const QString target = wd.filePath(QStringLiteral("temp/") + arquivo);
    // QFile::copy does not overwrite an existing file, so an older copy in temp is removed first.
    QFile::remove(target);
    return QFile::copy(source, target);
}

Status gravalinha(const QString& linha, const QString& nome, const QString& workDir) {
    if (!nomeDeArquivoSimples(nome))
        return fail(QStringLiteral("Nome de arquivo inválido: %1").arg(nome));
    QDir wd(workDir);
    if (!wd.mkpath(QStringLiteral("temp")))
        return fail(QStringLiteral("Não foi possível criar a pasta temp em %1").arg(workDir));
    QFile f(wd.filePath(QStringLiteral("temp/") + nome));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(f.fileName(), f.errorString()));
    // One line per call, appended with its own line break.
    const QByteArray data = linha.toUtf8() + '\n';
    if (f.write(data) != data.size())
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(f.fileName(), f.errorString()));
    return {};
}

// A folder its user alone may enter (0700), as the operation log's "qfx_log".
static void restringepasta(const QString& pasta) {
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool registralog(const QString& workDir, const Clock& clock, const QString& computador, const QString& mensagem,
                 qint64 quemfez, const QString& nomequemfez) {
    const QDateTime now = clock.now();
    QDir wd(workDir);
    if (!wd.mkpath(QStringLiteral("qfx_log")))
        return false;
    restringepasta(wd.filePath(QStringLiteral("qfx_log")));
    // One log file per day, named from the clock's date, in the owner-only folder qfx_log; the
    // time is read once, so the file name and the line agree.
    QFile f(wd.filePath(QStringLiteral("qfx_log/ZV_log_%1.txt").arg(now.toString(QStringLiteral("yyyyMMdd")))));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The log names customers and operators: its user's alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The first arg fills %1 to %3 with the time, computer and message; the next two fill the
    // operator code and name: "Z.V. <date time>:<computer>:<message>:<code> <name>".
    const QString line = QStringLiteral("Z.V. %1:%2:%3:%4 %5\n")
                             .arg(now.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")), computador, mensagem)
                             .arg(quemfez)
                             .arg(nomequemfez);
    const QByteArray data = line.toUtf8();
    // True only when the whole line was written and flushed to the file.
    return f.write(data) == data.size() && f.flush();
}

} // namespace quelvo
