// The additional sale data window.
#include "closing/tfrmdadosvenda.h"

#include "closing/tfrmbuscaserv.h"
#include "common/formats.h"
#include "common/tfrmbuscafunc.h"
#include "common/tfrmcomum.h"
#include "customers/register.h"
#include "customers/tfrmbuscacli.h"
#include "store/catalogue.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::closing {

namespace {

QString dinheiro(Decimal v) {
    return formatPtBr(v, 2, RoundingMode::HalfEven);
}

// The length a text column of the catalogue holds (0: no limit).
int tamanho(const char* tabela, const char* coluna) {
    const store::TableDef* t = store::findTable(tabela);
    const store::ColumnDef* c = t ? t->column(coluna) : nullptr;
    return c ? c->size : 0;
}

bool digito(const QString& t) {
    return t.size() == 1 && t.at(0).isDigit();
}

} // namespace

bool dadosvenda(TerminalContext& ctx, QWidget* parent) {
    Tfrmdadosvenda tela(ctx, parent);
    if (!tela.erroAbertura().isEmpty()) {
        ctx.dialogs().recusa(tela.erroAbertura());
        return false;
    }
    tela.exec();
    return tela.confirmada();
}

Tfrmdadosvenda::Tfrmdadosvenda(TerminalContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("Dados adicionais para finalização da venda"));
    molduraSemIcones(this);
    monta();

    auto abertura = abredadosvenda(m_ctx);
    if (!abertura) {
        m_erroAbertura = abertura.error();
    } else {
        const AberturaDadosVenda& a = abertura.value();
        for (int i = 0; i < 4; ++i)
            m_rotulos[i]->setText(a.rotulos[size_t(i)]);
        mostraCampos(a.campos);
        // The customer's data is on screen only when the register still has the customer.
        m_clienteMostrado = a.clienteEncontrado ? a.campos.codigo : QString();
        m_vendedorMostrado = a.campos.vendedor;
        m_servicoMostrado = a.campos.servico;
        if (a.consumidor)
            campo("edtcodigo")->setFocus();
        else
            focaOk();
    }
    instalaTeclas();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget*) {
        if (antes && isAncestorOf(antes)) saiDoCampo(antes);
    });
}

Tfrmdadosvenda::~Tfrmdadosvenda() {
    // The fields lose their focus while the window goes; nothing is to be shown again then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QLineEdit* Tfrmdadosvenda::campo(const char* nome) const {
    return findChild<QLineEdit*>(QString::fromLatin1(nome));
}

