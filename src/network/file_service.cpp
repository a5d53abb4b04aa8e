// The file-service requests, their local forms and the built-in server.
#include "network/file_service.h"

#include "app/context.h"
#include "common/system.h"
#include "common/safe_text.h"
#include "common/text.h"
#include "network/confined_files.h"
#include "network/protocol.h"
#include "network/service_credentials.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace quelvo::network {

namespace {

QString urlServico(const ServicoArquivos& s) {
    auto ip = ipdohost(s.host, s.tempolimite);
    if (!ip || ip->isEmpty()) return {};
    return QStringLiteral("https://%1:%2/").arg(*ip).arg(s.porta);
}

// The client of every request to the service: pinned to the shop's certificate, with the key.
ClienteHttp clienteServico(const ServicoArquivos& s) {
    ClienteHttp c;
    c.tempolimite = s.tempolimite;
    c.impressao = s.impressao;
    c.chave = s.chave;
    // Three times the largest file plus 4096 bytes leaves room for the escaped text and its
    // envelope.
    c.limiteResposta = TamanhoMaximoArquivo * 3 + 4096; // a text file escaped in its envelope
    return c;
}

// A copy into the working folder's "temp": confined to "temp" like a data-folder file to its folder.
Status gravaTemp(const ServicoArquivos& s, const QString& arquivo, const QByteArray& dados) {
    // "temp" serves as the base of the confinement. buscaarquivo() has already required a simple
    // file name, so the copy lands directly in "temp".
    const QString temp = QDir(s.workDir).filePath(QStringLiteral("temp"));
    if (!QDir().mkpath(temp)) return fail(QStringLiteral("Não foi possível criar a pasta %1").arg(temp));
    return gravaconfinado(temp, temp + u'/' + arquivo, dados);
}

bool enderecoDestaMaquina(const QHostAddress& a) {
    // An IPv4-mapped IPv6 address counts as equal to its IPv4 form.
    for (const QHostAddress& meu : QNetworkInterface::allAddresses())
        if (meu.isEqual(a, QHostAddress::ConvertV4MappedToIPv4)) return true;
    return false;
}

} // namespace

ServicoArquivos ServicoArquivos::doTerminal(TerminalContext& ctx) {
    ServicoArquivos s;
    const auto& c = ctx.tdm().connection();
    s.local = c.local;
    s.pastadados = ctx.pastadados();
    s.workDir = ctx.workDir();
    s.host = c.hostserver.trimmed();
    // Pinning data is read only for a remote store. A failure is kept in erroProtecao instead of
    // stopping here, so buscaarquivo() and verificaservidorarquivos() can report it later.
    if (!s.local) {
        auto p = leprotecao(s.workDir);
        if (!p)
            s.erroProtecao = p.error();
        else {
            s.impressao = p->impressao;
            s.chave = p->chave;
        }
    }
    return s;
}

AcessoArquivo acessoarquivo(const ServicoArquivos& s, const QString& pasta, const QString& arquivo) {
    AcessoArquivo a;
    // An empty caminho means arquivoconfinado refused the name. The file can still be marked
    // direct by the other conditions, so callers test caminho too.
    a.caminho = arquivoconfinado(s.pastadados, pasta, arquivo).value_or(QString());
    const QString host = s.host.trimmed();
    // Direct when the store is local, no host is set, the host is this computer's name in any
    // case, or the confined file already exists on this disk.
    a.direto = s.local || host.isEmpty() || host.compare(nomecomputador(), Qt::CaseInsensitive) == 0 ||
               (!a.caminho.isEmpty() && QFileInfo::exists(a.caminho));
    return a;
}

