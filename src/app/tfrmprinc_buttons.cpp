// The terminal window's tool buttons, each with its hint, its right and its refusal, and the customer choice.
#include "app/tfrmprinc.h"

#include "app/sale_grid_model.h"
#include "common/access.h"
#include "common/tfrmbuscafunc.h"
#include "terminal/current_sale.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <iterator>

namespace quelvo {

using terminal::Foco;

namespace {

const QString NaoAutorizadoEfetuar = QStringLiteral("Usuário não autorizado a efetuar a operação !");
const QString NaoAutorizadoRealizar = QStringLiteral("Usuário não autorizado a realizar a operação !");
const QString NaoHabilitado = QStringLiteral("O quelvo não está habilitado para essa operação !");

} // namespace

// Builds one tool button that calls `acao` through the member pointer on each click, so a click
// runs the same method, with the same guards, that code can call directly. The window is its
// parent and owns it, and the button is registered in `m_botoes` under its object name.
QToolButton* Tfrmprinc::botao(const char* nome, const QString& texto, const QString& dica,
                              void (Tfrmprinc::*acao)()) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setStatusTip(dica);
    // The fields keep the focus: a click must not move it away from what the operator is typing.
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(b, &QToolButton::clicked, this, [this, acao] { (this->*acao)(); });
    // `QHash::insert` replaces an earlier entry with the same name. A second button with a
    // repeated name would still sit on the bar, but only the later one could be found through
    // `m_botoes`.
    m_botoes.insert(b->objectName(), b);
    return b;
}

// Creates the tool bar and fills it from a table, so the order of the table is the order on
// screen. `botao` registers every button, and the last line relies on that to reach `btentrega`.
void Tfrmprinc::criaBotoes() {
    m_barra = addToolBar(QStringLiteral("Ferramentas"));
    m_barra->setObjectName(QStringLiteral("barra"));
    m_barra->setMovable(false);
    m_barra->setFloatable(false);
    // One table row: the object name, the button text and hint as UTF-16 literals (so accented
    // letters reach `QString` intact), and the method a click runs.
    struct Botao {
        const char* nome;
        const char16_t* texto;
        const char16_t* dica;
        void (Tfrmprinc::*acao)();
    };
    const Botao barra[] = {
        {"btvista", u"F5\nFinalizar", u"F5 - Finalizar operação", &Tfrmprinc::btvista},
        {"btlimpar", u"Ctrl+L\nLimpar",
         u"CTRL+L - Cancelar a venda em andamento - Limpar a lista de produtos", &Tfrmprinc::btlimpar},
        {"btgaveta", u"F3\nGaveta", u"F3 -  Abrir gaveta", &Tfrmprinc::btgaveta},
        {"btconferencia", u"F4\nConferência", u"F4 - Acionar a conferência de pré venda",
         &Tfrmprinc::btconferencia},
        {"btdadosvenda", u"F6\nDados", u"F6 - Acionar a tela de dados da venda", &Tfrmprinc::btdadosvenda},
        {"btorcamento", u"F7\nOrçamentos",
         u"F7 - Acessar a tela de orçamentos arquivados - Carregar para efetuar a venda ou alterar",
         &Tfrmprinc::btorcamento},
        {"btbalanca", u"F8\nBalança", u"F8 - Acionar tela da balança de pesagem", &Tfrmprinc::btbalanca},
        {"btpre", u"F9\nPré-vendas",
         u"F9 - Acessar a tela de pré vendas realizadas, que estejam aguardando a finalização",
         &Tfrmprinc::btpre},
        {"btutil", u"F11\nUtilitários", u"F11 - Acionar a tela de utilitários adicionais",
         &Tfrmprinc::btutil},
        {"btbuscafunc", u"F12\nVendedor", u"F12 - Selecionar vendedor para a operação",
         &Tfrmprinc::btbuscafunc},
        {"btbuscavenda", u"Repetir\nvenda", u"Repete a última venda identificada", &Tfrmprinc::btbuscavenda},
        {"btmo", u"Vender\nserviço", u"Vender serviço", &Tfrmprinc::btmo},
        {"btconvenio", u"PgDn\nConvênio", u"Controle de convênio", &Tfrmprinc::btconvenio},
        {"bttroca", u"Troca /\nDevolução", u"Troca / Devolução", &Tfrmprinc::bttroca},
        {"btn_devolver_para_fornecedor", u"Devolução\nde compra", u"Devolução de Compra (para fornecedor)",
         &Tfrmprinc::btn_devolver_para_fornecedor},
        {"btsangria", u"Sangria\nSuprimento", u"Registrar sangria, suprimento ou despesa",
         &Tfrmprinc::btsangria},
        {"btmenuvenda", u"Vendas\ngravadas", u"Receitas realizadas", &Tfrmprinc::btmenuvenda},
        {"btentrega", u"Tele\nentrega", u"Programar entrega", &Tfrmprinc::btentrega},
        {"bthistorico", u"Histórico\nproduto", u"Ver histórico do produto", &Tfrmprinc::bthistorico},
        {"bthistprodcli", u"Histórico\ncliente", u"Ver histórico do produto por cliente",
         &Tfrmprinc::bthistprodcli},
        {"btetiquetas", u"Etiquetas", u"F11 - Acionar a tela de utilitários adicionais",
         &Tfrmprinc::btetiquetas},
    };
    // Two rows, the keys of the counter first: a checkout screen of 1366 x 768 shows every entry, none
    // hidden behind the bar's overflow.
    const int primeiraFileira = 11;
    // `fileira` is the bar being filled. When `i` reaches 11, `addToolBarBreak` puts a new bar on
    // its own line. The first row then holds entries 0 to 10 (`btvista` to `btbuscavenda`, 11
    // buttons) and the second row holds the remaining 10 (`btmo` to `btetiquetas`).
    QToolBar* fileira = m_barra;
    for (int i = 0; i < int(std::size(barra)); ++i) {
        if (i == primeiraFileira) {
            addToolBarBreak();
            fileira = addToolBar(QStringLiteral("Ferramentas 2"));
            fileira->setObjectName(QStringLiteral("barra2"));
            fileira->setMovable(false);
            fileira->setFloatable(false);
        }
        const Botao& b = barra[i];
        fileira->addWidget(botao(b.nome, QString::fromUtf16(b.texto), QString::fromUtf16(b.dica), b.acao));
    }
    // The delivery button shows by its state whether the sale is a home delivery.
    m_botoes.value(QStringLiteral("btentrega"))->setCheckable(true);
}

