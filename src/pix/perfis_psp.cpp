// The provider rows of the terminal's settings.
#include "pix/perfis_psp.h"

#include <QFileInfo>

namespace quelvo::pix {

namespace {

// The `path` fields of one row; empty where the row has none.
struct CamposPsp {
    const char* nome;
    bool adaptadorProprio; // no PIX key, or a token-only protocol: not the standard API
    // Each name below is a column of the settings row. An empty string means the provider has no
    // such column, and `texto` returns empty without reading the row.
    const char* chave;
    const char* clientId;
    const char* clientSecret;
    const char* chaveDesenvolvedor;
    const char* pfx;
    const char* senhaPfx;
    const char* cert;
    const char* chavePriv;
    const char* certRaiz;
};

// Indexed by `pix_psp_atual`: a row's position is the provider's number. The 17 rows give numbers
// 0-16, so inserting or reordering rows changes which provider a stored number means.
const CamposPsp kPsps[] = {
    {"Shipay", true, "", "Pix_PSPShipay_ClienteID", "pix_PSPShipay_SecretKey", "", "", "", "", "", ""},
    {"Banco do Brasil", false, "Pix_PSPBB_Chave", "pix_PSPBB_ClienteID", "pix_PSPBB_ClientSecret",
     "pix_PSPBB_DevKey", "pix_PSPBB_arq_PFX", "pix_PSPBB_Senha", "", "", ""},
    {"Itaú", false, "Pix_PSPItau_chave", "pix_PSPItau_ClientId", "pix_PSPItau_ClientSecret", "", "", "",
     "pix_PSPItau_arqCert", "", ""},
    {"Santander", false, "Pix_PSPSantander_chave", "pix_PSPSantander_ConsumerKey",
     "pix_PSPSantander_ConsumerSecret", "", "pix_PSPSantander_arqPFX", "pix_PSPSantander_senhaPFX", "", "",
     ""},
    {"Sicredi", false, "Pix_PSPSicredi_chave", "Pix_PSPSicredi_ClienteID", "Pix_PSPSicredi_ClientSecret", "",
     "", "", "Pix_PSPSicredi_arqcert", "Pix_PSPSicredi_arqchavePriv", ""},
    {"Sicoob", false, "Pix_PSPSicoob_chave", "Pix_PSPSicoob_ClienteID", "", "", "", "",
     "Pix_PSPSicoob_arqcert", "Pix_PSPSicoob_arqchavePriv", ""},
    {"PagSeguro", false, "Pix_PSPPagSeguro_chave", "Pix_PSPPagSeguro_ClientID",
     "Pix_PSPPagSeguro_ClientSecret", "", "", "", "Pix_PSPPagSeguro_arqcert", "Pix_PSPPagSeguro_arqchavePriv",
     ""},
    {"Gerencianet", false, "Pix_PSPGerencia_chave", "Pix_PSPGerencia_ClientID",
     "Pix_PSPGerencia_ClientSecret", "", "Pix_PSPGerencia_arqPFX", "", "", "", ""},
    {"Bradesco", false, "Pix_PSPBradesco_chave", "Pix_PSPBradesco_ClientID", "Pix_PSPBradesco_ClientSecret",
     "", "Pix_PSPBradesco_arqPFX", "Pix_PSPBradesco_senhaPFX", "", "", ""},
    {"PixPDV", true, "", "", "Pix_PSPPixPdv_SecretKey", "", "", "", "", "", ""},
    {"Inter", false, "Pix_PSPInter_chave", "Pix_PSPInter_ClientId", "Pix_PSPInter_ClientSecret", "", "", "",
     "Pix_PSPInter_Cert", "Pix_PSPInter_ChavePriv", ""},
    {"Ailos", false, "Pix_PSPAilos_chave", "Pix_PSPAilos_ClientId", "Pix_PSPAilos_ClientSecret", "", "", "",
     "Pix_PSPAilos_Cert", "Pix_PSPAilos_ChavePriv", "Pix_PSPAilos_CertRoot"},
    {"Matera", false, "Pix_PSPMatera_chave", "Pix_PSPMatera_ClientId", "Pix_PSPMatera_ClientSecret", "", "",
     "", "Pix_PSPMatera_arqCert", "Pix_PSPMatera_arqChavePriv", ""},
    {"Cielo", false, "Pix_PSPCielo_chave", "Pix_PSPCielo_ClientId", "Pix_PSPCielo_ClientSecret", "", "", "",
     "Pix_PSPCielo_ArqCert", "Pix_PSPCielo_ArqChavePriv", ""},
    {"Mercado Pago", true, "Pix_PSPMp_chave", "", "", "", "", "", "", "", ""},
    {"Gate2All", true, "", "", "", "", "", "", "", "", ""},
    {"Banrisul", false, "Pix_PSPBanri_Chave", "Pix_PSPBanri_ClientID", "Pix_PSPBanri_ClientSecret", "",
     "Pix_PSPBanri_ArqPFX", "Pix_PSPBanri_SenhaPFX", "", "", ""},
};

const CamposPsp* campos(int psp) {
    // The default -1 (setting missing), negative numbers and numbers past the last row all give
    // nullptr. Callers treat nullptr as "no provider".
    return psp >= 0 && psp < int(std::size(kPsps)) ? &kPsps[psp] : nullptr;
}

QString texto(const store::Row& path, const char* campo) {
    // An empty column name is detected by its first character. The value is trimmed, so a value
    // made only of spaces counts as missing.
    return *campo ? path.text(QString::fromLatin1(campo)).trimmed() : QString();
}

Error recusa(const QString& motivo) {
    // Example: the motive "tempo da cobrança não configurado" becomes the unavailable text
    // followed by " (tempo da cobrança não configurado)".
    return fail(pixIndisponivel() + QStringLiteral(" (") + motivo + QLatin1Char(')'));
}

} // namespace

QString pixIndisponivel() {
    return QStringLiteral("Pagamento eletrônico (PIX) não disponível neste terminal !");
}

QString nomePsp(int psp) {
    const CamposPsp* c = campos(psp);
    return c ? QString::fromUtf8(c->nome) : QString();
}

// No profile is returned for any provider. The one-argument `configuracaoPsp` therefore refuses
// every standard-API provider, and only the two-argument form with a supplied profile can succeed.
std::optional<PerfilPsp> perfilVerificado(int) {
    // No provider's endpoints (API base, token address, authentication style) have been checked against
    // its own documentation yet; a profile goes here only once they are.
    return std::nullopt;
}

Result<ConfigPsp> configuracaoPsp(const store::Row& path) {
    // Order of refusals: an unknown number gives the plain unavailable text, a provider with its
    // own adapter is named as unserved, and one without a verified profile is named as unchecked.
    const int psp = int(path.integer(QStringLiteral("pix_psp_atual"), -1));
    const CamposPsp* c = campos(psp);
    if (!c) return fail(pixIndisponivel());
    if (c->adaptadorProprio)
        return recusa(QStringLiteral("o PSP %1 ainda não é atendido por este terminal").arg(nomePsp(psp)));
    const auto perfil = perfilVerificado(psp);
    if (!perfil)
        return recusa(
            QStringLiteral("o PSP %1 ainda não tem perfil conferido neste terminal").arg(nomePsp(psp)));
    return configuracaoPsp(path, *perfil);
}

Result<ConfigPsp> configuracaoPsp(const store::Row& path, const PerfilPsp& perfil) {
    // The provider checks are repeated because this overload is also called directly with a
    // profile.
    const int psp = int(path.integer(QStringLiteral("pix_psp_atual"), -1));
    const CamposPsp* c = campos(psp);
    if (!c) return fail(pixIndisponivel());
    if (c->adaptadorProprio)
        return recusa(QStringLiteral("o PSP %1 ainda não é atendido por este terminal").arg(nomePsp(psp)));
    ConfigPsp cfg;
    cfg.psp = psp;
    cfg.nome = nomePsp(psp);
    cfg.expiracao = int(path.integer(QStringLiteral("pix_timeout_cobranca"), 0));
    // A missing `pix_timeout_cobranca` reads as 0 and is refused. The expiry must be a positive
    // number of seconds.
    if (cfg.expiracao <= 0) return recusa(QStringLiteral("tempo da cobrança não configurado"));
    cfg.chave = texto(path, c->chave);
    auto& k = cfg.credenciais;
    k.clientId = texto(path, c->clientId);
    k.clientSecret = texto(path, c->clientSecret);
    k.chaveDesenvolvedor = texto(path, c->chaveDesenvolvedor);
    // A secret is required only when the provider has a secret column. Sicoob has none, so an
    // empty secret passes, while its key and client id are still required.
    const bool faltaSegredo = *c->clientSecret && k.clientSecret.isEmpty();
    if (cfg.chave.isEmpty() || k.clientId.isEmpty() || faltaSegredo ||
        (!perfil.parametroChaveDesenvolvedor.isEmpty() && k.chaveDesenvolvedor.isEmpty()))
        return recusa(QStringLiteral("configuração do PSP %1 incompleta").arg(cfg.nome));
    const QString pfx = texto(path, c->pfx);
    const QString cert = texto(path, c->cert);
    // A PFX column takes precedence over PEM. The PFX password is read as stored, without
    // trimming. Gerencianet has no password column and passes an empty one. A row with neither PFX
    // nor certificate columns leaves the certificate unset.
    if (*c->pfx) {
        if (pfx.isEmpty()) return recusa(QStringLiteral("configuração do PSP %1 incompleta").arg(cfg.nome));
        auto carregado =
            carregaPfx(pfx, *c->senhaPfx ? path.text(QString::fromLatin1(c->senhaPfx)) : QString());
        if (!carregado) return recusa(carregado.error());
        k.certificado = carregado.value();
    } else if (*c->cert) {
        if (cert.isEmpty()) return recusa(QStringLiteral("configuração do PSP %1 incompleta").arg(cfg.nome));
        // The private key path may be empty; Itaú's row has no key column.
        auto carregado = carregaPem(cert, texto(path, c->chavePriv));
        if (!carregado) return recusa(carregado.error());
        k.certificado = carregado.value();
    }
    // Only a row with a root column (Ailos) adds extra authorities, read as PEM from the given
    // path.
    if (const QString raiz = texto(path, c->certRaiz); !raiz.isEmpty())
        k.autoridades = QSslCertificate::fromPath(raiz, QSsl::Pem);
    // A proxy is set only when the host is non-empty. A missing port reads as 0, and the user and
    // password are passed untrimmed.
    if (const QString host = path.text(QStringLiteral("pix_proxy_host")).trimmed(); !host.isEmpty())
        k.proxy = QNetworkProxy(
            QNetworkProxy::HttpProxy, host, quint16(path.integer(QStringLiteral("pix_proxy_porta"), 0)),
            path.text(QStringLiteral("pix_proxy_usuario")), path.text(QStringLiteral("pix_proxy_senha")));
    // The client's timeout is replaced only by a positive `pix_TimeOut`; otherwise the credentials
    // keep their default.
    if (const int t = int(path.integer(QStringLiteral("pix_TimeOut"), 0)); t > 0) k.timeoutMs = t;
    return cfg;
}

std::unique_ptr<ClientePsp> criaClientePsp(const ConfigPsp& config, const PerfilPsp& perfil) {
    // The profile is copied so an empty name can take the provider's name without changing the
    // caller's profile.
    PerfilPsp p = perfil;
    if (p.nome.isEmpty()) p.nome = config.nome;
    return std::make_unique<ClientePixApi>(p, config.credenciais);
}

} // namespace quelvo::pix