void Tfrmdadosvenda::monta() {
    auto novoCampo = [this](const char* nome, int tamanhoMaximo) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanhoMaximo > 0) e->setMaxLength(tamanhoMaximo);
        return e;
    };
    auto botao = [this](const QString& texto, const char* nome) {
        auto* b = botaoDeTecla(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };

    auto* titulo = new QLabel(QStringLiteral("Dados para encerramento de venda"), this);
    titulo->setObjectName(QStringLiteral("titulo"));
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);

    // The customer and the recipient of the fiscal document.
    auto* cliente = new QGroupBox(QStringLiteral("F2 - Cliente"), this);
    auto* gc = new QGridLayout(cliente);
    QLineEdit* codigo = novoCampo("edtcodigo", 9);
    codigo->setMaximumWidth(100);
    auto* btnbuscacli = new QPushButton(QStringLiteral("..."), this);
    btnbuscacli->setObjectName(QStringLiteral("btnbuscacli"));
    btnbuscacli->setFocusPolicy(Qt::NoFocus);
    btnbuscacli->setAutoDefault(false);
    btnbuscacli->setMaximumWidth(36);
    connect(btnbuscacli, &QPushButton::clicked, this, &Tfrmdadosvenda::buscaCliente);
    QLineEdit* nome = novoCampo("edtnome", tamanho("cliente", "nome"));
    QLineEdit* cnpj = novoCampo("edtcnpj", tamanho("cliente", "cnpj"));
    QLineEdit* ie = novoCampo("edtie", tamanho("cliente", "ie"));
    QLineEdit* cep = novoCampo("edtcep", tamanho("cliente", "cep"));
    cep->setMaximumWidth(120);
    auto* btncep = botao(QStringLiteral("F10 - Consultar endereço"), "btnconsultaendereco");
    connect(btncep, &QPushButton::clicked, this, &Tfrmdadosvenda::consultaEndereco);
    QLineEdit* endereco = novoCampo("edtendereco", tamanho("cliente", "endereco"));
    QLineEdit* numero = novoCampo("edtnumero", tamanho("cliente", "numero"));
    numero->setMaximumWidth(100);
    QLineEdit* complemento = novoCampo("edtcomplemento", tamanho("cliente", "complemento"));
    QLineEdit* bairro = novoCampo("edtbairro", tamanho("cliente", "bairro"));
    QLineEdit* cidade = novoCampo("edtcidade", tamanho("cliente", "cidade"));
    QLineEdit* uf = novoCampo("edtuf", tamanho("cliente", "uf"));
    uf->setMaximumWidth(50);
    QLineEdit* fone = novoCampo("edtfone", tamanho("cliente", "fone"));
    QLineEdit* email = novoCampo("edtemail", tamanho("cliente", "email_nfe"));
    auto* limpar = new QPushButton(QStringLiteral("&Limpar dados do cliente"), this);
    limpar->setObjectName(QStringLiteral("btnlimpar"));
    limpar->setFocusPolicy(Qt::NoFocus);
    limpar->setAutoDefault(false);
    connect(limpar, &QPushButton::clicked, this, &Tfrmdadosvenda::limpaCliente);
    // Saving the register from here is not offered: the customer form does it, with its checks and rights.
    auto* salvar = new QPushButton(QStringLiteral("&Salvar cadastro do cliente"), this);
    salvar->setObjectName(QStringLiteral("btnsalvar"));
    salvar->setAutoDefault(false);
    salvar->hide();

    auto linha = [this](std::initializer_list<QWidget*> ws) {
        auto* l = new QHBoxLayout;
        for (QWidget* w : ws)
            l->addWidget(w, qobject_cast<QLineEdit*>(w) && w->maximumWidth() == QWIDGETSIZE_MAX ? 1 : 0);
        return l;
    };
    auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), this); };
    int r = 0;
    gc->addWidget(rotulo("Código"), r, 0);
    gc->addLayout(linha({codigo, btnbuscacli, rotulo("F8 - Nome"), nome}), r++, 1);
    gc->addWidget(rotulo("CPF / CNPJ"), r, 0);
    gc->addLayout(linha({cnpj, rotulo("RG / IE"), ie}), r++, 1);
    gc->addWidget(rotulo("CEP"), r, 0);
    auto* linhaCep = linha({cep, btncep});
    linhaCep->addStretch(1);
    gc->addLayout(linhaCep, r++, 1);
    gc->addWidget(rotulo("Endereço"), r, 0);
    gc->addLayout(linha({endereco, rotulo("Número"), numero}), r++, 1);
    gc->addWidget(rotulo("Complemento"), r, 0);
    gc->addLayout(linha({complemento, rotulo("Bairro"), bairro}), r++, 1);
    gc->addWidget(rotulo("Cidade"), r, 0);
    gc->addLayout(linha({cidade, rotulo("UF"), uf}), r++, 1);
    gc->addWidget(rotulo("Telefone"), r, 0);
    gc->addLayout(linha({fone}), r++, 1);
    gc->addWidget(rotulo("E-mail para emissão de NFe"), r, 0);
    gc->addLayout(linha({email}), r++, 1);
    auto* botoesCliente = linha({limpar, salvar});
    botoesCliente->addStretch(1);
    gc->addLayout(botoesCliente, r++, 1);

    // Seller and service charge.
    auto* venda = new QGroupBox(QStringLiteral("Venda"), this);
    auto* gv = new QGridLayout(venda);
    QLineEdit* vendedor = novoCampo("edtvendedor", 9);
    vendedor->setMaximumWidth(100);
    QLineEdit* nomevendedor = novoCampo("edtnomevendedor", 0);
    nomevendedor->setReadOnly(true);
    nomevendedor->setFocusPolicy(Qt::NoFocus);
    QLineEdit* servico = novoCampo("edtservico", 9);
    servico->setMaximumWidth(100);
    QLineEdit* descricaoservico = novoCampo("edtdescricaoservico", tamanho("servicos", "descricao"));
    QLineEdit* valorservico = novoCampo("edtvalorservico", 14);
    valorservico->setAlignment(Qt::AlignRight);
    valorservico->setMaximumWidth(130);
    gv->addWidget(rotulo("F6 - Vendedor"), 0, 0);
    gv->addLayout(linha({vendedor, nomevendedor}), 0, 1);
    gv->addWidget(rotulo("F9 - Serviço"), 1, 0);
    gv->addLayout(linha({servico, descricaoservico, rotulo("Valor R$"), valorservico}), 1, 1);

    // The sale's free identifiers, labelled by the terminal's settings.
    auto* ids = new QGroupBox(QStringLiteral("F5 - Identificação"), this);
    auto* gi = new QGridLayout(ids);
    const char* const nomesIds[] = {"edtid1", "edtid2", "edtid3", "edtid4"};
    const char* const colunasIds[] = {"id1", "id2", "id3", "id4"};
    QList<QLineEdit*> camposIds;
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("lblid%1").arg(i + 1));
        m_rotulos << l;
        QLineEdit* e = novoCampo(nomesIds[i], tamanho("cupom9", colunasIds[i]));
        camposIds << e;
        gi->addWidget(l, i / 2, (i % 2) * 2);
        gi->addWidget(e, i / 2, (i % 2) * 2 + 1);
    }

    // Where the goods go.
    auto* entrega = new QGroupBox(QStringLiteral("F3 - Endereço de entrega"), this);
    auto* ge = new QGridLayout(entrega);
    QLineEdit* enderecoentrega = novoCampo("edtenderecoentrega", tamanho("cupom10", "enderecoentrega"));
    QLineEdit* bairroentrega = novoCampo("edtbairroentrega", tamanho("cupom10", "bairroentrega"));
    QLineEdit* cidadeentrega = novoCampo("edtcidadeentrega", tamanho("cupom10", "cidadeentrega"));
    QLineEdit* obsentrega = novoCampo("edtobsentrega", tamanho("cupom10", "obsentrega"));
    auto* carregar = botao(QStringLiteral("F7 - Carregar do cadastro "), "btncarregaentrega");
    connect(carregar, &QPushButton::clicked, this, &Tfrmdadosvenda::carregaEntrega);
    ge->addWidget(rotulo("Endereço"), 0, 0);
    ge->addWidget(enderecoentrega, 0, 1);
    ge->addWidget(carregar, 0, 2);
    ge->addWidget(rotulo("Bairro"), 1, 0);
    ge->addWidget(bairroentrega, 1, 1, 1, 2);
    ge->addWidget(rotulo("Cidade"), 2, 0);
    ge->addWidget(cidadeentrega, 2, 1, 1, 2);
    ge->addWidget(rotulo("Observação"), 3, 0);
    ge->addWidget(obsentrega, 3, 1, 1, 2);

    // "ENTER - OK" takes the focus when the data is complete, so Enter confirms.
    m_ok = new QPushButton(QStringLiteral("ENTER - OK"), this);
    m_ok->setObjectName(QStringLiteral("btnok"));
    m_ok->setAutoDefault(false);
    m_ok->setMinimumSize(120, 34);
    connect(m_ok, &QPushButton::clicked, this, &Tfrmdadosvenda::ok);
    auto* voltar = botao(QStringLiteral("ESC - Voltar"), "btnvoltar");
    connect(voltar, &QPushButton::clicked, this, &Tfrmdadosvenda::reject);
    auto* teclas = new QHBoxLayout;
    teclas->addStretch(1);
    teclas->addWidget(m_ok);
    teclas->addWidget(voltar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(cliente);
    layout->addWidget(venda);
    layout->addWidget(ids);
    layout->addWidget(entrega);
    layout->addLayout(teclas);

    m_ordem = {codigo, nome, cnpj, ie,    cep,      endereco, numero,           complemento, bairro,
               cidade, uf,   fone, email, vendedor, servico,  descricaoservico, valorservico};
    for (QLineEdit* e : camposIds)
        m_ordem << e;
    m_ordem << enderecoentrega << bairroentrega << cidadeentrega << obsentrega;
    for (int i = 1; i < m_ordem.size(); ++i)
        setTabOrder(m_ordem[i - 1], m_ordem[i]);
    setTabOrder(m_ordem.last(), m_ok);
}