// --- Buttons -------------------------------------------------------------------------------------------

void Tfrmprinc::btgaveta() {
    // Every button guarded this way does nothing before the first activation has let the terminal
    // work, or while another engine operation or module screen is still running.
    if (!m_entrou || m_ocupado) return;
    // A refused drawer says nothing: the operator at the counter just sees it stay shut.
    if (!autorizado(215, QString())) return;
    // The log line is written only when `abreModulo` answers something other than
    // `Efeito::Nenhum`.
    if (abreModulo(Modulo::Gaveta) != Efeito::Nenhum)
        m_ctx.registralog(QStringLiteral("ABERTURA DA GAVETA MANUALMENTE"));
}

void Tfrmprinc::btbalanca() {
    if (!m_entrou || m_ocupado) return;
    // After the scale screen, `soma(false)` totals the sale without finishing it, and `novoprod`
    // follows so the entry row is ready for the next item.
    abreModulo(Modulo::Balanca);
    soma(false);
    novoprod();
}

// The text in the item field, once trimmed, replaces the sale id to repeat; for example "  123 "
// becomes "123". An empty field keeps the id already in `Venda_ID1`, and with none stored the
// button does nothing.
void Tfrmprinc::btbuscavenda() {
    if (!m_entrou || m_ocupado) return;
    auto& v = m_ctx.venda();
    const QString id = m_edtref->text().trimmed();
    if (!id.isEmpty()) v.Venda_ID1 = id;
    if (v.Venda_ID1.isEmpty()) return;
    if (abreModulo(Modulo::RepeteVenda) == Efeito::Nenhum) return;
    // The item row is cleared and shown before `btvista` runs. `executa` reads the fields first,
    // and the sale id left in the item field would otherwise go to the engine as a product code.
    m_entrada->row().edtref.clear();
    mostraCampos();
    foca(Foco::Ref);
    // The repeated sale goes straight to its closing, as F5 does.
    btvista();
}

void Tfrmprinc::btmo() {
    if (!m_entrou || m_ocupado) return;
    // Selling a service needs no right; the totals are redone after the screen closes, whatever it
    // answered.
    abreModulo(Modulo::VendaServico);
    soma(false);
}

