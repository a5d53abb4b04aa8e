// The terminal's side of the store's file service: the requests on the shared data folder, their local
// forms for a store on this disk, and the built-in server that hands one file over during an upload.
#pragma once

#include "common/result.h"
#include "network/http.h"

#include <QHostAddress>
#include <QString>

#include <optional>

namespace quelvo {
class TerminalContext;
}

namespace quelvo::network {

inline constexpr quint16 PortaServicoArquivos = 12003;
// Any free port of the unprivileged range: the upload request tells the service which one.
inline constexpr quint16 PortaServidorEmbutido = 0;

// Where the data folder is and how it is reached. Folders passed to the routines below are relative to
// the data folder ("documentos", "\xml\nfce"; empty for the folder itself).
struct ServicoArquivos {
    bool local = true;  // the store is on this disk: files are read and written directly
    QString pastadados; // the data folder as this machine sees it (local form)
    QString workDir;    // the working folder; buscaarquivo copies into its "temp"
    QString host;       // the store's server (path.hostserver); empty is this machine
    quint16 porta = PortaServicoArquivos;
    int tempolimite = TempoLimitePadrao;
    quint16 portaEmbutido = PortaServidorEmbutido; // the built-in server during an upload
    // The service speaks TLS with the shop's own certificate, pinned here by its fingerprint, and
    // takes only requests that carry the shop's service key (both recorded by "quelvoctl init").
    QByteArray impressao;
    QByteArray chave;
    QString erroProtecao; // why the recorded protection could not be read

    static ServicoArquivos doTerminal(TerminalContext& ctx);
};

// How this machine reaches a file of the data folder. With a store on this disk, directly. With a
// remote store, directly when its server is this computer (no host name, or this computer's own name:
// the data folder is then a folder of this machine) or when the file is already there as this machine
// sees the data folder (the folder mounted at the same path); otherwise through the file service, which
// is where the shop's files live. Readers and writers of the shared folder all decide here, so a file is
// never written on one side and looked for on the other.
struct AcessoArquivo {
    bool direto = false;
    QString caminho; // the file as this machine sees it; empty when the names would leave the data folder
};
AcessoArquivo acessoarquivo(const ServicoArquivos& s, const QString& pasta, const QString& arquivo);

// The first IPv4 address of `nome` (empty: this computer) as dotted text; empty when it has no IPv4
// address; an error when the name does not resolve within `tempolimite` ms.
Result<QString> ipdohost(const QString& nome, int tempolimite = TempoLimitePadrao);

// Posts a request envelope to the file service and returns its answer; every failure (unresolvable
// host, refused connection, time-out, HTTP error) is the FALHA answer.
QString requisicaoqfx(const ServicoArquivos& s, const QString& requisicao);

bool servidorativo(const ServicoArquivos& s);
bool pastaexiste(const ServicoArquivos& s, const QString& pasta);
// The text of a file: nothing when the file is missing, an error when it could not be read (service
// down, read failure, refused name).
Result<std::optional<QString>> lertextodados(const ServicoArquivos& s, const QString& pasta,
                                             const QString& arquivo);
// The same for readers that show what there is: empty when missing or unreadable.
QString letextodados(const ServicoArquivos& s, const QString& pasta, const QString& arquivo);
bool gravatextodados(const ServicoArquivos& s, const QString& texto, const QString& pasta,
                     const QString& arquivo);
// Stores the local file `origem` as `arquivo` in `pasta`, directly or through the service as
// acessoarquivo decides. Through the service, it fetches the file from the built-in server, which runs
// only for the time of the request.
bool enviaarquivodados(const ServicoArquivos& s, const QString& pasta, const QString& arquivo,
                       const QString& origem);
// Copies `arquivo` of `pasta` into the working folder's "temp", directly or through the service as
// acessoarquivo decides: true when copied, false when the file is missing, an error when the host does
// not resolve or the transfer fails.
Result<bool> buscaarquivo(const ServicoArquivos& s, const QString& pasta, const QString& arquivo);

// The start-up probes: the file service answers and the data folder exists. The error is the message
// the terminal ends with.
Status verificaservidorarquivos(const ServicoArquivos& s);

// The built-in server: serves the one registered file to the one registered address, answers one
// request and stops. It stops as well when destroyed, so every way out of an upload stops it.
class ServidorEmbutido : public QObject {
    Q_OBJECT
public:
    ServidorEmbutido(QString arquivo, QHostAddress permitido, QObject* parent = nullptr);
    // With TLS and the service key, as the file service itself; the peer pins the certificate of
    // `tls`, which it learns over its own protected request.
    void protege(const QSslConfiguration& tls, const QByteArray& chave) { m_servidor.protege(tls, chave); }
    Status inicia(quint16 porta);
    void para() { m_servidor.para(); }
    bool ativo() const { return m_servidor.escutando(); }
    quint16 porta() const { return m_servidor.porta(); }

private:
    void trata(const PedidoHttp& pedido, const ServidorHttp::Responde& responde);
    QString m_arquivo;
    QHostAddress m_permitido;
    ServidorHttp m_servidor;
};

} // namespace quelvo::network
