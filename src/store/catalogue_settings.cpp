// Settings tables: the shop's record (sistema) and this terminal's own record (path).
#include "store/catalogue.h"

namespace quelvo::store {

std::vector<TableDef> settingsTables() {
    using enum ColumnType;
    return {
        // One row. endereco_completo is joined from the address parts when shown, and the technical
        // responsible party's cnpj is looked up in cliente; neither is stored.
        TableDef{.name = "sistema",
                 .db = Db::Shared,
                 .columns = {{"codigo", Integer},
                             {"fantasia", Text, 60},
                             {"razao", Text, 100},
                             {"cnpj", Text, 20},
                             {"ie", Text, 20},
                             {"endereco", Text, 60},
                             {"nro", Text, 10},
                             {"complemento", Text, 15},
                             {"bairro", Text, 30},
                             {"cidade", Text, 30},
                             {"uf", Text, 2},
                             {"cep", Text, 9},
                             {"telefone", Text, 60},
                             {"email", Text, 60},
                             {"pagina", Text, 60},
                             {"juro", Numeric},
                             {"mora", Numeric},
                             {"multa", Numeric},
                             {"tolerancia", Integer},
                             {"movimento", Integer},
                             {"contacaixa", Integer},
                             {"contasangria", Integer},
                             {"nf", Integer},
                             {"filial", Integer},
                             {"ccvenda", Integer},
                             {"cccompra", Integer},
                             {"ccdespesas", Integer},
                             {"cccaixa", Integer},
                             {"ccfinanceiras", Integer},
                             {"numero_nfce", Integer},
                             {"desc_compl1_prod", Text, 15},
                             {"desc_compl2_prod", Text, 15},
                             {"balanca_mascara_leitura", Text, 20},
                             {"codigo_cliente_responsavel_tecnico", Integer},
                             // Numbering counters; each only ever rises.
                             {"OS_Numero_sequencial", Integer},
                             {"CUPOM_Numero_sequencial", Integer},
                             {"CLI_Numero_sequencial", Integer},
                             {"CR_Numero_sequencial", Integer},
                             {"PROD_Numero_sequencial", Integer},
                             {"COMPRA_Numero_sequencial", Integer},
                             {"NFCe_Numero_sequencial", Integer}}},

        // One row. Groups that the terminal never reads are kept so the back office finds them.
        TableDef{.name = "path",
                 .db = Db::Local,
                 .columns =
                     {
                         // Where the shared store is.
                         {"dados", Text, 200},
                         {"local", Boolean},
                         {"ipserver", Text, 30},
                         {"hostserver", Text, 30},
                         {"banco", Text, 30},
                         {"portabanco", Text, 10},
                         {"user", Text, 30},
                         {"pw", Text, 30},

                         // Previews.
                         {"preview", Boolean},
                         {"nfce_preview", Boolean},
                         {"nfe_preview", Boolean},

                         // Labels of the sale's free identifiers.
                         {"id", Text, 20},
                         {"idpdv1", Text, 15},
                         {"idpdv2", Text, 15},
                         {"idpdv3", Text, 15},
                         {"idpdv4", Text, 15},

                         // Label printer.
                         {"modelo_etiquetadora", Integer},
                         {"porta_etiquetadora", Text, 100},

                         {"Alterar_qtde_produto", Boolean},

                         // NFC-e printing.
                         {"NFCE_Nome_impressora_padrao", Text, 100},
                         {"NFCE_Modelo_de_DANFCE", Integer},
                         {"NFCE_Modelo_de_Impressora_ESC_POS", Integer},
                         {"NFCE_Avanco_Impressora_ESC_POS", Integer},
                         {"NFCE_danfce_modelo", Integer},
                         {"NFCE_Baud_Porta_DANFE_ESC_POS", Integer},
                         {"NFCE_Fiscal_NaoFiscal", Integer},
                         {"nfce_porta_40", Text, 100},
                         {"NFCE_modelo_impressora_ESC_POS", Text, 100},
                         {"NFCe_Pasta_Logo", Text, 100},
                         {"nfce_segunda_via", Boolean},
                         {"NFCE_Processar_Pendecias_Automaticamente", Boolean},
                         {"reserva_nfce_ptef", Boolean},

                         // NF-e and the signing certificate.
                         {"nfe_danfe_modelo", Integer},
                         {"NFe_Pasta_Logo", Text, 100},
                         {"NFe_Pasta_Marca_Agua", Text, 100},
                         {"NFe_Pasta_XML", Text, 100},
                         {"NFe_Pasta_Schemas", Text, 100},
                         {"NFe_Nome_Impressora", Text, 100},
                         {"Pasta_arquivo_PFX", Text, 100},
                         {"tipo_certificado", Integer},
                         {"Senha_Certificado_PFX", Text, 20},
                         // The back office's NF-e program: the command the sale-finished screen starts
                         // after it wrote the sale number into "nfe_cupom.ini".
                         {"NFe_Programa", Text, 200},

                         // Receipt printers. A printer name is a CUPS queue ("cups:QUEUE" or the bare
                         // queue name), a network printer ("socket://host:port") or a device file
                         // ("/dev/usb/lp0").
                         {"ZV_Nome_Impressora_80mm", Text, 100},
                         {"OS_Nome_Impressora_80mm", Text, 100},
                         {"ZV_Impressora_modelo", Integer},
                         {"OS_Impressora_modelo", Integer},
                         {"ZV_Largura_Danfce", Integer},
                         {"ZV_termo_cupom80mm_1", Text, 48},
                         {"ZV_termo_cupom80mm_2", Text, 48},
                         {"ZV_termo_cupom80mm_3", Text, 48},
                         {"ZV_termo_cupom80mm_4", Text, 48},
                         {"ZV_Imprimir_Codigo_de_Barra_Comprovante", Boolean},
                         {"PREVENDA_Imprimir_Cod_Barras", Boolean},

                         // The store-network web service: the address of the list that names it,
                         // read at start-up, and the address used when the list cannot be read.
                         {"ZV_Url_Lista_Servicos", Text, 200},
                         {"ZV_Host_Servicos", Text, 100},

                         // Camera.
                         {"CAMERA_Host_IP", Text, 100},
                         {"CAMERA_qualidade", Integer},

                         // Checkout scale (modelo 0 = none).
                         {"Balanca_Checkout_modelo", Integer},
                         {"Balanca_Checkout_porta", Text, 10},
                         {"Balanca_Checkout_porta_Baud", Integer},
                         {"Balanca_Checkout_Data_bits", Integer},
                         {"Balanca_Checkout_Paridade", Integer},
                         {"Balanca_Checkout_Stop_bits", Integer},
                         {"Balanca_Checkout_intervalo", Integer},
                         {"Balanca_Checkout_Handshack", Integer},

                         // Terminal behaviour.
                         {"ZV_formaoperacao", Integer},
                         {"ZV_prevenda", Boolean},
                         {"ZV_baixarestoqueprevenda", Boolean},
                         {"ZV_Ativar_Conferencia_de_PreVenda", Boolean},
                         {"ZV_Solicitar_Vendedor", Boolean},
                         {"ZV_Solicitar_Cliente", Boolean},
                         {"ZV_Fechar_Tela_de_Fim_Automatico", Boolean},
                         {"ZV_Emitir_NFCe_Automatico", Boolean},
                         {"ZV_Imprimir_Cupom_Automatico", Boolean},
                         {"ZV_Fechar_Tela_Documentos", Boolean},
                         {"ZV_formatroca", Text, 21},
                         {"ZV_formatroco", Text, 21},
                         {"ZV_mostrar_custo_no_ZV", Boolean},
                         {"ZV_Atualizar_Preco_Produtos_em_inventario", Boolean},
                         {"ZV_Editar_Valor_de_Venda", Boolean},
                         {"ZV_Mostrar_Mensagem_Estoque_baixo", Boolean},
                         {"ZV_Senha_Vender_Sem_Estoque", Boolean},
                         {"ZV_Habilitar_Range_Codigo_de_Barras", Boolean},
                         {"ZV_Processar_Receitas_Geral", Boolean},
                         {"ZV_Nao_Controlar_Limite_vl_minimo", Boolean},
                         {"ZV_Editar_Taxa_Encargos", Boolean},
                         {"ZV_Usar_Logo_na_Tela", Boolean},
                         {"ZV_infos_prod", Boolean},
                         {"ZV_block_altera_descricao_prod", Boolean},
                         {"alerta_aniver", Integer},

                         // Card payments.
                         {"TEF_Pasta_Integrar", Text, 80},
                         {"paygotef", Boolean},
                         {"paygoqrcode", Integer},
                         {"paygo_codEmpresa", Text, 20},
                         {"paygo_codFilial", Text, 20},
                         {"paygo_codTerminal", Text, 20},
                         {"paygo_Operador", Text, 20},
                         {"paygo_portaPinPad", Text, 20},
                         {"paygo_enderecoServidor", Text, 60},
                         {"paygo_comprovante_reduzido", Boolean},
                         // The vendor's TEF library of this terminal (a file path).
                         {"paygo_biblioteca", Text, 200},
                         {"perguntar_segunda_via_payer", Boolean},

                         // PIX: receiver, time-outs, proxy and where the QR code goes.
                         {"pix_psp_atual", Integer},
                         {"pix_TimeOut", Integer},
                         {"pix_timeout_cobranca", Integer},
                         {"Pix_TipoChave", Integer},
                         {"pix_QRCode", Integer},
                         {"pix_proxy_porta", Integer},
                         {"pix_nomerecebedor", Text, 100},
                         {"pix_cep", Text, 9},
                         {"pix_cidade", Text, 30},
                         {"pix_uf", Text, 2},
                         {"pix_proxy_host", Text, 60},
                         {"pix_proxy_usuario", Text, 20},
                         {"pix_proxy_senha", Text, 20},
                         {"pix_autenticacaomanual", Boolean},
                         {"tela2_pix", Boolean},

                         // PIX, one group per payment service provider: the PIX key (40), client
                         // identifiers, secrets and tokens (memo: some providers issue long ones),
                         // certificate and private-key file names (100) and certificate passwords.
                         {"Pix_PSPShipay_ClienteID", Memo},
                         {"pix_PSPShipay_SecretKey", Memo},
                         {"pix_PSPShipay_AccessKey", Memo},

                         {"Pix_PSPBB_Chave", Text, 40},
                         {"pix_PSPBB_ClienteID", Memo},
                         {"pix_PSPBB_ClientSecret", Memo},
                         {"pix_PSPBB_DevKey", Memo},
                         {"pix_PSPBB_arq_PFX", Text, 100},
                         {"pix_PSPBB_Senha", Text, 20},

                         {"Pix_PSPItau_chave", Text, 40},
                         {"pix_PSPItau_ClientId", Memo},
                         {"pix_PSPItau_ClientSecret", Memo},
                         {"pix_PSPItau_arqCert", Text, 100},

                         {"Pix_PSPSantander_chave", Text, 40},
                         {"pix_PSPSantander_ConsumerKey", Memo},
                         {"pix_PSPSantander_ConsumerSecret", Memo},
                         {"pix_PSPSantander_senhaPFX", Text, 20},
                         {"pix_PSPSantander_arqPFX", Text, 100},

                         {"Pix_PSPSicredi_chave", Text, 40},
                         {"Pix_PSPSicredi_ClienteID", Memo},
                         {"Pix_PSPSicredi_ClientSecret", Memo},
                         {"Pix_PSPSicredi_arqchavePriv", Text, 100},
                         {"Pix_PSPSicredi_arqcert", Text, 100},

                         {"Pix_PSPSicoob_chave", Text, 40},
                         {"Pix_PSPSicoob_ClienteID", Memo},
                         {"Pix_PSPSicoob_arqchavePriv", Text, 100},
                         {"Pix_PSPSicoob_arqcert", Text, 100},

                         {"Pix_PSPPagSeguro_chave", Text, 40},
                         {"Pix_PSPPagSeguro_ClientID", Memo},
                         {"Pix_PSPPagSeguro_ClientSecret", Memo},
                         {"Pix_PSPPagSeguro_arqchavePriv", Text, 100},
                         {"Pix_PSPPagSeguro_arqcert", Text, 100},

                         {"Pix_PSPGerencia_chave", Text, 40},
                         {"Pix_PSPGerencia_ClientID", Memo},
                         {"Pix_PSPGerencia_ClientSecret", Memo},
                         {"Pix_PSPGerencia_arqPFX", Text, 100},

                         {"Pix_PSPBradesco_chave", Text, 40},
                         {"Pix_PSPBradesco_ClientID", Memo},
                         {"Pix_PSPBradesco_ClientSecret", Memo},
                         {"Pix_PSPBradesco_arqPFX", Text, 100},
                         {"Pix_PSPBradesco_senhaPFX", Text, 20},

                         {"Pix_PSPPixPdv_cnpj", Text, 20},
                         {"Pix_PSPPixPdv_Token", Memo},
                         {"Pix_PSPPixPdv_SecretKey", Memo},

                         {"Pix_PSPInter_chave", Text, 40},
                         {"Pix_PSPInter_ClientId", Memo},
                         {"Pix_PSPInter_ClientSecret", Memo},
                         {"Pix_PSPInter_ChavePriv", Text, 100},
                         {"Pix_PSPInter_Cert", Text, 100},

                         {"Pix_PSPAilos_chave", Text, 40},
                         {"Pix_PSPAilos_ClientId", Memo},
                         {"Pix_PSPAilos_ClientSecret", Memo},
                         {"Pix_PSPAilos_ChavePriv", Text, 100},
                         {"Pix_PSPAilos_Cert", Text, 100},
                         {"Pix_PSPAilos_CertRoot", Text, 100},

                         {"Pix_PSPMatera_chave", Text, 40},
                         {"Pix_PSPMatera_ClientId", Memo},
                         {"Pix_PSPMatera_AccountId", Memo},
                         {"Pix_PSPMatera_SecretKey", Memo},
                         {"Pix_PSPMatera_MediatorFee", Numeric},
                         {"Pix_PSPMatera_ClientSecret", Memo},
                         {"Pix_PSPMatera_arqCert", Text, 100},
                         {"Pix_PSPMatera_arqChavePriv", Text, 100},

                         {"Pix_PSPCielo_chave", Text, 40},
                         {"Pix_PSPCielo_ClientId", Memo},
                         {"Pix_PSPCielo_ClientSecret", Memo},
                         {"Pix_PSPCielo_ArqChavePriv", Text, 100},
                         {"Pix_PSPCielo_ArqCert", Text, 100},

                         {"Pix_PSPMp_chave", Text, 40},
                         {"Pix_PSPMp_Token", Memo},

                         {"Pix_PSPGate_Api", Memo},
                         {"Pix_PSPGate_Key", Memo},

                         {"Pix_PSPBanri_Chave", Text, 40},
                         {"Pix_PSPBanri_ClientID", Memo},
                         {"Pix_PSPBanri_ClientSecret", Memo},
                         {"Pix_PSPBanri_ArqPFX", Text, 100},
                         {"Pix_PSPBanri_SenhaPFX", Text, 20},

                         // PIN pad.
                         {"PINPAD_Porta", Text, 10},
                         {"PINPAD_Baud", Integer},
                         {"PINPAD_DataBits", Integer},
                         {"PINPAD_Paridade", Integer},
                         {"PINPAD_Stop_bits", Integer},
                         {"PINPAD_HandShake", Integer},
                         {"PINPAD_HardFlow", Boolean},
                         {"PINPAD_SoftFlow", Boolean},

                         {"PHP_Pasta", Text, 20},
                     }},
    };
}

} // namespace quelvo::store