Result<QString> ipdohost(const QString& nome, int tempolimite) {
    // An empty name resolves this computer itself, and a literal address skips DNS.
    const QString alvo = nome.trimmed().isEmpty() ? nomecomputador() : nome.trimmed();
    QList<QHostAddress> enderecos;
    if (QHostAddress literal; literal.setAddress(alvo)) {
        enderecos << literal;
    } else {
        QEventLoop espera;
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, &espera, &QEventLoop::quit);
        bool respondeu = false;
        QHostInfo info;
        const int id = QHostInfo::lookupHost(alvo, &espera, [&](const QHostInfo& i) {
            info = i;
            respondeu = true;
            espera.quit();
        });
        limite.start(tempolimite);
        // The callback may already have run, hence the check before waiting. User input is
        // excluded, so the screen cannot act during the wait, and the timer ends it after
        // tempolimite milliseconds.
        if (!respondeu) espera.exec(QEventLoop::ExcludeUserInputEvents);
        if (!respondeu) {
            // Aborting keeps a late answer from reaching the locals of a function that has
            // returned.
            QHostInfo::abortHostLookup(id);
            return fail(QStringLiteral("Tempo esgotado resolvendo o nome %1").arg(alvo));
        }
        if (info.error() != QHostInfo::NoError)
            return fail(QStringLiteral("O nome %1 não foi encontrado: %2").arg(alvo, info.errorString()));
        enderecos = info.addresses();
    }
    for (const QHostAddress& a : enderecos) {
        bool ok = false;
        const quint32 v4 = a.toIPv4Address(&ok);
        if (ok)
            return QStringLiteral("%1.%2.%3.%4")
                .arg(v4 >> 24)
                .arg((v4 >> 16) & 0xff)
                .arg((v4 >> 8) & 0xff)
                .arg(v4 & 0xff);
    }
    return QString();
}

QString requisicaoqfx(const ServicoArquivos& s, const QString& pedido) {
    const QString url = urlServico(s);
    // Never a request to an unpinned peer, nor one without the key.
    if (url.isEmpty() || s.impressao.isEmpty() || s.chave.isEmpty()) return respostaFalha();
    auto r = clienteServico(s).post(url, corpoFormulario(pedido));
    if (!r || r->status != 200) return respostaFalha();
    return QString::fromUtf8(r->corpo);
}

bool servidorativo(const ServicoArquivos& s) {
    // A local store has no service to ask.
    if (s.local) return true;
    return respostaOk(requisicaoqfx(s, requisicao({{QStringLiteral("tpreq"), QStringLiteral("ATIVO")}})));
}

bool pastaexiste(const ServicoArquivos& s, const QString& pasta) {
    if (s.local) {
        const auto p = pastaconfinada(s.pastadados, pasta);
        return p && QFileInfo(*p).isDir();
    }
    // verificaservidorarquivos() calls this with an empty folder.
    return respostaOk(requisicaoqfx(s, requisicao({{QStringLiteral("tpreq"), QStringLiteral("PATH")},
                                                   {QStringLiteral("pasta"), pasta}})));
}

Result<std::optional<QString>> lertextodados(const ServicoArquivos& s, const QString& pasta,
                                             const QString& arquivo) {
    // The direct path reads by the confined path, and the text passes through textoseguro() on
    // both paths.
    if (const auto acesso = acessoarquivo(s, pasta, arquivo); acesso.direto) {
        const auto caminho = arquivoconfinado(s.pastadados, pasta, arquivo);
        if (!caminho) return fail(QStringLiteral("Nome de arquivo recusado: %1").arg(arquivo));
        auto dados = leconfinado(s.pastadados, *caminho);
        if (!dados) return fail(dados.error());
        if (!dados->has_value()) return std::optional<QString>();
        return std::optional<QString>(textoseguro(QString::fromUtf8(**dados)));
    }
    const QString r = requisicaoqfx(s, requisicao({{QStringLiteral("tpreq"), QStringLiteral("RECTXT")},
                                                   {QStringLiteral("pasta"), pasta},
                                                   {QStringLiteral("arquivo"), arquivo}}));
    if (!respostaOk(r)) {
        const QString motivo = valortag(QStringLiteral("motivo"), r);
        return fail(QStringLiteral("Não foi possível ler o arquivo %1 do servidor%2")
                        .arg(arquivo, motivo.isEmpty() ? QString() : QStringLiteral(": ") + motivo));
    }
    // Our service says plainly when the file is not there; an older one answers an empty text.
    if (valortag(QStringLiteral("existe"), r) == u"N") return std::optional<QString>();
    return std::optional<QString>(textoseguro(valortag(QStringLiteral("texto"), r)));
}

// A read error and a missing file both give an empty text.
QString letextodados(const ServicoArquivos& s, const QString& pasta, const QString& arquivo) {
    auto r = lertextodados(s, pasta, arquivo);
    return r && r->has_value() ? **r : QString();
}