void Tfrmdadosvenda::instalaTeclas() {
    auto* keys = new KeyMap(this);
    // The fields' own Enter first: an entry found first wins for its control.
    keys->onEnter(campo("edtcodigo"), [this] { procuraCliente(); })
        .onEnter(campo("edtvendedor"), [this] { procuraVendedor(); })
        .onEnter(campo("edtservico"), [this] { procuraServico(); })
        .onEnter(campo("edtid4"), [this] { focaOk(); })
        .onEnter(campo("edtobsentrega"), [this] { focaOk(); })
        .onEnter(m_ok, [this] { ok(); });
    for (QWidget* w : std::as_const(m_ordem)) {
        keys->onEnter(w, [this, w] { proximo(w, 1); })
            .on(w, Qt::Key_Down, [this, w] { proximo(w, 1); })
            .on(w, Qt::Key_Up, [this, w] { proximo(w, -1); });
    }
    auto foca = [this](const char* nome) {
        return [this, nome] {
            campo(nome)->setFocus();
            campo(nome)->selectAll();
        };
    };
    keys->on(this, Qt::Key_F2, foca("edtcodigo"))
        .on(this, Qt::Key_F3, foca("edtenderecoentrega"))
        .on(this, Qt::Key_F5, foca("edtid1"))
        .on(this, Qt::Key_F6, foca("edtvendedor"))
        .on(this, Qt::Key_F7, [this] { carregaEntrega(); })
        .on(this, Qt::Key_F8, foca("edtnome"))
        .on(this, Qt::Key_F9, foca("edtservico"))
        .on(this, Qt::Key_F10, [this] { consultaEndereco(); })
        .on(this, Qt::Key_Escape, [this] { reject(); });

    // Codes, postal code, house number and the service value are typed as digits only.
    for (const char* nome :
         {"edtcodigo", "edtvendedor", "edtservico", "edtcep", "edtnumero", "edtvalorservico"})
        keys->onText(campo(nome), [](const QString& t) { return !digito(t); });
    // The rest in upper case (the e-mail in lower case); the apostrophe is never typed.
    keys->onText(this, [this](const QString& t) {
        if (t.contains(u'\'')) return true;
        auto* e = qobject_cast<QLineEdit*>(focusWidget());
        if (!e || e->isReadOnly()) return false;
        e->insert(e == campo("edtemail") ? t.toLower() : t.toUpper());
        return true;
    });
    keys->install();
}

