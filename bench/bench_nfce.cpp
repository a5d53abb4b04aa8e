// The NFC-e of one 50-item sale: assembling it from the store, signing it and adding its QR code, beside
// `xmlsec1 --sign` of the same unsigned document in the same run.
//
// Variants (SQLite store in a temporary folder, homologation of São Paulo, a 2048-bit test certificate):
//   montagem_assinatura_qrcode  the groups read from the store and filled, the XML written, signed, the QR
//                               code computed and infNFeSupl put in (the configuration read once before)
//   montagem                    the same without the signature and the QR code
//   assinatura                  our signature alone, of the unsigned document
//   xmlsec1_sign                the xmlsec1 command signing that document (process start and PKCS#12
//                               reading included, as anyone calling the tool pays them)
//   validacao_esquema           the schema check of the signed document (schemas compiled once)
//   montanfce                   the whole call: configuration and certificate, assembly, number, signature,
//                               QR code and schema check
#include "fiscal/nfce_assembly_p.h"
#include "fiscal/nfce_xml.h"
#include "fiscal/qrcode.h"
#include "fiscal/xmldsig_p.h"
#include "nfce_fixture.h"

#include "common/text.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>

using namespace quelvo;
using namespace quelvo::fiscal;

namespace {

constexpr qint64 Venda = 500;
constexpr int Itens = 50;

// The sale: 45 products of their own and the fixture's five, one line each, paid in cash.
bool vendaDeCinquentaItens(test::LojaFiscal& loja) {
    Decimal total;
    for (int i = 0; i < Itens; ++i) {
        qint64 codigo = i + 1;
        if (i >= 5) {
            codigo = 100 + i;
            const QString base = QStringLiteral("78910002%1").arg(codigo, 4, 10, QLatin1Char('0'));
            if (!test::insere(loja.banco(), "produtos",
                              {{"codigo", codigo},
                               {"ref", QStringLiteral("P%1").arg(codigo)},
                               {"descricao", QStringLiteral("PRODUTO DE TESTE NUMERO %1").arg(codigo)},
                               {"un", QStringLiteral("UN")},
                               {"barra", base + QString::number(*digitoean(base))},
                               {"ncm", QStringLiteral("21069090")},
                               {"venda", test::dec("3.75")}}))
                return false;
        }
        const Decimal valor = Decimal::fromUnits(3'750'000 + i * 10'000);
        const Decimal qtde = i % 7 == 0 ? Decimal::fromUnits(1'250'000) : Decimal(2);
        total += (qtde * valor).rounded(2, RoundingMode::HalfEven);
        if (!loja.item(Venda, i + 1, codigo, qtde.toString().toLatin1().constData(),
                       valor.toString().toLatin1().constData()))
            return false;
    }
    const QByteArray t = total.toPlain(2).toLatin1();
    return loja.venda(Venda, 1, t.constData(), t.constData()) &&
           loja.pagamento(Venda, 1, QStringLiteral("DINHEIRO"), t.constData());
}

OpcoesNFCe opcoes(ServicosXml* xml) {
    OpcoesNFCe o;
    o.numero = Venda;
    o.verProc = QStringLiteral("Z.V. v.1.0.0.0");
    o.geradorCodigo = [] { return quint32(48213570); };
    o.servicos = xml;
    return o;
}

// The document as montanfce builds it, up to the unsigned XML.
DocumentoNFCe monta(TerminalContext& ctx, const ConfiguracaoNFCe& cfg, const OpcoesNFCe& o,
                    benchmark::State& st) {
    Montagem m{.ctx = ctx, .cfg = cfg, .opcoes = o, .venda = Venda};
    m.cupom = ctx.banco().firstRow(QStringLiteral("SELECT * FROM cupom WHERE numero=?"), {Venda}).value();
    m.emissao = ctx.clock().now();
    if (auto s = montadocumento(m); !s) st.SkipWithError(qPrintable(s.error()));
    if (auto s = montaide(m, Venda); !s) st.SkipWithError(qPrintable(s.error()));
    return std::move(m.nfe);
}

QByteArray comModelo(const QByteArray& xml, const QString& chave) {
    // The signature template as our signer inserts it, for the xmlsec1 command.
    QByteArray t = xml;
    t.insert(t.lastIndexOf("</NFe>"), modeloAssinatura("NFe" + chave.toLatin1()));
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir pasta;
    test::CertificadosDeTeste certs;
    QString why;
    if (!QFileInfo::exists(test::pastaEsquemas())) {
        std::fprintf(stderr, "the schemas are missing: %s\n",
                     qPrintable(test::pastaEsquemas()));
        return 1;
    }
    if (!test::geraCertificados(pasta.path(), test::CnpjLoja, &certs, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    test::LojaFiscal loja;
    if (!loja.prepara(QStringLiteral("sqlite"), certs, &why) || !vendaDeCinquentaItens(loja)) {
        std::fprintf(stderr, "the shop could not be prepared: %s\n", qPrintable(why));
        return 1;
    }
    ServicosXml xml;
    auto cfg = configuranfce(*loja.ctx);
    if (!xml.status() || !cfg) {
        std::fprintf(stderr, "%s\n", qPrintable(cfg ? xml.status().error() : cfg.error()));
        return 1;
    }
    const OpcoesNFCe o = opcoes(&xml);
    TerminalContext& ctx = *loja.ctx;
    const ConfiguracaoNFCe& c = cfg.value();

    // The unsigned and signed documents for the variants that start from them.
    auto inteira = montanfce(ctx, Venda, o);
    if (!inteira) {
        std::fprintf(stderr, "%s\n", qPrintable(inteira.error()));
        return 1;
    }
    const QByteArray semAssinatura = inteira->xmlSemAssinatura;
    const QByteArray assinado = inteira->xml;
    const QString entrada = pasta.filePath(QStringLiteral("nfce-modelo.xml"));
    {
        QFile f(entrada);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(comModelo(semAssinatura, inteira->chave));
    }

    benchmark::RegisterBenchmark("nfce50/montagem_assinatura_qrcode", [&](benchmark::State& st) {
        for (auto _ : st) {
            DocumentoNFCe d = monta(ctx, c, o, st);
            const QByteArray x = xmlnfce(d);
            auto a = xml.assina(x, *c.certificado);
            if (!a) {
                st.SkipWithError(qPrintable(a.error()));
                break;
            }
            const QString url =
                urlqrcode(c.uf->urlQrCode(c.ambiente), parametrosonline(d.chave, c.ambiente, c.idCsc), c.csc);
            auto completo = xml.incluisupl(a->xml, url, c.uf->urlChave(c.ambiente));
            benchmark::DoNotOptimize(completo);
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("nfce50/montagem", [&](benchmark::State& st) {
        for (auto _ : st) {
            DocumentoNFCe d = monta(ctx, c, o, st);
            benchmark::DoNotOptimize(xmlnfce(d));
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("nfce50/assinatura", [&](benchmark::State& st) {
        for (auto _ : st)
            benchmark::DoNotOptimize(xml.assina(semAssinatura, *c.certificado));
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("nfce50/xmlsec1_sign", [&](benchmark::State& st) {
        const QString saida = pasta.filePath(QStringLiteral("nfce-xmlsec1.xml"));
        for (auto _ : st) {
            QProcess p;
            p.start(QStringLiteral("xmlsec1"),
                    {QStringLiteral("--sign"), QStringLiteral("--pkcs12"), certs.pfx, QStringLiteral("--pwd"),
                     certs.senha, QStringLiteral("--id-attr:Id"),
                     QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"), QStringLiteral("--output"),
                     saida, entrada});
            if (!p.waitForFinished(60000) || p.exitCode() != 0) {
                st.SkipWithError(p.readAllStandardError().constData());
                break;
            }
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("nfce50/validacao_esquema", [&](benchmark::State& st) {
        for (auto _ : st)
            benchmark::DoNotOptimize(xml.valida(assinado, c.pastaSchemas));
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("nfce50/montanfce", [&](benchmark::State& st) {
        for (auto _ : st) {
            auto r = montanfce(ctx, Venda, o);
            if (!r) {
                st.SkipWithError(qPrintable(r.error()));
                break;
            }
        }
    })->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