bool gravatextodados(const ServicoArquivos& s, const QString& texto, const QString& pasta,
                     const QString& arquivo) {
    // Decides by s.local alone, not by acessoarquivo(); a remote store gets the whole text in a
    // single ENVIO request.
    if (s.local) {
        const auto caminho = arquivoconfinado(s.pastadados, pasta, arquivo);
        return caminho && gravaconfinado(s.pastadados, *caminho, texto.toUtf8()).ok();
    }
    return respostaOk(requisicaoqfx(s, requisicao({{QStringLiteral("tpreq"), QStringLiteral("ENVIO")},
                                                   {QStringLiteral("pasta"), pasta},
                                                   {QStringLiteral("arquivo"), arquivo},
                                                   {QStringLiteral("texto"), texto}})));
}

bool enviaarquivodados(const ServicoArquivos& s, const QString& pasta, const QString& arquivo,
                       const QString& origem) {
    const QFileInfo fonte(origem);
    // The source must be a regular file. On the direct path it is read whole and written confined.
    if (!fonte.isFile()) return false;
    if (const auto acesso = acessoarquivo(s, pasta, arquivo); acesso.direto) {
        const auto caminho = arquivoconfinado(s.pastadados, pasta, arquivo);
        if (!caminho) return false;
        QFile f(fonte.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QByteArray dados = f.readAll();
        return f.error() == QFileDevice::NoError && gravaconfinado(s.pastadados, *caminho, dados).ok();
    }
    // The embedded server answers only this resolved address. The request is refused when the
    // address or the pinning data is missing.
    auto ip = ipdohost(s.host, s.tempolimite);
    if (!ip || ip->isEmpty() || s.impressao.isEmpty() || s.chave.isEmpty()) return false;
    // Only the file service's machine may fetch, and only this file, over TLS with a certificate made
    // for this one upload and the shop's key; the server stops when this function returns, whatever
    // the way out.
    auto tls = configuracaoefemera();
    if (!tls) return false;
    ServidorEmbutido servidor(fonte.absoluteFilePath(), QHostAddress(*ip));
    servidor.protege(*tls, s.chave);
    if (!servidor.inicia(s.portaEmbutido)) return false;
    // The service is told the port and the fingerprint of the one-upload certificate, so it can
    // pin the embedded server. post() blocks until the service answers, and meanwhile the service
    // fetches the file.
    auto r = clienteServico(s).post(
        urlServico(s),
        corpoFormulario(requisicao({{QStringLiteral("tpreq"), QStringLiteral("UPLOAD")},
                                    {QStringLiteral("pasta"), pasta},
                                    {QStringLiteral("arquivo"), arquivo},
                                    {QStringLiteral("origem"), fonte.absoluteFilePath()},
                                    {QStringLiteral("porta"), QString::number(servidor.porta())},
                                    {QStringLiteral("impressao"),
                                     QString::fromLatin1(impressaodigital(tls->localCertificate()))}})));
    servidor.para();
    return r && r->status == 200 && respostaOk(QString::fromUtf8(r->corpo));
}

Result<bool> buscaarquivo(const ServicoArquivos& s, const QString& pasta, const QString& arquivo) {
    // The file name is also the name of the copy in "temp", so it must be a simple name.
    if (!nomeDeArquivoSimples(arquivo))
        return fail(QStringLiteral("Nome de arquivo recusado: %1").arg(arquivo));
    // Result: true when the copy was made in "temp", false when the file is not there, an error
    // otherwise.
    if (const auto acesso = acessoarquivo(s, pasta, arquivo); acesso.direto) {
        const auto caminho = arquivoconfinado(s.pastadados, pasta, arquivo);
        if (!caminho) return fail(QStringLiteral("Nome de arquivo recusado: %1").arg(arquivo));
        auto dados = leconfinado(s.pastadados, *caminho);
        if (!dados) return fail(dados.error());
        if (!dados->has_value()) return false;
        if (auto g = gravaTemp(s, arquivo, **dados); !g) return fail(g.error());
        return true;
    }
    auto ip = ipdohost(s.host, s.tempolimite);
    if (!ip) return fail(ip.error());
    if (ip->isEmpty()) return fail(QStringLiteral("O servidor %1 não tem endereço IPv4").arg(s.host));
    if (s.impressao.isEmpty() || s.chave.isEmpty())
        return fail(s.erroProtecao.isEmpty()
                        ? QStringLiteral("A proteção do serviço de arquivos não foi registrada neste terminal.")
                        : s.erroProtecao);
    const QString pedido = requisicao({{QStringLiteral("tpreq"), QStringLiteral("DOWNLOAD")},
                                       {QStringLiteral("pasta"), pasta},
                                       {QStringLiteral("arquivo"), arquivo}});
    // By POST, like every request: a link in a web page cannot make the service act.
    auto r = clienteServico(s).post(QStringLiteral("https://%1:%2/").arg(*ip).arg(s.porta), corpoFormulario(pedido));
    if (!r) return fail(r.error());
    // A 404 means the file is missing, not an error.
    if (r->status == 404) return false;
    if (r->status != 200)
        return fail(
            QStringLiteral("O servidor de arquivos recusou o arquivo %1 (%2)").arg(arquivo).arg(r->status));
    if (r->corpo.isEmpty()) return false; // an older service says "missing" with an empty body
    if (auto g = gravaTemp(s, arquivo, r->corpo); !g)
        return fail(g.error());
    return true;
}

Status verificaservidorarquivos(const ServicoArquivos& s) {
    // Checked in order: pinning data, then service alive, then data folder; the first failure is
    // returned.
    if (!s.local && !s.erroProtecao.isEmpty()) return fail(s.erroProtecao);
    if (!servidorativo(s)) return fail(QStringLiteral("O servidor de arquivos não está ativo !"));
    if (!pastaexiste(s, QString())) return fail(QStringLiteral("A pasta de dados não existe no servidor !"));
    return {};
}

// The path is stored absolute, since trata() compares the cleaned requested path with it exactly.
ServidorEmbutido::ServidorEmbutido(QString arquivo, QHostAddress permitido, QObject* parent)
    : QObject(parent), m_arquivo(QFileInfo(arquivo).absoluteFilePath()), m_permitido(std::move(permitido)),
      m_servidor([this](const PedidoHttp& p, ServidorHttp::Responde r) { trata(p, r); }) {}

Status ServidorEmbutido::inicia(quint16 porta) {
    // Loopback only when the file service is on this machine; otherwise every address, since the
    // service's route to this terminal is not known here (the handler answers its address alone).
    return m_servidor.escuta(m_permitido.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress::AnyIPv4,
                             porta);
}

void ServidorEmbutido::trata(const PedidoHttp& pedido, const ServidorHttp::Responde& responde) {
    // Also accepted: a loopback request when the allowed address is one of this machine's own.
    const bool mesmaMaquina = pedido.origem.isLoopback() && enderecoDestaMaquina(m_permitido);
    if (!pedido.origem.isEqual(m_permitido, QHostAddress::ConvertV4MappedToIPv4) && !mesmaMaquina &&
        !(pedido.origem.isLoopback() && m_permitido.isLoopback())) {
        // Someone else: not a word, and the server keeps waiting for the file service.
        responde(RespostaServidor::nenhuma());
        return;
    }
    // The file service has had its one request: whatever it asked, the server stops.
    m_servidor.para();
    const QString texto = lecorpoFormulario(pedido.corpo);
    if (!ehrequisicao(texto)) {
        responde(RespostaServidor::nenhuma());
        return;
    }
    QString arquivo = valortag(QStringLiteral("arquivo"), texto);
    // Backslashes become slashes before cleanPath(): "/h/u/./a.xml" cleans to "/h/u/a.xml", which
    // must equal m_arquivo.
    arquivo.replace(u'\\', u'/');
    if (valortag(QStringLiteral("tpreq"), texto) != u"DOWNLOAD" || QDir::cleanPath(arquivo) != m_arquivo) {
        responde(RespostaServidor::nenhuma());
        return;
    }
    QFile f(m_arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        responde(RespostaServidor::nenhuma());
        return;
    }
    RespostaServidor r;
    r.tipo = "application/octet-stream";
    r.corpo = f.readAll();
    // The body is read whole, and a read error gives no answer at all.
    if (f.error() != QFileDevice::NoError) {
        responde(RespostaServidor::nenhuma());
        return;
    }
    responde(r);
}

} // namespace quelvo::network
