// The DANFCe page forms and the printing by the settings: the PDF files (their text read back), the
// ESC/POS job on a loopback receipt printer, and the failures a terminal meets.
#include "fiscal/tqrdanfce.h"
#include "scripted_dialogs.h"
#include "store/tdm.h"
#include "testsupport.h"
#include "doubles/receipt_printer.h"
#include "tools/workdir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>

using namespace quelvo;
using namespace quelvo::fiscal;

namespace {

// Reads a whole file into memory; a file that cannot be opened gives an empty array, so callers
// check emptiness instead of an error.
QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray contingenciaBA() {
    return le(QStringLiteral(QUELVO_SAMPLES_DIR "/nfce/nfce65-tpEmis9-offline-BA-hom-2018-signed.xml"));
}

// The bytes of a stream body, inflated when the dictionary before it says FlateDecode.
QByteArray corpoDoFluxo(const QByteArray& objeto) {
    // Finds the first "stream" keyword in the object; everything before it is taken as the
    // stream's dictionary.
    const qsizetype at = objeto.indexOf("stream");
    if (at < 0) return {};
    // Skips the six letters of "stream" and then an optional CR and LF, so the body starts at its
    // first data byte whether the line ends in CRLF or LF.
    qsizetype ini = at + 6;
    if (objeto.at(ini) == '\r') ++ini;
    if (objeto.at(ini) == '\n') ++ini;
    const QByteArray corpo = objeto.mid(ini, objeto.indexOf("endstream", ini) - ini);
    // Only the dictionary before the keyword is searched, so a "FlateDecode" inside the data
    // itself does not trigger inflation.
    if (!objeto.left(at).contains("FlateDecode")) return corpo;
    // qUncompress expects a four-byte big-endian length in front of the zlib data; 64u << 20 is
    // 67108864, handed over as that length hint.
    const quint32 grande = 64u << 20;
    QByteArray comTamanho(4, '\0');
    for (int i = 0; i < 4; ++i)
        comTamanho[i] = char(grande >> (24 - 8 * i));
    return qUncompress(comTamanho + corpo);
}

// glyph -> text of one ToUnicode table
QHash<uint, QString> tabelaUnicode(const QString& t) {
    QHash<uint, QString> mapa;
    // Each four hex digits are one UTF-16 unit; for example "00410042" gives "AB".
    const auto unicode = [](const QString& hex) {
        QString s;
        for (int i = 0; i + 4 <= hex.size(); i += 4)
            s += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
        return s;
    };
    // The three-token and list patterns are tried before the plain pair, because the pair pattern
    // would also match the first two tokens of a range line.
    static const QRegularExpression par(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression faixa(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression lista(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*\\[([^\\]]*)\\]"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    // Each beginbfrange block runs to its endbfrange; 12 is the length of "beginbfrange".
    for (qsizetype a = t.indexOf(u"beginbfrange"); a >= 0; a = t.indexOf(u"beginbfrange", a + 1)) {
        const QString bloco = t.mid(a + 12, t.indexOf(u"endbfrange", a) - a - 12);
        for (const QString& linha : bloco.split(u'\n')) {
            // The list form gives each glyph from the first code upward the next string in the
            // brackets, in order.
            if (auto r = lista.match(linha); r.hasMatch()) {
                uint g = r.captured(1).toUInt(nullptr, 16);
                for (auto it = hex.globalMatch(r.captured(3)); it.hasNext();)
                    mapa[g++] = unicode(it.next().captured(1));
            } else if (auto f = faixa.match(linha); f.hasMatch()) {
                // The range form offsets the start character by the glyph's distance from the
                // first code; <0003> <0005> <0041> maps 3, 4 and 5 to A, B and C.
                const uint de = f.captured(1).toUInt(nullptr, 16), ate = f.captured(2).toUInt(nullptr, 16);
                const uint u = f.captured(3).toUInt(nullptr, 16);
                for (uint g = de; g <= ate; ++g)
                    mapa[g] = QString(QChar(char16_t(u + (g - de))));
            }
        }
    }
    // bfchar entries are read after the ranges, so a glyph listed in both keeps its bfchar text;
    // 11 is the length of "beginbfchar".
    for (qsizetype a = t.indexOf(u"beginbfchar"); a >= 0; a = t.indexOf(u"beginbfchar", a + 1)) {
        const QString bloco = t.mid(a + 11, t.indexOf(u"endbfchar", a) - a - 11);
        for (auto it = par.globalMatch(bloco); it.hasNext();) {
            const auto r = it.next();
            mapa[r.captured(1).toUInt(nullptr, 16)] = unicode(r.captured(2));
        }
    }
    return mapa;
}

// The text a PDF written by Qt shows: each font's glyphs mapped back to characters through its
// ToUnicode table, one text object a line.
QString textoDoPdf(const QByteArray& pdf) {
    QHash<int, QByteArray> objetos;
    // Matches only object headers of generation 0 at the start of the file or of a line, keyed by
    // object number.
    static const QRegularExpression obj(QStringLiteral("(?:^|\\n)(\\d+) 0 obj"));
    const QString latin = QString::fromLatin1(pdf);
    for (auto it = obj.globalMatch(latin); it.hasNext();) {
        const auto r = it.next();
        const qsizetype ini = r.capturedEnd();
        objetos[r.captured(1).toInt()] = pdf.mid(ini, pdf.indexOf("endobj", ini) - ini);
    }
    // font object -> its table; resource name -> font object
    QHash<int, QHash<uint, QString>> tabelas;
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    // Only the first 2000 bytes of each object are searched, which covers a font dictionary's
    // /ToUnicode entry; the number it names is the stream object holding the table.
    for (auto it = objetos.cbegin(); it != objetos.cend(); ++it)
        if (auto r = toUnicode.match(QString::fromLatin1(it.value().left(2000))); r.hasMatch())
            tabelas[it.key()] =
                tabelaUnicode(QString::fromLatin1(corpoDoFluxo(objetos.value(r.captured(1).toInt()))));
    QHash<QString, int> nomes;
    // Every "/Name N 0 R" in the file is scanned, and only names pointing at a font that has a
    // table are kept, which yields the resource names used by Tf.
    static const QRegularExpression recurso(QStringLiteral("/(\\w+) (\\d+) 0 R"));
    for (auto it = recurso.globalMatch(latin); it.hasNext();) {
        const auto r = it.next();
        if (tabelas.contains(r.captured(2).toInt())) nomes[r.captured(1)] = r.captured(2).toInt();
    }

    QStringList linhas;
    static const QRegularExpression token(
        QStringLiteral("/(\\w+)\\s+[0-9.]+\\s+Tf|<([0-9A-Fa-f]*)>|\\bET\\b"));
    for (const QByteArray& o : objetos) {
        // Image streams and embedded font programs (which carry /Length1) are skipped, leaving
        // content streams.
        if (!o.contains("stream") || o.contains("/Subtype /Image") || o.contains("/Length1")) continue;
        const QString t = QString::fromLatin1(corpoDoFluxo(o));
        if (!t.contains(u"Tf")) continue;
        QHash<uint, QString> atual;
        QString linha;
        for (auto it = token.globalMatch(t); it.hasNext();) {
            const auto r = it.next();
            // A Tf token switches the current table; an unknown resource name looks up -1 and gets
            // an empty table, so its glyphs come out as "?".
            if (!r.captured(1).isEmpty()) {
                atual = tabelas.value(nomes.value(r.captured(1), -1));
            } else if (r.captured(0) == u"ET") {
                if (!linha.isEmpty()) linhas << linha;
                linha.clear();
            } else {
                const QString h = r.captured(2);
                // Glyph ids are four hex digits each; a glyph missing from the table becomes "?".
                for (int i = 0; i + 4 <= h.size(); i += 4)
                    linha += atual.value(h.mid(i, 4).toUInt(nullptr, 16), QStringLiteral("?"));
            }
        }
        if (!linha.isEmpty()) linhas << linha;
    }
    // Qt's table maps the blank glyph of the fixed-pitch font to a tab.
    return linhas.join(u'\n').replace(u'\t', u' ');
}

} // namespace

class TestDanfcePdf : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // All tests read this one fixed clock.
    FixedClock m_clock{QDateTime(QDate(2018, 10, 1), QTime(8, 0))};
    test::ScriptedDialogs m_dialogs;
    // The context is shared by every test, so settings changed through ajusta stay in force for
    // the slots that run after.
    std::unique_ptr<TerminalContext> m_ctx;

    // Writes one column of the path table and reopens the settings; the field name goes straight
    // into the SQL, so only literal column names are passed, and a failed update skips the reopen
    // and returns false.
    bool ajusta(const QString& campo, const QVariant& valor) {
        return m_ctx->dblocal().execute(QStringLiteral("UPDATE path SET ") + campo + QStringLiteral("=?"),
                                        {valor}) &&
               m_ctx->reabrePath();
    }

private slots:
    void initTestCase();
    void pdfDasFormas_data();
    void pdfDasFormas();
    void pdfDeXmlInvalido();
    void logoDaLoja();
    void escposNaImpressoraDeRede();
    void impressoraDesconhecida();
    void modeloSemImpressao();
};

void TestDanfcePdf::initTestCase() {
    QVERIFY(!contingenciaBA().isEmpty());
    store::PathConnection c;
    c.local = true;
    auto s = tools::prepareWorkDir(m_dir.path(), c);
    QVERIFY2(s, qPrintable(s.error()));
    auto tdm = store::Tdm::open(m_dir.path(), test::connectionName(QStringLiteral("danfce")));
    QVERIFY2(tdm, qPrintable(tdm.error()));
    m_ctx = std::make_unique<TerminalContext>(
        std::move(tdm.value()), m_clock, m_dialogs,
        TerminalIdentity{QStringLiteral("caixa-01"), QStringLiteral("10.0.0.7")});
    // Loads the path settings once before any test uses the context.
    QVERIFY(m_ctx->reabrePath());
}

void TestDanfcePdf::pdfDasFormas_data() {
    QTest::addColumn<FormaDanfce>("forma");
    QTest::addColumn<double>("largura");
    QTest::newRow("bobina 80 mm") << FormaDanfce::Bobina80 << 80.0;
    QTest::newRow("bobina 58 mm") << FormaDanfce::Bobina58 << 58.0;
    QTest::newRow("A4") << FormaDanfce::A4 << 210.0;
}

void TestDanfcePdf::pdfDasFormas() {
    QFETCH(FormaDanfce, forma);
    QFETCH(double, largura);
    const auto arquivo = danfcepdf(*m_ctx, contingenciaBA(), forma);
    QVERIFY2(arquivo, qPrintable(arquivo.error()));
    // The PDF is written under xml/ in the work folder, named after the note's access key with a
    // -nfce suffix.
    QCOMPARE(arquivo.value(),
             QDir(m_dir.path())
                 .filePath(QStringLiteral("xml/29181033657677000156650010001654399001654399-nfce.pdf")));
    const QByteArray pdf = le(arquivo.value());
    QVERIFY(pdf.startsWith("%PDF"));
    // The page is as wide as the paper (points in the MediaBox).
    const QRegularExpression caixa(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const auto r = caixa.match(QString::fromLatin1(pdf));
    QVERIFY(r.hasMatch());
    // MediaBox width is in points; points / 72 × 25.4 gives millimetres, so 80 mm is about 226.8
    // points, and the check allows 1 mm either way.
    QVERIFY(qAbs(r.captured(1).toDouble() / 72.0 * 25.4 - largura) < 1.0);

    const QString texto = textoDoPdf(pdf);
    QVERIFY2(texto.contains(QStringLiteral("PMZ CENTRO NORTE S/A")), qPrintable(texto.left(2000)));
    QVERIFY(texto.contains(QStringLiteral("Documento Auxiliar da Nota")));
    QVERIFY(texto.contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA")));
    QVERIFY(texto.contains(QStringLiteral("Pendente de autorização")));
    QVERIFY(texto.contains(QStringLiteral("HOMOLOGAÇÃO")));
    QVERIFY(texto.contains(QStringLiteral("Cartão de Débito")));
    QVERIFY(texto.contains(QStringLiteral("2918 1033 6576 7700 0156")));
    QVERIFY(texto.contains(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")));
    // A contingency note that is still pending must not show an authorization protocol.
    QVERIFY(!texto.contains(QStringLiteral("Protocolo de autorização")));
    // The QR code goes as an image.
    QVERIFY(pdf.contains("/Subtype /Image"));
}

// The shop's logo (path.NFCe_Pasta_Logo) goes above the emitter: the roll grows by its band; a logo
// file that is not there changes nothing.
void TestDanfcePdf::logoDaLoja() {
    // Returns the 80 mm roll's height in millimetres, or -1 when no PDF is made or no MediaBox is
    // found.
    auto altura = [&]() -> double {
        const auto arquivo = danfcepdf(*m_ctx, contingenciaBA(), FormaDanfce::Bobina80);
        if (!arquivo) return -1;
        const auto r = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
                           .match(QString::fromLatin1(le(arquivo.value())));
        return r.hasMatch() ? r.captured(2).toDouble() / 72.0 * 25.4 : -1;
    };
    const double sem = altura();
    QVERIFY(sem > 0);
    QImage logo(300, 100, QImage::Format_RGB32);
    logo.fill(Qt::black);
    const QString arquivo = m_dir.filePath(QStringLiteral("logo.png"));
    QVERIFY(logo.save(arquivo));
    QVERIFY(ajusta(QStringLiteral("NFCe_Pasta_Logo"), arquivo));
    const double com = altura();
    QVERIFY(ajusta(QStringLiteral("NFCe_Pasta_Logo"), m_dir.filePath(QStringLiteral("nao-existe.png"))));
    const double ausente = altura();
    // The logo is cleared before the assertions so a failure here does not leave a logo for the
    // tests that follow.
    QVERIFY(ajusta(QStringLiteral("NFCe_Pasta_Logo"), QString()));
    // 300 × 100 on a 72 mm text width is limited by the 18 mm band: 18 mm plus half a line.
    QVERIFY2(com - sem > 18.0 && com - sem < 22.0, qPrintable(QStringLiteral("%1 → %2").arg(sem).arg(com)));
    // Exact comparison: with the logo file missing, the layout must come out identical to the run
    // without a logo.
    QCOMPARE(ausente, sem);
}

void TestDanfcePdf::pdfDeXmlInvalido() {
    // A model-55 fragment with no content is refused with an error rather than a PDF.
    const auto r = danfcepdf(*m_ctx, QByteArray("<NFe><infNFe><ide><mod>55</mod></ide></infNFe></NFe>"),
                             FormaDanfce::A4);
    QVERIFY(!r);
}

void TestDanfcePdf::escposNaImpressoraDeRede() {
    test::ImpressoraDeRede impressora;
    QVERIFY(impressora.ok());
    // Print settings are set one by one through ajusta, each reopening the path settings.
    QVERIFY(ajusta(QStringLiteral("NFCE_Modelo_de_DANFCE"), 2));
    QVERIFY(ajusta(QStringLiteral("NFCE_Modelo_de_Impressora_ESC_POS"), 3));
    QVERIFY(ajusta(QStringLiteral("NFCE_Avanco_Impressora_ESC_POS"), 4));
    QVERIFY(ajusta(QStringLiteral("ZV_Largura_Danfce"), 0));
    QVERIFY(ajusta(QStringLiteral("NFCE_Nome_impressora_padrao"),
                   impressora.endereco()));
    const auto s = imprimedanfce(*m_ctx, contingenciaBA());
    QVERIFY2(s, qPrintable(s.error()));
    // Waits up to 5000 ms for the printer to have received one job.
    QVERIFY(impressora.esperaTrabalhos(1, 5000));
    const QByteArray recebido = impressora.trabalhos.at(0);

    // The job is the file "qfx.txt" as written, at the model's 40 columns, with the QR code as the
    // printer's own command; the offline note goes with the establishment's copy.
    const QByteArray arquivo = le(QDir(m_dir.path()).filePath(QStringLiteral("qfx.txt")));
    // The bytes received must equal qfx.txt exactly, so the file on disk and the job sent are the
    // same output.
    QCOMPARE(recebido, arquivo);
    const DanfceModelo m = lenfce(contingenciaBA()).value();
    QVERIFY(recebido.contains(qrcodeescpos(m.qrCode, QrNaImpressora::Nativo, 4)));
    QVERIFY(recebido.contains("EMITIDA EM CONTING"));
    QVERIFY(recebido.contains("Via do Consumidor") && recebido.contains("Via do Estabelecimento"));
    // The job ends with four CRLF pairs, as many as the advance set above.
    QVERIFY(recebido.endsWith("\r\n\r\n\r\n\r\n"));

    // A Bematech takes the image.
    QVERIFY(ajusta(QStringLiteral("NFCE_Modelo_de_Impressora_ESC_POS"), 0));
    QVERIFY(imprimedanfce(*m_ctx, contingenciaBA()));
    // Second job on the same printer, so the index of the new job is 1.
    QVERIFY(impressora.esperaTrabalhos(2, 5000));
    const QByteArray imagem = impressora.trabalhos.at(1);
    QVERIFY(imagem.contains(qrcodeescpos(m.qrCode, QrNaImpressora::Imagem, 4)));
    // This image job must not contain the byte sequence checked here.
    QVERIFY(!imagem.contains("\x1d(k"));
}

void TestDanfcePdf::impressoraDesconhecida() {
    // Listening on port 0 gets a free port from the system; closing the server right away leaves
    // nothing listening there, so the connection is refused.
    QTcpServer fechada;
    fechada.listen(QHostAddress::LocalHost, 0);
    const quint16 porta = fechada.serverPort();
    fechada.close();
    QVERIFY(ajusta(QStringLiteral("NFCE_Modelo_de_DANFCE"), 2));
    QVERIFY(ajusta(QStringLiteral("NFCE_Nome_impressora_padrao"),
                   QStringLiteral("socket://127.0.0.1:%1").arg(porta)));
    auto s = imprimedanfce(*m_ctx, contingenciaBA());
    QVERIFY(!s);
    QCOMPARE(s.error(), QStringLiteral("Impressora não encontrada"));

    // A page form on a queue the spooler does not know.
    QVERIFY(ajusta(QStringLiteral("NFCE_Modelo_de_DANFCE"), 0));
    // With preview off, the page form goes straight to the named queue instead of being shown.
    QVERIFY(ajusta(QStringLiteral("nfce_preview"), false));
    QVERIFY(ajusta(QStringLiteral("NFCE_Nome_impressora_padrao"), QStringLiteral("FILA-QUE-NAO-EXISTE")));
    s = imprimedanfce(*m_ctx, contingenciaBA());
    QVERIFY(!s);
    QCOMPARE(s.error(), QStringLiteral("Impressora não encontrada"));
}

void TestDanfcePdf::modeloSemImpressao() {
    QVERIFY(ajusta(QStringLiteral("NFCE_Modelo_de_DANFCE"), 7));
    QVERIFY(ajusta(QStringLiteral("NFCE_Nome_impressora_padrao"), QStringLiteral("FILA-QUE-NAO-EXISTE")));
    // qfx.txt is removed first, so its absence afterwards shows this call wrote none.
    QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("qfx.txt")));
    // Printing reports success even though the queue does not exist, because this model writes and
    // sends nothing.
    QVERIFY(imprimedanfce(*m_ctx, contingenciaBA()));
    QVERIFY(!QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("qfx.txt"))));
}

QTEST_MAIN(TestDanfcePdf)
#include "tst_danfce_pdf.moc"