void Tfrmprinc::btconvenio() {
    if (!m_entrou || m_ocupado) return;
    if (!autorizado(170, NaoAutorizadoEfetuar)) return;
    abreModulo(Modulo::Convenio);
}

void Tfrmprinc::btlimpar() {
    // There is no guard here: `executa` itself drops the operation while another one runs.
    executa([this] { return m_entrada->btlimpar(); });
}

void Tfrmprinc::btorcamento() {
    if (!m_entrou || m_ocupado) return;
    if (!autorizado(235, NaoAutorizadoRealizar)) return;
    abreModulo(Modulo::Orcamentos);
    foca(Foco::Ref);
}

void Tfrmprinc::btn_edt_serie() {
    executa([this] { return m_entrada->habilitaSerie(); });
}

void Tfrmprinc::btpre() {
    if (!m_entrou || m_ocupado) return;
    // Pre-sales and archived quotes are both gated by the same right, 235.
    if (!autorizado(235, NaoAutorizadoRealizar)) return;
    abreModulo(Modulo::Prevendas);
    foca(Foco::Ref);
}

void Tfrmprinc::bttroca() {
    if (!m_entrou || m_ocupado) return;
    if (!autorizado(212, NaoAutorizadoEfetuar)) return;
    std::optional<VendidoEscolhido> escolhido;
    {
        // The block scope matters. `m_ocupado` has to be false again before `executa` below,
        // because `executa` ignores work while the window is busy. `QScopedValueRollback` restores
        // it on any exit from the block.
        QScopedValueRollback ocupado(m_ocupado, true);
        // The typed fields are read into the engine before `Venda_Produto_Codigo` is passed to the
        // chooser.
        leCampos();
        escolhido = m_modulos.escolheVendido(m_ctx, m_ctx.venda().Venda_Produto_Codigo);
    }
    // When nothing was chosen, the whole window is redrawn from the engine instead of running a
    // return.
    if (!escolhido) {
        atualizaTudo();
        return;
    }
    // The choice is copied into the lambda by value, so it does not depend on the local optional.
    const VendidoEscolhido e = *escolhido;
    executa([this, e] { return m_entrada->devolucao(e.venda, e.item, e.codigo, e.saldo, e.liquido); });
}

void Tfrmprinc::btn_devolver_para_fornecedor() {
    if (!m_entrou || m_ocupado) return;
    bool carregada = false;
    {
        QScopedValueRollback ocupado(m_ocupado, true);
        // The question runs with `m_ocupado` held, so keys pressed while it is open are dropped. A
        // yes opens the module for a purchase already in the system; a no only marks the current
        // sale as a return to the supplier.
        carregada = m_ctx.dialogs().avisa(QStringLiteral("Compra está carregada no sistema?"), Pergunta,
                                          QStringLiteral("* * *"));
    }
    if (carregada) {
        abreModulo(Modulo::CompraDevolvida);
    } else {
        auto& v = m_ctx.venda();
        v.Venda_Produto_Devolucao = true;
        v.devolucao_fornecedor = true;
    }
    mostraCampos();
    foca(Foco::Ref);
}

void Tfrmprinc::btdadosvenda() {
    dados();
}

void Tfrmprinc::btbuscafunc() {
    if (!m_entrou || m_ocupado) return;
    auto& v = m_ctx.venda();
    std::optional<qint64> codigo;
    QString nome;
    {
        QScopedValueRollback ocupado(m_ocupado, true);
        // The search starts from the current seller's code and beeps through the dialogs service.
        // When the operator leaves without choosing, `codigoEscolhido` is empty and the seller
        // stays unchanged.
        Tfrmbuscafunc busca(
            m_ctx.banco(), v.Venda_Vendedor_Codigo, [this] { m_ctx.dialogs().beep(); }, this);
        busca.exec();
        codigo = busca.codigoEscolhido();
        nome = busca.nomeEscolhido();
    }
    if (codigo) {
        v.Venda_Vendedor_Codigo = *codigo;
        v.Venda_Vendedor_Nome = nome;
        mostraVendedor();
    }
}

