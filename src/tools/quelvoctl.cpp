// quelvoctl: prepares working folders and stores, sets operator passwords, shows counters.
#include "common/badges.h"
#include "common/password.h"
#include "network/service_credentials.h"
#include "fiscal/simulador/demo_fiscal.h"
#include "fiscal/simulador/sefaz_simulator.h"
#include "fiscal/simulator_link.h"
#include "store/counters.h"
#include "store/schema.h"
#include "store/tdm.h"
#include "tools/cities_loader.h"
#include "tools/demo_data.h"
#include "tools/fileservice.h"
#include "tools/schema_files.h"
#include "tools/workdir.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace quelvo;

namespace {

// Each message gets its own stream, flushed when the statement ends.
QTextStream out() { return QTextStream(stdout); }
// Used like out(): a fresh stream per message.
QTextStream err() { return QTextStream(stderr); }

// Prints the usage text to stderr and returns 2, which sets it apart from the 1 that a failed
// command returns.
int usage() {
    err() << "Uso:\n"
             "  quelvoctl demo DIR                  pasta de trabalho com uma loja de demonstração embutida\n"
             "  quelvoctl init DIR [--dados PASTA]  pasta de trabalho com banco embutido (SQLite)\n"
             "  quelvoctl init DIR --server HOST [--port N] --database NOME --user USUARIO [--password-file ARQ]\n"
             "                 [--credenciais-arquivos PASTA]\n"
             "                                      pasta de trabalho com banco no servidor PostgreSQL; PASTA tem\n"
             "                                      servico.pem e servico.chave do serviço de arquivos da loja\n"
             "  quelvoctl upgrade DIR               cria ou atualiza as tabelas dos dois bancos\n"
             "  quelvoctl senha DIR USUARIO         define a senha do operador (lida da entrada padrão)\n"
             "  quelvoctl cracha DIR USUARIO [--novo] mostra o crachá do operador; --novo emite outro, aleatório\n"
             "  quelvoctl contadores DIR            mostra os contadores da loja\n"
             "  quelvoctl catalogo DIR N [--seed S] acrescenta N produtos gerados (para medições)\n"
             "  quelvoctl arquivos PASTA [--porta N] [--endereco IP] [--credenciais PASTA2]\n"
             "                                      serviço de arquivos da loja sobre a pasta de dados (TLS e\n"
             "                                      chave; credenciais criadas em PASTA2, padrão PASTA-servico)\n"
             "  quelvoctl sefaz DIR [--porta N]     SIMULAÇÃO: simulador da SEFAZ (homologação) para a pasta DIR\n";
    return 2;
}

// Returns the value after the first occurrence of name. When the flag is absent or is the last
// argument, the fallback is returned. For example, "init D --server H --port" yields "5432" for
// --port.
QString option(const QStringList& args, const QString& name, const QString& fallback = {}) {
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

// Maps a Status to an exit code: 0 on success, otherwise the error goes to stderr and 1 is
// returned.
int report(const Status& s) {
    if (s)
        return 0;
    err() << s.error() << Qt::endl;
    return 1;
}

// Every command opens the working folder through this. The upgrade command in main does nothing
// besides this open before printing the schema version.
Result<std::unique_ptr<store::Tdm>> openDir(const QString& dir) { return store::Tdm::open(dir); }

// The NFC-e is checked against the official schemas in the working folder's "Schemas".
Status instalaEsquemas(const QString& dir) {
    auto n = tools::instalaEsquemas(QDir(dir).filePath(QStringLiteral("Schemas")));
    if (!n)
        return fail(n.error());
    // n counts the schema files written. The message is printed only when some were written, so a
    // repeated run stays quiet.
    if (n.value() > 0)
        out() << "Esquemas da NFC-e gravados em " << QDir(dir).absoluteFilePath(QStringLiteral("Schemas"))
              << Qt::endl;
    return {};
}

// Without --server, the store is the embedded SQLite one. With --server, it is PostgreSQL, and the
// same host fills both ipserver and hostserver. In both cases, --dados defaults to "dados".
int cmdInit(const QStringList& args, const QString& dir) {
    store::PathConnection c;
    const QString server = option(args, QStringLiteral("--server"));
    if (server.isEmpty()) {
        c.local = true;
        c.dados = option(args, QStringLiteral("--dados"), QStringLiteral("dados"));
    } else {
        c.local = false;
        c.ipserver = server;
        c.hostserver = server;
        c.portabanco = option(args, QStringLiteral("--port"), QStringLiteral("5432"));
        c.banco = option(args, QStringLiteral("--database"));
        c.user = option(args, QStringLiteral("--user"));
        c.dados = option(args, QStringLiteral("--dados"), QStringLiteral("dados"));
        const QString pwFile = option(args, QStringLiteral("--password-file"));
        if (!pwFile.isEmpty()) {
            QFile f(pwFile);
            if (!f.open(QIODevice::ReadOnly)) {
                err() << "Não foi possível ler " << pwFile << Qt::endl;
                return 1;
            }
            // Only the first line of the password file is used, trimmed.
            c.pw = QString::fromUtf8(f.readLine()).trimmed();
        }
        // Database and user are checked after the password file is read, so an unreadable file
        // exits with 1 before this check can print usage.
        if (c.banco.isEmpty() || c.user.isEmpty())
            return usage();
    }
    // Order: prepare the folder, record the file-service protection, open the stores, then install
    // the schemas.
    if (auto s = tools::prepareWorkDir(dir, c); !s)
        return report(s);
    // A terminal on a server store reaches the shop's files through the file service: it pins the
    // service's certificate and keeps the service key (never shown).
    if (!c.local) {
        const QString credenciais = option(args, QStringLiteral("--credenciais-arquivos"));
        // Missing credentials only produce a warning; init still succeeds.
        if (credenciais.isEmpty()) {
            out() << "Aviso: sem --credenciais-arquivos, o terminal não alcança o serviço de arquivos da loja."
                  << Qt::endl;
        } else if (auto s = network::gravaprotecao(dir, credenciais); !s) {
            return report(s);
        } else {
            out() << "Serviço de arquivos fixado pelo certificado de " << QDir(credenciais).absolutePath()
                  << Qt::endl;
        }
    }
    auto tdm = openDir(dir);
    if (!tdm)
        return report(fail(tdm.error()));
    if (auto s = instalaEsquemas(dir); !s)
        return report(s);
    out() << "Pasta de trabalho pronta: " << QDir(dir).absolutePath() << Qt::endl;
    return 0;
}

// The demo is always an embedded store with data folder "dados". Each step can be repeated without
// duplicating anything. The printer models are inserted only into an empty iescpos. The printer
// and TEF settings change only where no name is set yet. The shop is filled only when sistema has
// no rows, and the TEF script is written only when absent.
int cmdDemo(const QString& dir) {
    store::PathConnection c;
    c.local = true;
    c.dados = QStringLiteral("dados");
    if (auto s = tools::prepareWorkDir(dir, c); !s)
        return report(s);
    auto tdm = openDir(dir);
    if (!tdm)
        return report(fail(tdm.error()));
    if (auto s = instalaEsquemas(dir); !s)
        return report(s);
    // banco is the shared store. dblocal, used for the path settings, is the terminal's own store.
    auto& banco = tdm.value()->banco();
    // The demo terminal is a supermarket checkout: quick entry (a scan adds the line at once), change in
    // cash, exchanged goods taken as a store voucher.
    if (auto s = tdm.value()->dblocal().execute(
            QStringLiteral("UPDATE path SET ZV_formatroco=?, ZV_formatroca=?, ZV_formaoperacao=?"),
            {QStringLiteral("DINHEIRO"), QStringLiteral("VALE TROCA"), 1});
        !s)
        return report(s);
    // Two generic ESC/POS receipt printer models to choose from (ZV_Impressora_modelo 1 or 2).
    if (auto s = tdm.value()->dblocal().execute(QStringLiteral(
            "INSERT INTO iescpos (descricao,inicializar,ativa_negrito,desativa_negrito,ativa_comprimido,"
            "desativa_comprimido,ativa_expandido,desativa_expandido,guilhotina,gaveta,barras,avanco,largura,"
            "largura_comprimido,pagina_codigo) SELECT d,i,'#27#69#1','#27#69#0','#27#33#1','#27#33#0','#27#33#32',"
            "'#27#33#0','#29#86#66#0','#27#112#0#25#250','#29#107#2',4,w,c,p FROM (SELECT 'ESC/POS 80mm CP850' d,"
            "'#27#64#27#116#2' i,40 w,56 c,'CP850' p UNION ALL SELECT 'ESC/POS 48 colunas CP860','#27#64#27#116#3',"
            "48,64,'CP860') WHERE NOT EXISTS (SELECT 1 FROM iescpos)"));
        !s)
        return report(s);
    // With no printer named, the receipts and the DANFCe (ESC/POS in the Epson language, the QR code by
    // the printer's own command, no preview) come out on the screen.
    if (auto s = tdm.value()->dblocal().execute(
            QStringLiteral("UPDATE path SET ZV_Nome_Impressora_80mm=?, NFCE_Nome_impressora_padrao=?, "
                           "ZV_Impressora_modelo=(SELECT MIN(codigo) FROM iescpos), "
                           "NFCE_Modelo_de_Impressora_ESC_POS=3, "
                           "NFCE_Modelo_de_DANFCE=2, ZV_Largura_Danfce=0, nfce_preview=?, nfce_segunda_via=? "
                           "WHERE COALESCE(ZV_Nome_Impressora_80mm,'')=''"),
            {QStringLiteral("tela:"), QStringLiteral("tela:"), false, false});
        !s)
        return report(s);
    // Any row in sistema means the demo shop was already filled, so a rerun keeps the existing
    // data.
    auto existing = banco.scalar(QStringLiteral("SELECT COUNT(*) FROM sistema"));
    if (!existing)
        return report(fail(existing.error()));
    if (existing.value().toInt() > 0) {
        out() << "A loja de demonstração já existe em " << tdm.value()->pastadados() << Qt::endl;
    } else {
        // Counters are repaired last, after the demo rows and cities are in place.
        if (auto s = tools::fillDemoData(banco, QDate::currentDate()); !s)
            return report(s);
        if (auto n = tools::loadCities(banco); !n)
            return report(fail(n.error()));
        if (auto s = store::reparacontadores(banco); !s)
            return report(s);
        out() << "Loja de demonstração criada em " << QDir(dir).absolutePath() << Qt::endl;
    }
    // Card payments go to the TEF simulator: nothing is charged, and its window, receipts and records say
    // "SIMULAÇÃO". The NFC-e number is reserved when a card is charged. A terminal that already names a
    // TEF library keeps it.
    if (auto s = tdm.value()->dblocal().execute(
            QStringLiteral("UPDATE path SET paygotef=?, paygo_biblioteca='simulador', reserva_nfce_ptef=? "
                           "WHERE COALESCE(paygo_biblioteca,'')=''"),
            {true, true});
        !s)
        return report(s);
    {
        const QString pasta = QDir(dir).filePath(QStringLiteral("TEF"));
        // The result of mkpath is not checked. If the folder or file cannot be made, the command
        // goes on without a script.
        QDir().mkpath(pasta);
        QFile roteiro(QDir(pasta).filePath(QStringLiteral("simulador.txt")));
        // An existing script is never overwritten, so a user's edits survive a rerun of demo.
        if (!roteiro.exists() && roteiro.open(QIODevice::WriteOnly | QIODevice::Text))
            roteiro.write("# Roteiro do simulador TEF (SIMULACAO): uma linha por pagamento, na ordem.\n"
                          "# aprova [bandeira=VISA] [rede=SIMULAÇÃO] [qrcode=TEXTO] [senha_gerente] [campo_cartao]\n"
                          "# recusa TEXTO DA RECUSA\n"
                          "# Sem linhas (ou quando acabam), todo pagamento é aprovado.\n");
    }
    out() << "TEF da demonstração: SIMULAÇÃO (nenhum cartão é cobrado), roteiro em "
          << QDir(dir).filePath(QStringLiteral("TEF/simulador.txt")) << Qt::endl;
    // The NFC-e of the demo goes to the tax authority simulator ("quelvoctl sefaz DIR"), in homologation.
    if (auto s = simulador::preparasimulacao(*tdm.value(), fiscal::PortaSimulador); !s)
        return report(s);
    // Prints where the tax authority simulator is expected and the command that starts it.
    out() << "NFC-e da demonstração: " << simulador::marcaSimulacao()
          << ", ambiente de homologação, simulador da SEFAZ em https://127.0.0.1:" << fiscal::PortaSimulador
          << " (quelvoctl sefaz " << QDir(dir).absolutePath() << ")" << Qt::endl;
    return 0;
}

// Reads the new password from the first line of stdin, so it can be piped in. An empty line
// changes nothing and exits with 1.
int cmdSenha(const QString& dir, const QString& user) {
    auto tdm = openDir(dir);
    if (!tdm)
        return report(fail(tdm.error()));
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (password.isEmpty()) {
        err() << "Senha vazia: nada foi alterado." << Qt::endl;
        return 1;
    }
    auto& banco = tdm.value()->banco();
    // The prompt upper-cases what the operator types, so the stored hash is of the upper-case text.
    auto q = banco.exec(QStringLiteral("UPDATE funcion SET senha=? WHERE UPPER(codenome)=?"),
                        {hashPassword(password.toUpper()), user.toUpper()});
    if (!q)
        return report(fail(q.error()));
    // Zero rows updated means no operator with that code name.
    if (q.value().numRowsAffected() < 1) {
        err() << "Operador não encontrado: " << user << Qt::endl;
        return 1;
    }
    out() << "Senha definida para " << user.toUpper() << Qt::endl;
    return 0;
}

// The operator's badge, shown; with --novo (or when he has none, or only the one derived from his
// code) a new random one is issued first.
int cmdCracha(const QStringList& args, const QString& dir, const QString& user) {
    // Only the first operator row whose code name matches is used.
    auto tdm = openDir(dir);
    if (!tdm)
        return report(fail(tdm.error()));
    auto& banco = tdm.value()->banco();
    auto row = banco.firstRow(QStringLiteral("SELECT codigo,nome,id FROM funcion WHERE UPPER(codenome)=?"), {user.toUpper()});
    if (!row)
        return report(fail(row.error()));
    if (row.value().isEmpty()) {
        err() << "Operador não encontrado: " << user << Qt::endl;
        return 1;
    }
    const qint64 codigo = row.value().integer(QStringLiteral("codigo"));
    QString cracha = row.value().text(QStringLiteral("id")).trimmed();
    // A new badge is issued on --novo, when the id is blank, or when it equals
    // crachadocodigo(codigo), the badge derived from the operator's code.
    if (args.contains(QStringLiteral("--novo")) || cracha.isEmpty() || cracha == crachadocodigo(codigo)) {
        // reemitecracha writes the new badge and returns it, and the old one stops counting.
        auto novo = reemitecracha(banco, codigo);
        if (!novo)
            return report(fail(novo.error()));
        cracha = *novo;
        out() << "Novo crachá emitido; o anterior não vale mais." << Qt::endl;
    }
    out() << row.value().text(QStringLiteral("nome")) << ": " << cracha << Qt::endl;
    return 0;
}

// Shows a fixed list of counters from the first sistema row, each name padded to 26 characters,
// with "(vazio)" for a null value.
int cmdContadores(const QString& dir) {
    auto tdm = openDir(dir);
    if (!tdm)
        return report(fail(tdm.error()));
    auto row = tdm.value()->banco().firstRow(QStringLiteral("SELECT * FROM sistema"));
    if (!row)
        return report(fail(row.error()));
    if (row.value().isEmpty()) {
        err() << "A tabela sistema está vazia." << Qt::endl;
        return 1;
    }
    for (const char* f : {"CUPOM_Numero_sequencial", "CLI_Numero_sequencial", "CR_Numero_sequencial",
                          "OS_Numero_sequencial", "NFCe_Numero_sequencial", "numero_nfce", "movimento",
                          "PROD_Numero_sequencial", "COMPRA_Numero_sequencial"}) {
        const QString name = QString::fromLatin1(f);
        const QVariant v = row.value().value(name);
        out() << name.leftJustified(26) << (v.isNull() ? QStringLiteral("(vazio)") : v.toString()) << Qt::endl;
    }
    return 0;
}

// args[3] is N and must parse as an integer of at least 1.
int cmdCatalogo(const QStringList& args, const QString& dir) {
    if (args.size() < 4)
        return usage();
    bool ok = false;
    const int count = args.at(3).toInt(&ok);
    if (!ok || count < 1)
        return usage();
    // --seed defaults to 1. A value that does not parse becomes 0 through toUInt, which is still a
    // repeatable catalogue.
    const quint32 seed = option(args, QStringLiteral("--seed"), QStringLiteral("1")).toUInt();
    auto tdm = openDir(dir);
    if (!tdm)
        return report(fail(tdm.error()));
    if (auto s = tools::generateCatalogue(tdm.value()->banco(), count, seed); !s)
        return report(s);
    out() << count << " produtos gerados." << Qt::endl;
    return 0;
}

// The store's file service over the data folder `dir`, until the process is stopped.
int cmdArquivos(const QStringList& args, const QString& dir) {
    bool ok = false;
    // The port defaults to 12003, and a value that does not parse or is above 65535 prints usage.
    const uint porta = option(args, QStringLiteral("--porta"), QStringLiteral("12003")).toUInt(&ok);
    if (!ok || porta > 65535)
        return usage();
    // This machine only, unless told otherwise: opening it to the shop's network is a decision.
    const QHostAddress endereco(option(args, QStringLiteral("--endereco"), QStringLiteral("127.0.0.1")));
    // An address string that QHostAddress cannot parse yields a null address, which prints usage.
    if (endereco.isNull())
        return usage();
    // Both paths are cleaned and absolute before they are compared. For example, dir "/srv/loja"
    // gives the credentials "/srv/loja-servico", and that folder is accepted because the check
    // looks for "/srv/loja/" as a prefix.
    const QString dados = QDir::cleanPath(QDir(dir).absolutePath());
    const QString pastaCredenciais =
        QDir::cleanPath(QDir(option(args, QStringLiteral("--credenciais"), dados + QStringLiteral("-servico"))).absolutePath());
    // The keys inside the folder it serves would be handed to anyone who asks for them.
    if (pastaCredenciais == dados || pastaCredenciais.startsWith(dados + u'/'))
        return report(fail(QStringLiteral("As credenciais não podem ficar dentro da pasta de dados.")));
    // preparacredenciais gives the certificate whose fingerprint is printed below.
    auto credenciais = network::preparacredenciais(pastaCredenciais);
    if (!credenciais)
        return report(fail(credenciais.error()));
    // The service makes dir absolute and cleaned on its own.
    tools::ServicoArquivos servico(dir, *credenciais);
    if (auto s = servico.escuta(endereco, quint16(porta)); !s)
        return report(s);
    out() << "Serviço de arquivos em " << endereco.toString() << ':' << servico.porta() << " sobre "
          << QDir(dir).absolutePath() << " (TLS, certificado SHA-256 " << network::impressaodigital(credenciais->certificado)
          << "; credenciais em " << pastaCredenciais << ")" << Qt::endl;
    // Runs the event loop until the process is stopped, and its return value becomes the exit
    // code.
    return QCoreApplication::exec();
}

// The tax authority simulator for the working folder `dir` ("quelvoctl demo" made its files), until the
// process is stopped. Every line it shows says SIMULAÇÃO.
int cmdSefaz(const QStringList& args, const QString& dir) {
    // The saved simulator link is optional. ligacao.value() may be empty, and then the default
    // simulator port is used.
    auto ligacao = fiscal::leligacaosimulador(dir);
    if (!ligacao)
        return report(fail(ligacao.error()));
    // ok starts true, so the branch without --porta passes the check below. An explicit --porta
    // overrides the saved port.
    bool ok = true;
    const uint porta = args.contains(QStringLiteral("--porta"))
                           ? option(args, QStringLiteral("--porta")).toUInt(&ok)
                           : uint(ligacao.value() ? ligacao.value()->endereco.port() : fiscal::PortaSimulador);
    if (!ok || porta == 0 || porta > 65535)
        return usage();
    const QDir d(simulador::pastasimulador(dir));
    // The csc file is the sign that demo prepared the folder. Its trimmed content is passed to the
    // simulator.
    QFile csc(d.filePath(QStringLiteral("csc")));
    if (!csc.open(QIODevice::ReadOnly)) {
        err() << "A pasta " << dir << " não foi preparada para o simulador (quelvoctl demo)." << Qt::endl;
        return 1;
    }
    simulador::CertificadosServidor certs{d.filePath(QStringLiteral("ca.pem")), d.filePath(QStringLiteral("servidor.pem")),
                                          d.filePath(QStringLiteral("servidor.key"))};
    simulador::SimuladorSefaz sefaz;
    const QString marca = simulador::marcaSimulacao();
    // The logger captures marca by reference, which is valid because marca outlives the event loop
    // started below.
    sefaz.registro = [&marca](const QString& linha) {
        out() << marca << ' ' << QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")) << ' ' << linha
              << Qt::endl;
    };
    QString why;
    if (!sefaz.inicia(certs, d.filePath(QStringLiteral("certificado-a1.pem")),
                      QDir(dir).filePath(QStringLiteral("Schemas")), QString::fromUtf8(csc.readAll()).trimmed(), &why,
                      quint16(porta)))
        return report(fail(QStringLiteral("O simulador da SEFAZ não pôde ser iniciado: %1").arg(why)));
    out() << marca << ": simulador da SEFAZ, somente ambiente de homologação, sem valor fiscal, em https://127.0.0.1:"
          << sefaz.porta() << Qt::endl;
    return QCoreApplication::exec();
}

} // namespace

// Every command needs a command name and a folder. senha and cracha also need a user as the fourth
// argument, and without it they fall through to usage, as does any unknown command.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();
    const QString cmd = args.at(1);
    const QString dir = args.at(2);
    if (cmd == u"demo")
        return cmdDemo(dir);
    if (cmd == u"init")
        return cmdInit(args, dir);
    if (cmd == u"upgrade") {
        auto tdm = openDir(dir);
        if (!tdm)
            return report(fail(tdm.error()));
        out() << "Bancos atualizados para a versão " << store::currentSchemaVersion() << Qt::endl;
        return 0;
    }
    if (cmd == u"senha" && args.size() >= 4)
        return cmdSenha(dir, args.at(3));
    if (cmd == u"cracha" && args.size() >= 4)
        return cmdCracha(args, dir, args.at(3));
    if (cmd == u"contadores")
        return cmdContadores(dir);
    if (cmd == u"catalogo")
        return cmdCatalogo(args, dir);
    if (cmd == u"arquivos")
        return cmdArquivos(args, dir);
    if (cmd == u"sefaz")
        return cmdSefaz(args, dir);
    return usage();
}