CamposDadosVenda Tfrmdadosvenda::lerCampos() const {
    auto t = [this](const char* nome) { return campo(nome)->text().trimmed(); };
    CamposDadosVenda c;
    c.codigo = t("edtcodigo");
    c.nome = t("edtnome");
    c.cnpj = t("edtcnpj");
    c.ie = t("edtie");
    c.endereco = t("edtendereco");
    c.numero = t("edtnumero");
    c.complemento = t("edtcomplemento");
    c.bairro = t("edtbairro");
    c.cep = t("edtcep");
    c.cidade = t("edtcidade");
    c.uf = t("edtuf");
    c.fone = t("edtfone");
    c.email = t("edtemail");
    c.id1 = t("edtid1");
    c.id2 = t("edtid2");
    c.id3 = t("edtid3");
    c.id4 = t("edtid4");
    c.enderecoentrega = t("edtenderecoentrega");
    c.bairroentrega = t("edtbairroentrega");
    c.cidadeentrega = t("edtcidadeentrega");
    c.obsentrega = t("edtobsentrega");
    c.vendedor = t("edtvendedor");
    c.nomevendedor = t("edtnomevendedor");
    c.servico = t("edtservico");
    c.descricaoservico = t("edtdescricaoservico");
    c.valorservico = valordetexto(t("edtvalorservico"));
    return c;
}

void Tfrmdadosvenda::mostraCampos(const CamposDadosVenda& c) {
    const std::pair<const char*, const QString*> textos[] = {{"edtcodigo", &c.codigo},
                                                             {"edtnome", &c.nome},
                                                             {"edtcnpj", &c.cnpj},
                                                             {"edtie", &c.ie},
                                                             {"edtendereco", &c.endereco},
                                                             {"edtnumero", &c.numero},
                                                             {"edtcomplemento", &c.complemento},
                                                             {"edtbairro", &c.bairro},
                                                             {"edtcep", &c.cep},
                                                             {"edtcidade", &c.cidade},
                                                             {"edtuf", &c.uf},
                                                             {"edtfone", &c.fone},
                                                             {"edtemail", &c.email},
                                                             {"edtid1", &c.id1},
                                                             {"edtid2", &c.id2},
                                                             {"edtid3", &c.id3},
                                                             {"edtid4", &c.id4},
                                                             {"edtenderecoentrega", &c.enderecoentrega},
                                                             {"edtbairroentrega", &c.bairroentrega},
                                                             {"edtcidadeentrega", &c.cidadeentrega},
                                                             {"edtobsentrega", &c.obsentrega},
                                                             {"edtvendedor", &c.vendedor},
                                                             {"edtnomevendedor", &c.nomevendedor},
                                                             {"edtservico", &c.servico},
                                                             {"edtdescricaoservico", &c.descricaoservico}};
    for (const auto& [nome, texto] : textos)
        campo(nome)->setText(*texto);
    campo("edtvalorservico")->setText(dinheiro(c.valorservico));
}