void Tfrmprinc::btsangria() {
    if (!m_entrou || m_ocupado) return;
    // In pre-sale mode (`ZV_prevenda`) the cash movements are refused outright. Otherwise right
    // 218 is checked through `pedesenha` with the operator's `pedirsenha` setting, not through
    // `autorizado`.
    if (m_ctx.path().boolean(QStringLiteral("ZV_prevenda"))) {
        m_ctx.dialogs().recusa(NaoHabilitado);
        return;
    }
    bool liberado = false;
    {
        QScopedValueRollback ocupado(m_ocupado, true);
        auto& op = m_ctx.operador();
        liberado = pedesenha(m_ctx.banco(), m_ctx.dialogs(), op, 218, op.pedirsenha);
    }
    if (!liberado) {
        m_ctx.dialogs().recusa(NaoAutorizadoRealizar);
        return;
    }
    abreModulo(Modulo::Suprimento);
}

void Tfrmprinc::btmenuvenda() {
    if (!m_entrou || m_ocupado) return;
    if (!autorizado(219, QStringLiteral("O Usuário não habilitado para essa operação !"))) return;
    abreModulo(Modulo::VendasGravadas);
}

// The click has already flipped the checkable button. `mostraCampos` also runs on the ignored
// path, so the button again follows `Venda_Tele_entrega` and not the click.
void Tfrmprinc::btentrega() {
    if (!m_entrou || m_ocupado) {
        mostraCampos();
        return;
    }
    auto& v = m_ctx.venda();
    v.Venda_Tele_entrega = !v.Venda_Tele_entrega;
    mostraCampos();
}

void Tfrmprinc::btconferencia() {
    if (!m_entrou || m_ocupado) return;
    abreModulo(Modulo::Conferencia);
}

void Tfrmprinc::bthistorico() {
    historico(false);
}

void Tfrmprinc::bthistprodcli() {
    historico(true);
}

// Shared by both history buttons; `doCliente` selects the per-customer history.
void Tfrmprinc::historico(bool doCliente) {
    if (!m_entrou || m_ocupado) return;
    // The product of the grid line when the grid has the focus, else the one in the entry row.
    qint64 produto = 0;
    if (m_dbgridprod->hasFocus()) {
        const QModelIndex i = m_dbgridprod->currentIndex();
        // Only a grid line that `linhaDeProduto` accepts gives a product. The entry row counts
        // only when the sale type is `VendaProduto`. A product code of 0 means none was found and
        // is refused.
        if (i.isValid() && terminal::linhaDeProduto(m_modelo->linha(i.row())))
            produto = m_modelo->linha(i.row()).integer(QStringLiteral("codigo"));
    } else if (m_ctx.venda().tipovenda == VendaProduto) {
        produto = m_ctx.venda().Venda_Produto_Codigo;
    }
    if (produto == 0) {
        m_ctx.dialogs().recusa(QStringLiteral("Não é possível ver o histórico deste produto !"));
        return;
    }
    // `m_ocupado` stays true until the history screen returns and the function ends.
    QScopedValueRollback ocupado(m_ocupado, true);
    m_modulos.historicoProduto(m_ctx, produto, doCliente);
}

void Tfrmprinc::btvista() {
    if (!m_entrou || m_ocupado) return;
    // The delivery checks come first. Any check that fails stops the closing before the engine is
    // asked for anything.
    if (!confereEntrega()) return;
    executa([this] { return m_entrada->btvista(); });
    // Pending contingencies are looked up again after each closing attempt, and the panel is shown
    // when there are any.
    if (m_modulos.contingenciasPendentes(m_ctx)) m_pn_contingencias->show();
}

