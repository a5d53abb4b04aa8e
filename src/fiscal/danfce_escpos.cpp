// The DANFCe on the roll printer: ESC/POS bytes with the QR code as the printer's own command or as a
// raster image, written to "qfx.txt" and sent raw.
#include "fiscal/danfce.h"
#include "printing/printer_target.h"

#include <QDir>
#include <QFile>

#include <qrencode.h>

#include <initializer_list>
#include <memory>

namespace quelvo::fiscal {

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;

QByteArray bytes(std::initializer_list<char> b) {
    return QByteArray(b.begin(), qsizetype(b.size()));
}

QByteArray alinhamento(int n) {
    return bytes({ESC, 'a', char(n)});
}

// GS ( k with its two length bytes: function `fn` of the QR symbol (cn 49) and its parameters.
QByteArray funcaoQr(char fn, const QByteArray& parametros) {
    const int tamanho = int(parametros.size()) + 2;
    QByteArray b = bytes({GS, '(', 'k', char(tamanho & 0xFF), char((tamanho >> 8) & 0xFF), char(49), fn});
    return b + parametros;
}

} // namespace

QrNaImpressora qrdomodelo(qint64 linguagem) {
    switch (linguagem) {
    case 0:
    case 1:
    case 2:
        return QrNaImpressora::Imagem;
    default:
        return QrNaImpressora::Nativo;
    }
}

QByteArray qrcodeescpos(const QString& texto, QrNaImpressora forma, int modulo) {
    const QByteArray dados = texto.toUtf8();
    if (dados.isEmpty() || forma == QrNaImpressora::Nenhum) return {};
    modulo = qBound(1, modulo, 16);
    if (forma == QrNaImpressora::Nativo) {
        QByteArray b;
        b += funcaoQr(65, bytes({char(50), char(0)}));      // model 2
        b += funcaoQr(67, QByteArray(1, char(modulo)));     // module size in dots
        b += funcaoQr(69, QByteArray(1, char(49)));         // error correction M
        b += funcaoQr(80, QByteArray(1, char(48)) + dados); // store the data
        b += funcaoQr(81, QByteArray(1, char(48)));         // print it
        return b;
    }

    std::unique_ptr<QRcode, void (*)(QRcode*)> qr(QRcode_encodeString8bit(dados.constData(), 0, QR_ECLEVEL_M),
                                                  QRcode_free);
    if (!qr) return {};
    constexpr int margem = 2; // modules of quiet zone each side, the paper's own margin does the rest
    const int lado = (qr->width + 2 * margem) * modulo; // dots
    const int bytesPorLinha = (lado + 7) / 8;
    QByteArray b = bytes({GS, 'v', '0', char(0), char(bytesPorLinha & 0xFF), char(bytesPorLinha >> 8),
                          char(lado & 0xFF), char(lado >> 8)});
    QByteArray linha(bytesPorLinha, '\0');
    for (int y = 0; y < lado; ++y) {
        linha.fill('\0');
        const int my = y / modulo - margem;
        for (int x = 0; x < lado; ++x) {
            const int mx = x / modulo - margem;
            const bool preto =
                my >= 0 && my < qr->width && mx >= 0 && mx < qr->width && (qr->data[my * qr->width + mx] & 1);
            if (preto) linha[x / 8] = char(uchar(linha.at(x / 8)) | (0x80 >> (x % 8)));
        }
        b += linha;
    }
    return b;
}

QByteArray danfceescpos(const DanfceModelo& m, const printing::ModeloImpressora& modelo, int colunas,
                        QrNaImpressora qr, int avanco) {
    QByteArray b = modelo.inicializar;
    const QByteArray fimDeLinha("\r\n");
    const auto via = [&](bool estabelecimento) {
        for (const LinhaDanfce& l : danfcelinhas(m, colunas, estabelecimento)) {
            if (l.qrcode) {
                const QByteArray codigo = qrcodeescpos(m.qrCode, qr, colunas >= 48 ? 5 : 4);
                if (codigo.isEmpty()) continue;
                b += alinhamento(1) + codigo + fimDeLinha + alinhamento(0);
                continue;
            }
            const QString texto = textoimprimivel(l.texto);
            b += (l.negrito ? modelo.negrito(texto) : modelo.texto(texto)) + fimDeLinha;
        }
        for (int i = 0; i < avanco; ++i)
            b += fimDeLinha;
        b += modelo.guilhotina;
    };
    via(false);
    if (temviaestabelecimento(m)) via(true);
    return b;
}

QString textoimprimivel(const QString& texto) {
    QString s;
    s.reserve(texto.size());
    for (QChar c : texto) {
        switch (c.unicode()) {
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
            s += u'-';
            break;
        case 0x2018: case 0x2019: case 0x201A: case 0x2032:
            s += u'\'';
            break;
        case 0x201C: case 0x201D: case 0x201E: case 0x2033:
            s += u'"';
            break;
        case 0x2026:
            s += QStringLiteral("...");
            break;
        case 0x2022: case 0x00B7:
            s += u'*';
            break;
        case 0x00A0: case 0x2002: case 0x2003: case 0x2009: case 0x202F:
            s += u' ';
            break;
        case 0x20AC:
            s += QStringLiteral("EUR");
            break;
        default:
            s += c.unicode() > 0xFF ? QChar(u'?') : c;
        }
    }
    return s;
}

int colunasescpos(const printing::ModeloImpressora& modelo, qint64 larguraRolo) {
    return modelo.largura >= 20 ? modelo.largura : colunasdanfce(larguradanfce(larguraRolo));
}

Status imprimeraw(TerminalContext& ctx, const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Não foi possível ler o arquivo %1 para impressão.").arg(arquivo));
    const QString impressora = ctx.path().text(QStringLiteral("NFCE_Nome_impressora_padrao")).trimmed();
    if (impressora.isEmpty()) return fail(printing::impressoraNaoEncontrada());
    return printing::enviabytes(ctx, impressora, f.readAll(), printing::EsperaRedeMs,
                                QStringLiteral("ZV - DANFCE - NFC-e"));
}

Status imprimedanfceescpos(TerminalContext& ctx, const DanfceModelo& m) {
    const store::Row& path = ctx.path();
    auto modelo =
        printing::carregamodelo(ctx.dblocal(), path.integer(QStringLiteral("ZV_Impressora_modelo")));
    if (!modelo) return fail(modelo.error());
    const int colunas = colunasescpos(modelo.value(), path.integer(QStringLiteral("ZV_Largura_Danfce")));
    const QrNaImpressora qr =
        qrdomodelo(path.integer(QStringLiteral("NFCE_Modelo_de_Impressora_ESC_POS"), 3));
    const int avanco =
        int(qBound(qint64(0), path.integer(QStringLiteral("NFCE_Avanco_Impressora_ESC_POS")), qint64(50)));

    const QString arquivo = QDir(ctx.workDir()).filePath(QStringLiteral("qfx.txt"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(danfceescpos(m, modelo.value(), colunas, qr, avanco)) < 0 || !f.flush())
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
    f.close();
    return imprimeraw(ctx, arquivo);
}

} // namespace quelvo::fiscal
