// The schemas travel inside quelvoctl as resources and are written out on demand.
#include "tools/schema_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace quelvo::tools {

Result<int> instalaEsquemas(const QString& pasta) {
    const QString raiz = QStringLiteral(":/quelvo/schemas");
    if (!QFileInfo(raiz).isDir()) return fail(QStringLiteral("Os esquemas da NFC-e não estão no programa."));
    int gravados = 0;
    QDirIterator it(raiz, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString origem = it.next();
        const QString relativo = QDir(raiz).relativeFilePath(origem);
        const QString destino = QDir(pasta).filePath(relativo);
        if (QFileInfo::exists(destino)) continue;
        if (!QDir().mkpath(QFileInfo(destino).absolutePath()) || !QFile::copy(origem, destino))
            return fail(QStringLiteral("Não foi possível gravar %1.").arg(destino));
        // A copy out of the resources is read-only; the shop may replace it with a newer package.
        QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ReadOther);
        ++gravados;
    }
    if (gravados == 0 && !QFileInfo::exists(QDir(pasta).filePath(QStringLiteral("nfe_v4.00.xsd"))))
        return fail(QStringLiteral("Os esquemas da NFC-e não estão no programa."));
    return gravados;
}

} // namespace quelvo::tools