bool Tfrmprinc::confereEntrega() {
    auto& v = m_ctx.venda();
    if (!v.Venda_Tele_entrega) return true;
    auto& dialogs = m_ctx.dialogs();
    // `toLongLong` gives 0 for text that is not a number, so "ABC", like the codes 0 and 1, counts
    // as no customer chosen. The operator is warned and sent to the customer search, and the
    // closing stops.
    const qint64 cliente = v.Venda_Codigo_Cliente.toLongLong();
    if (v.Venda_Codigo_Cliente.isEmpty() || cliente < 2) {
        {
            QScopedValueRollback ocupado(m_ocupado, true);
            dialogs.avisa(QStringLiteral("Necessário selecionar um cliente para Venda com Tele Entrega"),
                          Aviso, QStringLiteral("* * *"));
        }
        selecionacliente(QString());
        return false;
    }
    // A blank document or address is as missing as a null one: the delivery could not be made with it.
    auto completo = m_ctx.banco().scalar(
        QStringLiteral("SELECT codigo FROM cliente WHERE codigo=? AND COALESCE(TRIM(cnpj),'')<>'' AND "
                       "COALESCE(TRIM(numero),'')<>'' AND COALESCE(TRIM(endereco),'')<>''"),
        {cliente});
    // A failed query stops the closing and shows the store's error.
    if (!completo) {
        dialogs.recusa(completo.error());
        return false;
    }
    // When the customer row is missing one of the required fields, the query finds no row and the
    // value comes back invalid or null. The operator is warned and sent to choose again.
    if (!completo.value().isValid() || completo.value().isNull()) {
        {
            QScopedValueRollback ocupado(m_ocupado, true);
            dialogs.avisa(QStringLiteral("Cliente selecionado não possui todas informações necessárias para "
                                         "tele-entrega"),
                          Aviso, QStringLiteral("Necessario: CPF/CNPJ e todas informações de endereço"));
        }
        selecionacliente(QString());
        return false;
    }
    // With a complete customer, the delivery screen opens. The closing goes on whatever that
    // screen answers.
    abreModulo(Modulo::Entrega);
    return true;
}

void Tfrmprinc::btutil() {
    if (!m_entrou || m_ocupado) return;
    // A failure from `apagalinhasembranco` on the local store is shown to the operator but does
    // not keep the utilities screen from opening.
    if (auto s = terminal::apagalinhasembranco(m_ctx.dblocal()); !s) m_ctx.dialogs().recusa(s.error());
    atualizaTudo();
    // After `Efeito::TurnoEncerrado` the sale is not totalled again.
    if (abreModulo(Modulo::Utilitarios) == Efeito::TurnoEncerrado) return;
    soma(false);
}

void Tfrmprinc::btetiquetas() {
    if (!m_entrou || m_ocupado) return;
    abreModulo(Modulo::Etiquetas);
}

void Tfrmprinc::btbuscaprod() {
    // In fast mode the product search is its own engine operation.
    if (m_entrada->modoRapido()) {
        executa([this] { return m_entrada->buscaRapida(); });
        return;
    }
    // Field by field: Enter on an empty item field is the search, and the product found waits for its
    // quantity.
    executa([this] {
        // The clearing happens inside the operation, after `executa` has read the typed fields.
        // `confirmaItem` therefore always sees an empty item field, whatever was typed there.
        m_entrada->row().edtref.clear();
        return m_entrada->confirmaItem();
    });
}

void Tfrmprinc::btnedtdescricao() {
    executa([this] { return m_entrada->alteraDescricao(); });
}

void Tfrmprinc::btbuscacli() {
    if (!m_entrou || m_ocupado) return;
    // Whatever is in the item field is passed on; an empty field opens the customer search.
    selecionacliente(m_edtref->text());
}

void Tfrmprinc::btcr() {
    if (!m_entrou || m_ocupado) return;
    auto& dialogs = m_ctx.dialogs();
    const bool semCliente = m_ctx.venda().Venda_Codigo_Cliente.isEmpty();
    // Dues that this terminal cannot work out yet are left to the dues screen to show.
    if (semCliente || (m_vencimentos && *m_vencimentos <= Decimal())) {
        QScopedValueRollback ocupado(m_ocupado, true);
        dialogs.avisa(QStringLiteral("Este cliente não tem vencimentos em aberto !"), Aviso,
                      QStringLiteral("* * *"));
        return;
    }
    if (m_ctx.path().boolean(QStringLiteral("ZV_prevenda"))) {
        dialogs.recusa(NaoHabilitado);
        return;
    }
    if (!autorizado(227, QStringLiteral("Usuário não autorizado a realizar a operação ! (227)"))) return;
    abreModulo(Modulo::Vencimentos);
}

void Tfrmprinc::btabater() {
    if (!m_entrou || m_ocupado) return;
    const bool comCliente = !m_ctx.venda().Venda_Codigo_Cliente.isEmpty();
    // Unlike `btcr`, unknown dues are refused here: the amount to settle must be known and above
    // zero.
    if (!comCliente || !m_vencimentos || *m_vencimentos <= Decimal()) {
        m_ctx.dialogs().recusa(
            QStringLiteral("Operação não permitida sem seleção do cliente e valor pendente !"));
        return;
    }
    terminal::PassagemFechamento pagamento;
    pagamento.tipo_operacao = 8;
    // The closing screen is asked to settle the customer's whole known dues in one payment.
    pagamento.valor_operacao = *m_vencimentos;
    abreFechamento(pagamento);
}

