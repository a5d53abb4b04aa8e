// Where PIX keeps the charge in flight of each settlement line and the line's approval: written before
// the QR code is shown, consulted by the next attempt and at start-up, closed when the charge is settled.
// The payments dispatcher can back it with its own table of charges in flight; RegistroCobrancaLocal keeps
// it in the terminal's local store meanwhile.
#pragma once

#include "common/decimal.h"
#include "common/result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quelvo::store {
class Database;
}

namespace quelvo::pix {

struct CobrancaEmCurso {
    QString linha;
    QString txid;
    Decimal valor;
    QString qrcode;
    QString e2e;
    bool aprovada = false;
    QDateTime criada;
};

class RegistroCobranca {
public:
    virtual ~RegistroCobranca() = default;
    // The charge just created for the line; it stays in flight until approved or closed.
    virtual Status anota(const CobrancaEmCurso& cobranca) = 0;
    // The line's charge not yet settled, or approved and not yet taken by the line: the newest one.
    virtual Result<std::optional<CobrancaEmCurso>> daLinha(const QString& linha) = 0;
    // Every charge still in flight or approved and not taken (start-up).
    virtual Result<QList<CobrancaEmCurso>> pendentes() = 0;
    // The PSP concluded the charge, paid by the PIX `e2e`.
    virtual Status aprova(const QString& txid, const QString& e2e) = 0;
    // The charge ended without payment (removed or expired at the PSP), or its approval was posted.
    virtual Status encerra(const QString& txid) = 0;
};

class RegistroCobrancaLocal final : public RegistroCobranca {
public:
    explicit RegistroCobrancaLocal(store::Database& dblocal) : m_db(dblocal) {}
    Status anota(const CobrancaEmCurso& cobranca) override;
    Result<std::optional<CobrancaEmCurso>> daLinha(const QString& linha) override;
    Result<QList<CobrancaEmCurso>> pendentes() override;
    Status aprova(const QString& txid, const QString& e2e) override;
    Status encerra(const QString& txid) override;

private:
    store::Database& m_db;
};

} // namespace quelvo::pix
