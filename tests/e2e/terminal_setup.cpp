// Demo terminal set-up for the end-to-end tests.
#include "terminal_setup.h"

#include "fiscal/fiscal_config.h"

namespace quelvo::e2e {

Status ligaImpressora(store::Database& local, const QString& impressora) {
    // Adds the printer model row; if that fails, its Status is returned and nothing else is
    // written.
    if (auto s = local.execute(QStringLiteral(
            "INSERT INTO iescpos (descricao,inicializar,ativa_negrito,desativa_negrito,ativa_comprimido,"
            "desativa_comprimido,ativa_expandido,desativa_expandido,guilhotina,gaveta,barras,avanco,"
            "largura,largura_comprimido,pagina_codigo) VALUES ('ESC/POS 80mm CP850','#27#64#27#116#2',"
            "'#27#69#1','#27#69#0','#27#33#1','#27#33#0','#27#33#32','#27#33#0','#29#86#66#0',"
            "'#27#112#0#25#250','#29#107#2',4,40,56,'CP850')"));
        !s)
        return s;
    // The new model's code is read as the highest codigo in iescpos, so this relies on the row
    // just inserted holding the maximum.
    auto modelo = local.scalar(QStringLiteral("SELECT MAX(codigo) FROM iescpos"));
    if (!modelo) return fail(modelo.error());
    // Has no WHERE clause, so every path row gets the model code twice (roll printer and ESC/POS
    // DANFCe) and `impressora` twice, with preview and second copy set to false.
    return local.execute(QStringLiteral("UPDATE path SET ZV_formatroco=?,ZV_formatroca=?,ZV_Nome_Impressora_80mm=?,"
                                        "ZV_Impressora_modelo=?,NFCE_Modelo_de_DANFCE=2,"
                                        "NFCE_Modelo_de_Impressora_ESC_POS=?,NFCE_Nome_impressora_padrao=?,"
                                        "ZV_Largura_Danfce=0,nfce_preview=?,nfce_segunda_via=?"),
                         {QStringLiteral("DINHEIRO"), QStringLiteral("VALE TROCA"), impressora, modelo.value(),
                          modelo.value(), impressora, false, false});
}

Status ligaFiscal(store::Database& local, const QString& pasta, const QString& pfx, const QString& senha,
                  const QString& esquemas) {
    // The certificate settings are written first; if that fails, the fiscal configuration is not
    // saved.
    if (auto s = local.execute(QStringLiteral("UPDATE path SET tipo_certificado=1,Pasta_arquivo_PFX=?,"
                                              "Senha_Certificado_PFX=?,NFe_Pasta_Schemas=?"),
                               {pfx, senha, esquemas});
        !s)
        return s;
    // Starts from a default ConfNF, sets only the retry interval and the timeout, and saves it for
    // the folder `pasta`.
    fiscal::ConfNF conf;
    conf.IntervaloTentativas = 10;
    conf.TimeOut = 2000;
    return fiscal::gravaconfnf(pasta, conf);
}

} // namespace quelvo::e2e