void Tfrmprinc::pn_contingencias() {
    if (!m_entrou || m_ocupado) return;
    abreModulo(Modulo::Contingencias);
    // The panel is hidden once the contingency screen returns, whatever it answered.
    m_pn_contingencias->hide();
}

// --- Customer ------------------------------------------------------------------------------------------

void Tfrmprinc::selecionacliente(const QString& codigo) {
    // Only the activation guard applies, so other screens and the delivery checks can call this
    // while `m_ocupado` is already set.
    if (!m_entrou) return;
    auto& v = m_ctx.venda();
    auto& dialogs = m_ctx.dialogs();
    const QString texto = codigo.trimmed();
    std::optional<qint64> achado;
    {
        QScopedValueRollback ocupado(m_ocupado, true);
        if (texto.isEmpty()) {
            // An empty reference opens the search, starting from the current customer's code (0
            // when there is none). A typed reference is looked up directly, and a failed or empty
            // lookup ends with a refusal and no change.
            achado = m_modulos.buscaCliente(m_ctx, v.Venda_Codigo_Cliente.toLongLong());
        } else {
            auto r = m_modulos.localizaCliente(m_ctx, texto);
            if (!r)
                dialogs.recusa(r.error());
            else if (!r.value())
                dialogs.recusa(QStringLiteral("O cliente solicitado não foi encontrado !"));
            else
                achado = r.value();
        }
    }
    if (achado) {
        auto ficha = m_ctx.banco().firstRow(
            QStringLiteral(
                "SELECT codigo,nome,codigo_representante,servico_cobrar_taxa,servico_codigo FROM cliente "
                "WHERE codigo=?"),
            {*achado});
        // The customer's record is read again from the store. A query error or a missing row
        // leaves the sale's customer as it was.
        if (!ficha || ficha.value().isEmpty()) {
            dialogs.recusa(!ficha ? ficha.error()
                                  : QStringLiteral("O cliente solicitado não foi encontrado !"));
        } else {
            const store::Row& c = ficha.value();
            DadosCliente dados;
            {
                QScopedValueRollback ocupado(m_ocupado, true);
                dados = m_modulos.clienteEscolhido(m_ctx, *achado);
            }
            m_entrada->defineCliente(*achado, c.text(QStringLiteral("nome")));
            const qint64 representante = c.integer(QStringLiteral("codigo_representante"));
            // A customer with a representative above zero makes that representative the sale's
            // seller, replacing the one chosen before.
            if (representante > 0) {
                v.Venda_Vendedor_Codigo = representante;
                v.Venda_Vendedor_Nome = nomefuncionario(m_ctx.banco(), representante);
            }
            // The customer's service fee applies only when all three hold: the record asks for it,
            // its service code is above zero, and the module supplied the service. Otherwise any
            // fee left from an earlier customer is cleared.
            if (c.boolean(QStringLiteral("servico_cobrar_taxa")) &&
                c.integer(QStringLiteral("servico_codigo")) > 0 && dados.servico) {
                v.terminal_codigo_servico = dados.servico->codigo;
                v.terminal_descricao_servico = dados.servico->descricao;
                v.terminal_valor_servico = dados.servico->valor;
            } else {
                v.terminal_codigo_servico = 0;
                v.terminal_descricao_servico.clear();
                v.terminal_valor_servico = Decimal();
            }
            // The dues are replaced even when they are unknown. The dues field then shows zero,
            // while `btcr` and `btabater` still tell unknown dues apart from zero.
            m_vencimentos = dados.vencimentos;
            m_entrada->row().edtvlcr = dados.vencimentos.value_or(Decimal());
            // The code typed in the item field chose the customer; left there it would be read as a product.
            if (!texto.isEmpty()) m_entrada->row().edtref.clear();
        }
    }
    // When no customer is set after the choice, the customer used for the closing falls back to
    // `terminal_consumidor`.
    if (v.Venda_Codigo_Cliente.isEmpty()) v.terminal_cliente_finalizar = v.terminal_consumidor;
    mostraCampos();
    foca(Foco::Ref);
}

} // namespace quelvo