void Tfrmdadosvenda::proximo(QWidget* de, int passo) {
    const int i = int(m_ordem.indexOf(de));
    if (i < 0) return;
    const int j = i + passo;
    if (j < 0) return;
    if (j >= m_ordem.size()) {
        focaOk();
        return;
    }
    m_ordem[j]->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(m_ordem[j])) e->selectAll();
}

void Tfrmdadosvenda::focaOk() {
    m_ok->setFocus();
}

void Tfrmdadosvenda::saiDoCampo(QWidget* w) {
    if (w == campo("edtvalorservico")) {
        QLineEdit* valor = campo("edtvalorservico");
        valor->setText(dinheiro(valordetexto(valor->text())));
    }
}

void Tfrmdadosvenda::mostraClienteEncontrado(const ClienteDadosVenda& cliente) {
    CamposDadosVenda c = lerCampos();
    mostracliente(c, cliente, true);
    mostraCampos(c);
    m_clienteMostrado = c.codigo;
    m_servicoMostrado = c.servico;
    focaOk();
}

void Tfrmdadosvenda::procuraCliente() {
    QLineEdit* codigo = campo("edtcodigo");
    if (codigo->text().trimmed().isEmpty()) {
        escolheCliente(false);
        return;
    }
    auto cliente = clientedadosvenda(m_ctx.banco(), codigo->text().trimmed().toLongLong());
    if (!cliente) {
        m_ctx.dialogs().recusa(cliente.error());
        return;
    }
    if (!cliente.value()) {
        codigo->clear();
        campo("edtnome")->clear();
        m_clienteMostrado.clear();
        m_ctx.dialogs().recusa(mensagemNaoEncontrado());
        codigo->setFocus();
        return;
    }
    mostraClienteEncontrado(*cliente.value());
}

void Tfrmdadosvenda::buscaCliente() {
    escolheCliente(true);
}

bool Tfrmdadosvenda::escolheCliente(bool daVenda) {
    std::optional<qint64> escolhido;
    {
        Tfrmbuscacli busca(m_ctx, {}, campo("edtcodigo")->text().trimmed().toLongLong(), this);
        busca.exec();
        escolhido = busca.escolhido();
    }
    if (!escolhido) {
        campo("edtcodigo")->setFocus();
        return false;
    }
    auto cliente = clientedadosvenda(m_ctx.banco(), *escolhido);
    if (!cliente || !cliente.value()) {
        m_ctx.dialogs().recusa(cliente ? mensagemNaoEncontrado() : cliente.error());
        campo("edtcodigo")->setFocus();
        return false;
    }
    if (daVenda) clientedavenda(m_ctx.venda(), cliente.value()->codigo, cliente.value()->nome);
    mostraClienteEncontrado(*cliente.value());
    return true;
}

void Tfrmdadosvenda::procuraVendedor() {
    QLineEdit* codigo = campo("edtvendedor");
    QLineEdit* nome = campo("edtnomevendedor");
    std::optional<std::pair<qint64, QString>> achado;
    if (codigo->text().trimmed().isEmpty()) {
        Tfrmbuscafunc busca(
            m_ctx.banco(), m_ctx.venda().Venda_Vendedor_Codigo, [this] { m_ctx.dialogs().beep(); }, this);
        busca.exec();
        if (!busca.codigoEscolhido()) {
            codigo->setFocus();
            return;
        }
        achado = std::pair{*busca.codigoEscolhido(), busca.nomeEscolhido()};
    } else {
        auto r = buscarepresentante(m_ctx.banco(), codigo->text().trimmed().toLongLong());
        if (!r) {
            m_ctx.dialogs().recusa(r.error());
            return;
        }
        if (r.value()) achado = std::pair{codigo->text().trimmed().toLongLong(), *r.value()};
    }
    if (!achado) {
        codigo->clear();
        nome->clear();
        m_vendedorMostrado.clear();
        m_ctx.dialogs().recusa(mensagemNaoEncontrado());
        codigo->setFocus();
        return;
    }
    codigo->setText(QString::number(achado->first));
    nome->setText(achado->second);
    m_vendedorMostrado = codigo->text();
    focaOk();
}

