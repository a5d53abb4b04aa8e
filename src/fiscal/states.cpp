// The NFC-e consultation addresses of each state, in production and in homologation, as the states publish
// them in the national NFC-e portal (QR code address, then the key consultation address printed as urlChave).
#include "fiscal/states.h"

namespace quelvo::fiscal {

namespace {

constexpr UnidadeFederada Unidades[] = {
    {"RO", 11, "http://www.nfce.sefin.ro.gov.br/consultanfce/consulta.jsp",
     "www.sefin.ro.gov.br/nfce/consulta", "http://www.nfce.sefin.ro.gov.br/consultanfce/consulta.jsp",
     "www.sefin.ro.gov.br/nfce/consulta"},
    {"AC", 12, "http://www.sefaznet.ac.gov.br/nfce/qrcode", "www.sefaznet.ac.gov.br/nfce/consulta",
     "http://www.hml.sefaznet.ac.gov.br/nfce/qrcode", "www.sefaznet.ac.gov.br/nfce/consulta"},
    {"AM", 13, "https://sistemas.sefaz.am.gov.br/nfceweb/consultarNFCe.jsp",
     "www.sefaz.am.gov.br/nfce/consulta", "https://sistemas.sefaz.am.gov.br/nfceweb-hom/consultarNFCe.jsp",
     "www.sefaz.am.gov.br/nfce/consulta"},
    {"RR", 14, "https://www.sefaz.rr.gov.br/servlet/qrcode", "www.sefaz.rr.gov.br/nfce/consulta",
     "http://200.174.88.103:8080/nfce/servlet/qrcode", "www.sefaz.rr.gov.br/nfce/consulta"},
    {"PA", 15, "https://appnfc.sefa.pa.gov.br/portal/view/consultas/nfce/nfceForm.seam",
     "www.sefa.pa.gov.br/nfce/consulta",
     "https://appnfc.sefa.pa.gov.br/portal-homologacao/view/consultas/nfce/nfceForm.seam",
     "www.sefa.pa.gov.br/nfce/consulta"},
    {"AP", 16, "https://www.sefaz.ap.gov.br/nfce/nfcep.php", "www.sefaz.ap.gov.br/nfce/consulta",
     "https://www.sefaz.ap.gov.br/nfcehml/nfce.php", "www.sefaz.ap.gov.br/nfce/consulta"},
    {"TO", 17, "http://www.sefaz.to.gov.br/nfce/qrcode", "www.sefaz.to.gov.br/nfce/consulta",
     "http://homologacao.sefaz.to.gov.br/nfce/qrcode",
     "http://homologacao.sefaz.to.gov.br/nfce/consulta.jsf"},
    {"MA", 21, "http://www.nfce.sefaz.ma.gov.br/portal/consultarNFCe.jsp",
     "www.sefaz.ma.gov.br/nfce/consulta", "http://www.hom.nfce.sefaz.ma.gov.br/portal/consultarNFCe.jsp",
     "www.sefaz.ma.gov.br/nfce/consulta"},
    {"PI", 22, "http://www.sefaz.pi.gov.br/nfce/qrcode", "www.sefaz.pi.gov.br/nfce/consulta",
     "http://www.sefaz.pi.gov.br/nfce/qrcode", "www.sefaz.pi.gov.br/nfce/consulta"},
    {"CE", 23, "http://nfce.sefaz.ce.gov.br/pages/ShowNFCe.html", "www.sefaz.ce.gov.br/nfce/consulta",
     "http://nfceh.sefaz.ce.gov.br/pages/ShowNFCe.html", "www.sefaz.ce.gov.br/nfce/consulta"},
    {"RN", 24, "http://nfce.set.rn.gov.br/consultarNFCe.aspx", "www.set.rn.gov.br/nfce/consulta",
     "http://hom.nfce.set.rn.gov.br/consultarNFCe.aspx", "www.set.rn.gov.br/nfce/consulta"},
    {"PB", 25, "http://www.sefaz.pb.gov.br/nfce", "www.sefaz.pb.gov.br/nfce/consulta",
     "http://www.sefaz.pb.gov.br/nfcehom", "www.sefaz.pb.gov.br/nfcehom"},
    {"PE", 26, "http://nfce.sefaz.pe.gov.br/nfce/consulta", "nfce.sefaz.pe.gov.br/nfce/consulta",
     "http://nfcehomolog.sefaz.pe.gov.br/nfce/consulta", "nfce.sefaz.pe.gov.br/nfce/consulta"},
    {"AL", 27, "http://nfce.sefaz.al.gov.br/QRCode/consultarNFCe.jsp", "www.sefaz.al.gov.br/nfce/consulta",
     "http://nfce.sefaz.al.gov.br/QRCode/consultarNFCe.jsp", "www.sefaz.al.gov.br/nfce/consulta"},
    {"SE", 28, "http://www.nfce.se.gov.br/nfce/qrcode", "http://www.nfce.se.gov.br/nfce/consulta",
     "http://www.hom.nfe.se.gov.br/nfce/qrcode", "http://www.hom.nfe.se.gov.br/nfce/consulta"},
    {"BA", 29, "http://nfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
     "http://www.sefaz.ba.gov.br/nfce/consulta", "http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
     "http://hinternet.sefaz.ba.gov.br/nfce/consulta"},
    {"MG", 31, "https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
     "https://portalsped.fazenda.mg.gov.br/portalnfce",
     "https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
     "https://hportalsped.fazenda.mg.gov.br/portalnfce"},
    {"ES", 32, "http://app.sefaz.es.gov.br/ConsultaNFCe/qrcode.aspx", "www.sefaz.es.gov.br/nfce/consulta",
     "http://homologacao.sefaz.es.gov.br/ConsultaNFCe/qrcode.aspx", "www.sefaz.es.gov.br/nfce/consulta"},
    {"RJ", 33, "https://consultadfe.fazenda.rj.gov.br/consultaNFCe/QRCode",
     "www.fazenda.rj.gov.br/nfce/consulta", "http://www4.fazenda.rj.gov.br/consultaNFCe/QRCode",
     "www.fazenda.rj.gov.br/nfce/consulta"},
    {"SP", 35, "https://www.nfce.fazenda.sp.gov.br/qrcode",
     "https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica",
     "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode",
     "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"},
    {"PR", 41, "http://www.fazenda.pr.gov.br/nfce/qrcode", "http://www.fazenda.pr.gov.br/nfce/consulta",
     "http://www.fazenda.pr.gov.br/nfce/qrcode", "http://www.fazenda.pr.gov.br/nfce/consulta"},
    {"SC", 42, "https://sat.sef.sc.gov.br/nfce/consulta", "https://sat.sef.sc.gov.br/nfce/consulta",
     "https://hom.sat.sef.sc.gov.br/nfce/consulta", "https://hom.sat.sef.sc.gov.br/nfce/consulta"},
    {"RS", 43, "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx", "www.sefaz.rs.gov.br/nfce/consulta",
     "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx", "www.sefaz.rs.gov.br/nfce/consulta"},
    {"MS", 50, "http://www.dfe.ms.gov.br/nfce/qrcode", "http://www.dfe.ms.gov.br/nfce/consulta",
     "http://www.dfe.ms.gov.br/nfce/qrcode", "http://www.dfe.ms.gov.br/nfce/consulta"},
    {"MT", 51, "http://www.sefaz.mt.gov.br/nfce/consultanfce", "http://www.sefaz.mt.gov.br/nfce/consultanfce",
     "http://homologacao.sefaz.mt.gov.br/nfce/consultanfce",
     "http://homologacao.sefaz.mt.gov.br/nfce/consultanfce"},
    {"GO", 52, "https://nfeweb.sefaz.go.gov.br/nfeweb/sites/nfce/danfeNFCe",
     "www.sefaz.go.gov.br/nfce/consulta", "https://nfewebhomolog.sefaz.go.gov.br/nfeweb/sites/nfce/danfeNFCe",
     "www.nfce.go.gov.br/post/ver/214413/consulta-nfc-e-homologacao"},
    {"DF", 53, "http://www.fazenda.df.gov.br/nfce/qrcode", "www.fazenda.df.gov.br/nfce/consulta",
     "http://dec.fazenda.df.gov.br/ConsultarNFCe.aspx", "www.fazenda.df.gov.br/nfce/consulta"},
};

} // namespace

QString UnidadeFederada::urlQrCode(Ambiente a) const {
    return QString::fromLatin1(a == Ambiente::Producao ? qrProducao : qrHomologacao);
}

QString UnidadeFederada::urlChave(Ambiente a) const {
    return QString::fromLatin1(a == Ambiente::Producao ? chaveProducao : chaveHomologacao);
}

const UnidadeFederada* unidadefederada(QStringView sigla) {
    const QString s = sigla.trimmed().toString().toUpper();
    for (const UnidadeFederada& u : Unidades)
        if (s == QLatin1StringView(u.sigla)) return &u;
    return nullptr;
}

const UnidadeFederada* unidadefederada(int codigo) {
    for (const UnidadeFederada& u : Unidades)
        if (u.codigo == codigo) return &u;
    return nullptr;
}

} // namespace quelvo::fiscal
