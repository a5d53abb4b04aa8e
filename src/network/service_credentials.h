// The protection of the shop's file service: its own TLS certificate and the service key, kept on the
// service's machine, and what a terminal keeps of them (the certificate's fingerprint and the key).
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace quelvo::network {

// What the service holds, in a folder of its own (never inside the data folder it serves):
// "servico.pem" (the certificate), "servico.key" (its private key) and "servico.chave" (the key every
// request must carry). The last two are the service user's alone (0600).
struct CredenciaisServico {
    QSslCertificate certificado;
    QSslKey chavePrivada;
    QByteArray chave;

    QSslConfiguration configuracao() const;
};

// Reads the credentials of `pasta`, creating them when the folder has none (the service's first
// set-up). A key file readable by others is refused, as is a half-made set.
Result<CredenciaisServico> preparacredenciais(const QString& pasta);
Result<CredenciaisServico> lecredenciais(const QString& pasta);

// What a terminal keeps, in its working folder: "arquivos.impressao" (the SHA-256 of the service's
// certificate) and "arquivos.chave" (the service key, 0600).
struct ProtecaoTerminal {
    QByteArray impressao;
    QByteArray chave;
    bool definida() const { return !impressao.isEmpty() && !chave.isEmpty(); }
};
// Records the protection of the service whose credentials are in `pastaCredenciais` (the folder
// itself, or a copy of its "servico.pem" and "servico.chave") in the working folder `workDir`.
Status gravaprotecao(const QString& workDir, const QString& pastaCredenciais);
// Nothing recorded is an empty protection; a key file readable by others is an error.
Result<ProtecaoTerminal> leprotecao(const QString& workDir);

// A throw-away certificate and key for a server that lives for one request (the terminal's built-in
// server during an upload); the peer pins it by the fingerprint it is told over a protected channel.
Result<QSslConfiguration> configuracaoefemera();

// Whether a file holding a secret is its owner's alone (no permission for group or others).
bool somentedono(const QString& arquivo);
// Writes a secret with mode 0600 from its creation.
Status gravasecreto(const QString& arquivo, const QByteArray& dados);

} // namespace quelvo::network