void Tfrmdadosvenda::procuraServico() {
    QLineEdit* codigo = campo("edtservico");
    const QString texto = codigo->text().trimmed();
    CamposDadosVenda c = lerCampos();
    if (texto.isEmpty()) {
        limpaservico(c);
        mostraCampos(c);
        m_servicoMostrado.clear();
        focaOk();
        return;
    }
    std::optional<ServicoCliente> achado;
    if (texto == u"0") {
        Tfrmbuscaserv busca(m_ctx.banco(), 0, this);
        busca.exec();
        if (!busca.escolhido()) {
            codigo->setFocus();
            codigo->selectAll();
            return;
        }
        achado = busca.escolhido();
    } else {
        auto r = buscaservicocliente(m_ctx.banco(), texto.toLongLong());
        if (!r) {
            m_ctx.dialogs().recusa(r.error());
            return;
        }
        achado = r.value();
    }
    if (!achado) {
        limpaservico(c);
        mostraCampos(c);
        m_servicoMostrado.clear();
        m_ctx.dialogs().recusa(mensagemNaoEncontrado());
        codigo->setFocus();
        return;
    }
    c.servico = QString::number(achado->codigo);
    c.descricaoservico = achado->descricao;
    c.valorservico = achado->valor;
    mostraCampos(c);
    m_servicoMostrado = c.servico;
    QLineEdit* valor = campo("edtvalorservico");
    valor->setFocus();
    valor->selectAll();
}

void Tfrmdadosvenda::carregaEntrega() {
    if (campo("edtcodigo")->text().trimmed().isEmpty() && !escolheCliente(false)) return;
    CamposDadosVenda c = lerCampos();
    carregaentrega(c);
    mostraCampos(c);
}

void Tfrmdadosvenda::consultaEndereco() {
    // The address search needs the outside lookups, which this terminal does not have yet.
    m_ctx.dialogs().recusa(QStringLiteral("A consulta de endereços não está configurada neste terminal."));
}

void Tfrmdadosvenda::limpaCliente() {
    CamposDadosVenda c = lerCampos();
    limpacliente(c);
    mostraCampos(c);
    m_clienteMostrado.clear();
    campo("edtnome")->setFocus();
}

bool Tfrmdadosvenda::codigosConferidos() {
    // A code typed over another's data and not looked up yet would be confirmed with that other data
    // (the name, document and address of one customer under the code of another): it is looked up
    // first, and the operator confirms what is then shown.
    const QString cliente = campo("edtcodigo")->text().trimmed();
    if (!cliente.isEmpty() && cliente != m_clienteMostrado) {
        procuraCliente();
        return false;
    }
    const QString vendedor = campo("edtvendedor")->text().trimmed();
    if (!vendedor.isEmpty() && vendedor != m_vendedorMostrado) {
        procuraVendedor();
        return false;
    }
    const QString servico = campo("edtservico")->text().trimmed();
    if (!servico.isEmpty() && servico != m_servicoMostrado) {
        procuraServico();
        return false;
    }
    return true;
}

void Tfrmdadosvenda::ok() {
    if (!codigosConferidos()) return;
    const CamposDadosVenda c = lerCampos();
    auto r = confirmadadosvenda(m_ctx, c);
    if (!r) {
        m_ctx.dialogs().recusa(r.error());
        campo("edtcodigo")->setFocus();
        return;
    }
    if (c.vendedor.isEmpty()) {
        const SaleState& v = m_ctx.venda();
        campo("edtvendedor")
            ->setText(v.Venda_Vendedor_Codigo > 0 ? QString::number(v.Venda_Vendedor_Codigo) : QString());
        campo("edtnomevendedor")->setText(v.Venda_Vendedor_Nome);
        m_vendedorMostrado = campo("edtvendedor")->text();
    }
    if (r.value() == ConfirmacaoDadosVenda::SemCliente) {
        m_ctx.dialogs().recusa(mensagemSemCliente());
        campo("edtcodigo")->setFocus();
        return;
    }
    m_confirmada = true;
    accept();
}

} // namespace quelvo::closing
